#include "richedit/RichTextMime.h"

#include "richedit/HtmlReader.h"
#include "richedit/LineBreaks.h"

#include <QColor>
#include <QMimeData>

namespace RichTextMime {

const char* const ColorsMimeType = "application/x-tintpad-colors";

namespace {

// The box's own format, beside the plain text: "TPC1", the number of colours and each
// (0x00BBGGRR, four bytes low first), then each run as its length and its colour's index
// plus one (0 for none). Numbers are in 7-bit groups, lowest first.
constexpr char Magic[] = "TPC1";

template <typename Bytes> void appendNumber(Bytes& out, std::size_t value)
{
    do {
        const char group = char(value & 0x7F);
        value >>= 7;
        out += value ? char(group | 0x80) : group;
    } while (value);
}

bool readNumber(const QByteArray& in, qsizetype& at, std::size_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const auto group = static_cast<unsigned char>(in[at++]);
        value |= std::size_t(group & 0x7F) << shift;
        if ((group & 0x80) == 0)
            return true;
    }
    return false;
}

std::optional<ColoredText> decode(const QByteArray& in, AnsiString text)
{
    if (!in.startsWith(Magic))
        return std::nullopt;
    qsizetype at = 4;
    ColoredText decoded { std::move(text), {} };
    const std::size_t textLength = decoded.text.size();
    std::size_t colors = 0;
    if (!readNumber(in, at, colors) || colors > std::size_t(in.size() - at) / 4)
        return std::nullopt;
    std::vector<TColor> palette;
    for (std::size_t i = 0; i < colors; ++i, at += 4) {
        quint32 value = 0;
        for (int byte = 0; byte < 4; ++byte)
            value |= quint32(static_cast<unsigned char>(in[at + byte])) << (8 * byte);
        palette.push_back(TColor(value));
    }
    std::size_t covered = 0;
    while (at < in.size()) {
        std::size_t length = 0;
        std::size_t index = 0;
        if (!readNumber(in, at, length) || !readNumber(in, at, index) || index > palette.size()
            || length > textLength - covered)
            return std::nullopt;
        decoded.colors.push_back(
            { length, index ? std::optional<TColor>(palette[index - 1]) : std::nullopt });
        covered += length;
    }
    if (covered != textLength)
        return std::nullopt;
    return decoded;
}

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
    own_.append(Magic);
}

void ColoredCopy::Add(std::size_t length, std::optional<TColor> color)
{
    const std::string_view text(text_.constData() + added_, length);
    added_ += length;
    const std::size_t index = color ? paletteIndex(*color) + 1 : 0;
    if (color && *color != clWindowText) {
        html_.append("<span style=\"color:");
        html_.append(htmlNames_[index - 1]);
        html_.append("\">");
        appendEscaped(html_, text);
        html_.append("</span>");
    } else {
        appendEscaped(html_, text);
    }
    appendNumber(runs_, length);
    appendNumber(runs_, index);
}

std::size_t ColoredCopy::paletteIndex(TColor color)
{
    const auto found = std::find(palette_.begin(), palette_.end(), color);
    if (found != palette_.end())
        return std::size_t(found - palette_.begin());
    palette_.push_back(color);
    htmlNames_.push_back(ColorToQColor(color).name(QColor::HexRgb).toLatin1());
    return palette_.size() - 1;
}

void ColoredCopy::AddTo(QMimeData* mime)
{
    // All three as UTF-8, which other programs read as they are; QMimeData decodes them for Qt.
    const std::string_view text(text_.constData(), std::size_t(text_.size()));
    mime->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(WithLfLineBreaks(text)));
    html_.append("</div><!--EndFragment--></body></html>");
    mime->setData(QStringLiteral("text/html"), html_);
    appendNumber(own_, palette_.size());
    for (const TColor color : palette_) {
        for (int shift = 0; shift < 32; shift += 8)
            own_ += char((quint32(color) >> shift) & 0xFF);
    }
    own_.append(runs_.data(), qsizetype(runs_.size()));
    mime->setData(QString::fromLatin1(ColorsMimeType), own_);
}

std::optional<ColoredText> Read(const QMimeData* mime)
{
    if (mime->hasFormat(QString::fromLatin1(ColorsMimeType))) {
        if (std::optional<ColoredText> own = decode(mime->data(QString::fromLatin1(ColorsMimeType)),
                WithCrLfLineBreaks(mime->text().toStdString())))
            return own;
    }
    if (!mime->hasHtml())
        return std::nullopt;
    const QByteArray html = mime->html().toUtf8();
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
