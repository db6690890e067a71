/*
 * Turns coloured UTF-8 text into mime data and back. Going out, the same colour runs are written
 * twice, once as HTML and once as a compact byte string. Coming in, the byte string is tried first
 * and is only accepted if its runs fit the plain text beside it; otherwise the HTML is read. Runs
 * hold lengths and no positions, so the code walks them in order with a running byte count, and
 * their lengths must add up to the length of the text.
 */
#include "RichTextMime.h"

#include "LineBreaks.h"

#include <QColor>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace RichTextMime {

const char* const ColorsMimeType = "application/x-tintpad-colors";

namespace {

// The box's own format: "TPC1", the number of colours and each (0x00BBGGRR, four bytes
// low first), then each run as its length and its colour's index plus one (0 for none),
// both in 7-bit groups, lowest first.
constexpr char Magic[] = "TPC1";

// Writes seven bits per byte, with the high bit set while more follow: 300 becomes 0xAC 0x02. Zero
// still takes one byte, because the test comes after the append.
void appendNumber(QByteArray& out, std::size_t value)
{
    do {
        const char group = char(value & 0x7F);
        value >>= 7;
        out.append(value ? char(group | 0x80) : group);
    } while (value);
}

// Moves at past the number it reads. Fails if the input ends before a byte without the high bit,
// or if ten bytes all have that bit set.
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

QByteArray encodeColors(const std::vector<ColorRun>& runs)
{
    std::vector<TColor> palette;
    QByteArray encodedRuns;
    for (const ColorRun& run : runs) {
        std::size_t index = 0;
        if (run.color) {
            auto found = std::find(palette.begin(), palette.end(), *run.color);
            // insert returns an iterator to the new element, so found stays usable even when the
            // vector has moved its storage.
            if (found == palette.end())
                found = palette.insert(palette.end(), *run.color);
            index = std::size_t(found - palette.begin()) + 1;
        }
        appendNumber(encodedRuns, run.length);
        appendNumber(encodedRuns, index);
    }
    QByteArray out(Magic, 4);
    appendNumber(out, palette.size());
    for (const TColor color : palette) {
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((quint32(color) >> shift) & 0xFF));
    }
    return out + encodedRuns;
}

std::optional<std::vector<ColorRun>> decodeColors(const QByteArray& in, std::size_t textLength)
{
    if (!in.startsWith(Magic))
        return std::nullopt;
    qsizetype at = 4;
    std::size_t colors = 0;
    // Dividing the bytes left, rather than multiplying colors, cannot overflow, and it keeps the
    // palette loop inside the input: with 10 bytes left, at most 2 colours pass.
    if (!readNumber(in, at, colors) || colors > std::size_t(in.size() - at) / 4)
        return std::nullopt;
    std::vector<TColor> palette;
    for (std::size_t i = 0; i < colors; ++i, at += 4) {
        quint32 value = 0;
        for (int byte = 0; byte < 4; ++byte)
            value |= quint32(static_cast<unsigned char>(in[at + byte])) << (8 * byte);
        palette.push_back(TColor(value));
    }
    std::vector<ColorRun> runs;
    std::size_t covered = 0;
    while (at < in.size()) {
        std::size_t length = 0;
        std::size_t index = 0;
        // covered never exceeds textLength, so the subtraction cannot wrap round.
        if (!readNumber(in, at, length) || !readNumber(in, at, index) || index > palette.size()
            || length > textLength - covered)
            return std::nullopt;
        runs.push_back({ length, index ? std::optional<TColor>(palette[index - 1]) : std::nullopt });
        covered += length;
    }
    // Runs that stop short of the text are refused as a whole, which lets Read fall back to HTML.
    if (covered != textLength)
        return std::nullopt;
    return runs;
}

QString htmlColor(TColor color)
{
    return ColorToQColor(color).name(QColor::HexRgb);
}

// Each run is decoded from UTF-8 by itself, so runs must begin and end between characters.
QString html(std::string_view text, const std::vector<ColorRun>& runs)
{
    QString body;
    body.reserve(qsizetype(text.size() + text.size() / 4));
    std::size_t at = 0;
    for (const ColorRun& run : runs) {
        QString part = QString::fromUtf8(text.data() + at, qsizetype(run.length)).toHtmlEscaped();
        // Done after the escaping, which would otherwise turn the tags into visible text.
        part.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        at += run.length;
        // Text in the default colour gets no span, so the program it is pasted into can use its
        // own text colour.
        if (run.color && *run.color != clWindowText)
            body += QLatin1String("<span style=\"color:") + htmlColor(*run.color) + QLatin1String("\">")
                + part + QLatin1String("</span>");
        else
            body += part;
    }
    return QLatin1String(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><!--StartFragment-->"
               "<div style=\"white-space:pre-wrap\">")
        + body + QLatin1String("</div><!--EndFragment--></body></html>");
}

// Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
TColor colorOf(const QColor& color)
{
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// Extends the last run when the colour is the same, two missing colours included, and adds no run
// for empty text, so the run lengths always sum to the size of out.text.
void appendPart(ColoredText& out, const QString& part, std::optional<TColor> color)
{
    if (part.isEmpty())
        return;
    const AnsiString bytes = part.toStdString();
    out.text += bytes;
    if (!out.colors.empty() && out.colors.back().color == color)
        out.colors.back().length += bytes.size();
    else
        out.colors.push_back({ bytes.size(), color });
}

ColoredText fromHtml(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    ColoredText out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Breaks go between blocks, not after the last one, so a single paragraph is pasted
        // without a trailing line break.
        if (block != document.begin())
            appendPart(out, QStringLiteral("\r\n"), std::nullopt);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QString part = fragment.fragment().text();
            // Line breaks inside a paragraph; images and other objects have no text.
            part.replace(QChar::LineSeparator, QLatin1String("\r\n"));
            part.remove(QChar::ObjectReplacementCharacter);
            const QTextCharFormat format = fragment.fragment().charFormat();
            std::optional<TColor> color;
            // A fragment with no foreground of its own keeps no colour, rather than being fixed to
            // black.
            if (format.hasProperty(QTextFormat::ForegroundBrush)
                && format.foreground().style() != Qt::NoBrush)
                color = colorOf(format.foreground().color());
            appendPart(out, part, color);
        }
    }
    return out;
}

} // namespace

void AddColors(QMimeData* mime, std::string_view text, const std::vector<ColorRun>& runs)
{
    mime->setHtml(html(text, runs));
    mime->setData(QString::fromLatin1(ColorsMimeType), encodeColors(runs));
}

std::optional<ColoredText> Read(const QMimeData* mime)
{
    if (mime->hasFormat(QString::fromLatin1(ColorsMimeType)) && mime->hasText()) {
        // Run lengths count a line break as two bytes, so the breaks must be CR LF before the
        // lengths are compared.
        AnsiString text = WithCrLfLineBreaks(mime->text().toStdString());
        if (auto colors = decodeColors(mime->data(QString::fromLatin1(ColorsMimeType)), text.size()))
            return ColoredText { std::move(text), std::move(*colors) };
    }
    if (mime->hasHtml())
        return fromHtml(mime->html());
    return std::nullopt;
}

} // namespace RichTextMime
