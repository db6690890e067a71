#include "richedit/ScintillaWorkarounds.h"

#include <QApplication>
#include <QFont>

namespace ScintillaWorkarounds {

WrapKeeper::WrapKeeper(QsciScintillaBase* box)
    : box_(box)
{
    box_->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE, QsciScintillaBase::ANNOTATION_STANDARD);
}

void WrapKeeper::BeforeInsertion(int length)
{
    if (length < LargeInsertion || deferred_)
        return;
    box_->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE, QsciScintillaBase::ANNOTATION_HIDDEN);
    RewrapAll();
    deferred_ = true;
}

bool WrapKeeper::InsertionDone()
{
    if (!deferred_)
        return false;
    box_->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE, QsciScintillaBase::ANNOTATION_STANDARD);
    deferred_ = false;
    return true;
}

void WrapKeeper::RewrapAll()
{
    // Setting any style property, even to the value it has, marks the whole text.
    box_->SendScintilla(QsciScintillaBase::SCI_STYLESETCHANGEABLE, 0, 1L);
}

void MeasureCharactersAlone()
{
    QFont font = QApplication::font();
    if (!font.kerning() && font.letterSpacingType() == QFont::PercentageSpacing
        && font.letterSpacing() == 100)
        return;
    font.setKerning(false);
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    QApplication::setFont(font);
}

} // namespace ScintillaWorkarounds
