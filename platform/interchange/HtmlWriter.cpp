/*
 * Builds an HTML document for copied text in one growing byte buffer. The constructor writes the
 * opening markup, Add appends one run at a time in document order, and Take closes the markup and
 * gives the buffer away, so it comes last and once. Add escapes the text and asks nameOf for the
 * colour's name, which is worked out when a colour first appears and looked up after that.
 */
#include "interchange/HtmlWriter.h"

#include <QColor>
#include <utility>

namespace {

// Text as HTML character data: markup characters escaped, line breaks as <br>.
void appendEscaped(QByteArray& out, std::string_view text)
{
    // Bytes before copiedTo are already dealt with; a plain stretch is appended whole when the
    // next escaped character or the end is reached.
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
            // CR LF must give one break: in "a\r\nb" i is 1 and replaced is 2, so copying resumes
            // at 3 and the LF is not seen again.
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

HtmlWriter::HtmlWriter(std::size_t textLength, ShownColor shown)
    : shown_(std::move(shown))
{
    // Room for markup around a run of every few characters, as after the keyword colouring:
    // growing by copying megabytes would cost more than reserving address space.
    html_.reserve(4 * qsizetype(textLength) + 256);
    html_.append("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><!--StartFragment-->"
                 "<div style=\"white-space:pre-wrap\">");
}

void HtmlWriter::Add(std::string_view text, std::optional<TColor> color)
{
    if (color && *color != clWindowText) {
        html_.append("<span style=\"color:");
        html_.append(nameOf(*color));
        html_.append("\">");
        appendEscaped(html_, text);
        html_.append("</span>");
    } else {
        appendEscaped(html_, text);
    }
}

QByteArray HtmlWriter::Take()
{
    html_.append("</div><!--EndFragment--></body></html>");
    return std::move(html_);
}

const QByteArray& HtmlWriter::nameOf(TColor color)
{
    auto found = names_.find(color);
    if (found == names_.end()) {
        // TColor keeps red in its lowest byte, so 0x0000FF becomes "#ff0000". A system colour is
        // resolved first, but cached under its original value.
        const TColor fixed = color & clSystemColor ? shown_(color) : color;
        const QColor shown(fixed & 0xFF, (fixed >> 8) & 0xFF, (fixed >> 16) & 0xFF);
        found = names_.emplace(color, shown.name(QColor::HexRgb).toLatin1()).first;
    }
    return found->second;
}
