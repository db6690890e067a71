#pragma once

#include "ColorLetters.h"
#include "richedit/RichEdit.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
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

    // Drags data from another program over the box and drops it at position.
    void drop(const QMimeData& dragged, int position) const
    {
        QWidget* viewport = box_->viewport();
        const QPoint point(int(box_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position)),
            int(box_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position)) + 2);
        QDragEnterEvent enter(point, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(point, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

    // One letter per byte, as ColorLetters writes them.
    std::string colorLetters() const { return ColorLetters::lettersOf(box_->Colors()); }

private:
    std::unique_ptr<QWidget> window_;
    TRichEdit* box_ = nullptr;
    QLineEdit* other_ = nullptr;
};
