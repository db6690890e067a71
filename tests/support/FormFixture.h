#pragma once

#include "ColorLetters.h"
#include "Unit1.h"
#include "application/Application.h"
#include "richedit/RichEdit.h"
#include "richedit/TextAttributes.h"

#include <QStringList>
#include <QTest>
#include <memory>
#include <string>

// The main form as the program creates it, shown offscreen, with the error box
// replaced by a list of what it would have shown ("caption|text").
class FormFixture
{
public:
    FormFixture()
    {
        static int argc = 1;
        static char name[] = "tintpad";
        static char* argv[] = { name, nullptr };
        application_ = std::make_unique<TApplication>(argc, argv);
        Application->SetErrorPresenter(
            [this](const QString& caption, const QString& text) { errors << caption + '|' + text; });
        form_ = std::make_unique<TForm1>(nullptr);
        Form1 = form_.get();
        form_->ApplyLayout();
        form_->DoCreate();
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    ~FormFixture()
    {
        form_.reset();
        Form1 = nullptr;
    }

    TForm1* form() const { return form_.get(); }
    TRichEdit* box() const { return form_->RichEdit1; }

    // One letter per byte of the box, as ColorLetters writes them.
    std::string colorLetters() const { return ColorLetters::lettersOf(box()->Colors()); }
    // Colours the box from a string of letters, as a user with the commands might have.
    void paint(const std::string& letters) const
    {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (letters[i] == '.')
                continue;
            box()->SetSelStart(int(i));
            box()->SetSelLength(1);
            box()->SelAttributes()->SetColor(ColorLetters::colorOf(letters[i]));
        }
    }

    QStringList errors;

private:
    std::unique_ptr<TApplication> application_;
    std::unique_ptr<TForm1> form_;
};
