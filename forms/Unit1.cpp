/*
 * Colours text in a rich edit box on button clicks, by selecting a stretch and then setting the
 * selection's colour. One handler sweeps the whole text for fixed words and puts the caret back at
 * the start; the other leaves its line selected.
 */
#include "Unit1.h"

#include "core/Messages.h"
#include "core/StrToInt.h"
#include "richedit/RichEditLines.h"
#include "richedit/TextAttributes.h"

#include <string_view>

TForm1* Form1 = nullptr;

namespace {

struct KeywordPass
{
    std::string_view keyword;
    TColor color;
};

// Later passes win where their words overlap earlier ones ("twone").
constexpr KeywordPass KeywordPasses[] = {
    { "one", clRed },
    { "two", clBlue },
    { "three", clGreen },
};

} // namespace

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner)
{
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    SendMessageA(RichEdit1->Handle(), EM_SETSEL, 0, 0);
    SendMessageA(RichEdit1->Handle(), EM_SCROLLCARET, 0, 0);
}

void TForm1::Button1Click(TObject* /*Sender*/)
{
    RichEdit1->Lines()->BeginUpdate();
    // Colouring never changes the text, so one look at it serves every pass.
    const std::string_view text = RichEdit1->TextView();
    // In "twone" the first pass reddens offsets 2 to 4, then the second turns 0 to 2 blue, so the
    // shared "o" ends blue.
    for (const auto& [keyword, color] : KeywordPasses) {
        for (std::size_t match = text.find(keyword); match != std::string_view::npos;
             match = text.find(keyword, match + 1)) {
            // The start goes first: setting it collapses the selection, and the length is measured
            // from it.
            RichEdit1->SetSelStart(static_cast<int>(match));
            RichEdit1->SetSelLength(static_cast<int>(keyword.size()));
            RichEdit1->SelAttributes()->SetColor(color);
        }
    }
    SendMessageA(RichEdit1->Handle(), EM_SETSEL, 0, 0);
    SendMessageA(RichEdit1->Handle(), EM_SCROLLCARET, 0, 0);
    RichEdit1->Lines()->EndUpdate();
}

void TForm1::Button2Click(TObject* /*Sender*/)
{
    const int lineNumber = StrToInt(Edit1->Text());
    RichEdit1->SetSelStart(RichEdit1->Lines()->LineStart(lineNumber));
    RichEdit1->SetSelLength(static_cast<int>(RichEdit1->Lines()->Strings(lineNumber).size()));
    RichEdit1->SelAttributes()->SetColor(clFuchsia);
}
