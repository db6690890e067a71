#include "controls/Edit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <limits>

namespace {
// The box's frame and margins above and below its text line, in pixels.
constexpr int BorderAllowance = 8;
} // namespace

TEdit::TEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Qt cuts a line edit's text at 32767 characters by default, silently dropping the
    // rest of what is typed or pasted; the box takes any length, as the text box does.
    setMaxLength(std::numeric_limits<int>::max());
}

AnsiString TEdit::Text() const
{
    return text().toStdString();
}

void TEdit::SetText(const AnsiString& text)
{
    setText(QString::fromStdString(text));
}

void TEdit::SetColor(TColor color)
{
    color_ = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ColorToQColor(color));
    setPalette(palette);
}

void TEdit::SetColorName(const QString& name)
{
    SetColor(StringToColor(name));
    colorName_ = name;
}

void TEdit::Loaded()
{
    fitHeightToFont();
}

void TEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeightToFont();
}

void TEdit::fitHeightToFont()
{
    resize(width(), QFontMetrics(font()).height() + BorderAllowance);
}
