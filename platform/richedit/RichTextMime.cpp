#include "richedit/RichTextMime.h"

#include "core/AnsiString.h"
#include "core/BusyCursor.h"
#include "interchange/HtmlReader.h"
#include "interchange/LineBreaks.h"
#include "richedit/StyleTable.h"

#include <QColor>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

namespace RichTextMime {

namespace {

// Reading this much markup takes long enough to be noticed, however little text it holds.
constexpr qsizetype LargeHtml = 256 << 10;

} // namespace

ColoredCopy::ColoredCopy(const QByteArray& text)
    : text_(text)
    , html_(std::size_t(text.size()), [](TColor color) { return QColorToColor(ColorToQColor(color)); })
{
}

void ColoredCopy::Add(std::size_t length, std::optional<TColor> color)
{
    const std::string_view text(text_.constData() + added_, length);
    added_ += length;
    own_.Add(length, color);
    html_.Add(text, color);
}

void ColoredCopy::AddTo(QMimeData* mime)
{
    // All three as UTF-8, which other programs read as they are; QMimeData decodes them for Qt.
    const std::string_view text(text_.constData(), std::size_t(text_.size()));
    mime->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(WithLfLineBreaks(text)));
    mime->setData(QStringLiteral("text/html"), html_.Take());
    mime->setData(QString::fromLatin1(ColorsFormat::MimeType), own_.Bytes());
}

std::optional<ColoredText> Read(const QMimeData* mime)
{
    const QString ownFormat = QString::fromLatin1(ColorsFormat::MimeType);
    if (mime->hasFormat(ownFormat)) {
        AnsiString text = WithCrLfLineBreaks(mime->text().toStdString());
        if (std::optional<std::vector<ColorRun>> colors
            = ColorsFormat::Read(mime->data(ownFormat), text.size(), StyleTable::Capacity))
            return ColoredText { std::move(text), std::move(*colors) };
    }
    if (!mime->hasHtml())
        return std::nullopt;
    const QByteArray html = mime->html().toUtf8();
    // Busy while the markup is read, and on while the text it gave is inserted and laid out.
    if (html.size() >= LargeHtml)
        TBusyCursor::UntilIdle();
    std::optional<ColoredText> read = HtmlReader::Read(html, LinkColor());
    const bool plainText = mime->hasText() && !mime->text().isEmpty();
    // HTML that shows no text (an image alone) leaves the plain text beside it to paste.
    if (read && read->text.empty() && plainText)
        return std::nullopt;
    // Text is never lost: HTML that could not be read pastes the plain text beside it,
    // or without any, its own characters.
    if (!read && !plainText)
        return ColoredText { WithCrLfLineBreaks(html.toStdString()), {} };
    return read;
}

TColor LinkColor()
{
    return QColorToColor(QGuiApplication::palette().color(QPalette::Link));
}

} // namespace RichTextMime
