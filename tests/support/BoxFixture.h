#pragma once

#include "RichEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

// The rich text box alone at its designed size and font, shown, with the focus, beside
// a second control that can take the focus from it.
class BoxFixture
{
public:
    explicit BoxFixture(const std::string& text = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n")
        : window_(std::make_unique<QWidget>())
    {
        box_ = new TRichEdit(window_.get());
        box_->SetFontHeight(-19);
        box_->setGeometry(10, 10, 185, 137);
        other_ = new QLineEdit(window_.get());
        other_->setGeometry(200, 10, 100, 30);
        box_->SetText(text);
        window_->resize(320, 160);
        window_->show();
        if (QTest::qWaitForWindowExposed(window_.get()))
            box_->setFocus();
    }

    TRichEdit* box() const { return box_; }
    QLineEdit* other() const { return other_; }

    // One letter per byte: '.' the default colour, r(ed), b(lue), g(reen), f(uchsia),
    // '?' any other.
    std::string colorLetters() const
    {
        std::string letters;
        for (const TColor color : box_->Colors())
            letters += LetterOf(color);
        return letters;
    }
    static char LetterOf(TColor color)
    {
        switch (color) {
        case clRed:
            return 'r';
        case clBlue:
            return 'b';
        case clGreen:
            return 'g';
        case clFuchsia:
            return 'f';
        case clWindowText:
            return '.';
        default:
            return '?';
        }
    }
    static TColor ColorOfLetter(char letter)
    {
        switch (letter) {
        case 'r':
            return clRed;
        case 'b':
            return clBlue;
        case 'g':
            return clGreen;
        case 'f':
            return clFuchsia;
        default:
            return clWindowText;
        }
    }

private:
    std::unique_ptr<QWidget> window_;
    TRichEdit* box_ = nullptr;
    QLineEdit* other_ = nullptr;
};
