/*
 * Runs the same three keyword passes in two ways, over plain bytes and through the box's own text
 * and selection calls. Both follow the order of Passes, so where matches overlap the later
 * keyword's colour stays: in "twone", "one" is coloured first, then "two" takes over the shared
 * "o".
 */
#include "KeywordScans.h"

#include "core/Messages.h"
#include "richedit/RichEdit.h"
#include "richedit/TextAttributes.h"

#include <algorithm>
#include <cstring>

namespace {

struct Pass
{
    std::string_view keyword;
    KeywordColour colour;
    TColor boxColour;
};

constexpr Pass Passes[] = {
    { "one", KeywordColour::Red, clRed },
    { "two", KeywordColour::Blue, clBlue },
    { "three", KeywordColour::Green, clGreen },
};

} // namespace

// Writes only where a keyword matches; other entries keep what they held.
std::size_t ScanKeywords(std::string_view text, std::vector<KeywordColour>& colours)
{
    std::size_t matches = 0;
    for (const Pass& pass : Passes) {
        for (std::size_t at = text.find(pass.keyword); at != std::string_view::npos;
             at = text.find(pass.keyword, at + 1)) {
            std::fill_n(colours.begin() + at, pass.keyword.size(), pass.colour);
            ++matches;
        }
    }
    return matches;
}

void ColourKeywordsFetchingPerPosition(TRichEdit* box)
{
    for (const Pass& pass : Passes) {
        const std::size_t n = pass.keyword.size();
        // Counts from 1, while the selection counts from 0, hence i - 1 below.
        for (std::size_t i = 1; i <= box->Text().size(); ++i) {
            if (box->Text().substr(i - 1, n) == pass.keyword) {
                box->SetSelStart(static_cast<int>(i - 1));
                box->SetSelLength(static_cast<int>(n));
                box->SelAttributes()->SetColor(pass.boxColour);
            }
        }
    }
    // Leaves an empty selection at the start of the text and scrolls it into view.
    SendMessageA(box->Handle(), EM_SETSEL, 0, 0);
    SendMessageA(box->Handle(), EM_SCROLLCARET, 0, 0);
}
