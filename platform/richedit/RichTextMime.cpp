#include "richedit/RichTextMime.h"

#include "core/BusyCursor.h"
#include "richedit/HtmlReader.h"
#include "richedit/LineBreaks.h"

#include <QColor>
#include <QMimeData>

namespace RichTextMime {

namespace {

// Reading this much markup takes long enough to be noticed, however little text it holds.
constexpr qsizetype LargeHtml = 256 << 10;

// Text as HTML character data: markup characters escaped, line breaks as <br>.
void appendEscaped(QByteArray& out, std::string_view text)
{
    std::size_t copiedTo = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view replacement;
        std::size_t replaced = 1;
        switch (text[i]) {
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '&':
            replacement = "&amp;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\r':
            replacement = "<br>";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                replaced = 2;
            break;
        case '\n':
            replacement = "<br>";
            break;
        default:
            continue;
        }
        out.append(text.data() + copiedTo, qsizetype(i - copiedTo));
        out.append(replacement.data(), qsizetype(replacement.size()));
        i += replaced - 1;
        copiedTo = i + 1;
    }
    out.append(text.data() + copiedTo, qsizetype(text.size() - copiedTo));
}

} // namespace

ColoredCopy::ColoredCopy(const QByteArray& text)
    : text_(text)
{
    // Room for markup around a run of every few characters, as after the keyword colouring:
    // growing by copying megabytes would cost more than reserving address space.
    html_.reserve(4 * text.size() + 256);
    html_.append("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><!--StartFragment-->"
                 "<div style=\"white-space:pre-wrap\">");
}

void ColoredCopy::Add(std::size_t length, std::optional<TColor> color)
{
    const std::string_view text(text_.constData() + added_, length);
    added_ += length;
    const std::size_t index = own_.Add(length, color);
    if (index > htmlNames_.size())
        htmlNames_.push_back(ColorToQColor(*color).name(QColor::HexRgb).toLatin1());
    if (color && *color != clWindowText) {
        html_.append("<span style=\"color:");
        html_.append(htmlNames_[index - 1]);
        html_.append("\">");
        appendEscaped(html_, text);
        html_.append("</span>");
    } else {
        appendEscaped(html_, text);
    }
}

void ColoredCopy::AddTo(QMimeData* mime)
{
    // All three as UTF-8, which other programs read as they are; QMimeData decodes them for Qt.
    const std::string_view text(text_.constData(), std::size_t(text_.size()));
    mime->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(WithLfLineBreaks(text)));
    html_.append("</div><!--EndFragment--></body></html>");
    mime->setData(QStringLiteral("text/html"), html_);
    mime->setData(QString::fromLatin1(ColorsFormat::MimeType), own_.Bytes());
}

std::optional<ColoredText> Read(const QMimeData* mime)
{
    const QString ownFormat = QString::fromLatin1(ColorsFormat::MimeType);
    if (mime->hasFormat(ownFormat)) {
        AnsiString text = WithCrLfLineBreaks(mime->text().toStdString());
        if (std::optional<std::vector<ColorRun>> colors
            = ColorsFormat::Read(mime->data(ownFormat), text.size()))
            return ColoredText { std::move(text), std::move(*colors) };
    }
    if (!mime->hasHtml())
        return std::nullopt;
    const QByteArray html = mime->html().toUtf8();
    // Busy while the markup is read, and on while the text it gave is inserted and laid out.
    if (html.size() >= LargeHtml)
        TBusyCursor::UntilIdle();
    std::optional<ColoredText> read = HtmlReader::Read(html);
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

} // namespace RichTextMime
