#pragma once

#include "AnsiString.h"
#include "Colors.h"

#include <optional>
#include <string_view>
#include <vector>

class QMimeData;

// Coloured text on the clipboard and in drag and drop. Besides the plain text, copied
// text goes out as HTML, which word processors and mail read with its colours, and in
// a format of the box's own that gives another box each character's colour exactly.
// Coming in, that format is preferred, then HTML (read by Qt's own HTML reader), then
// plain text.
namespace RichTextMime {

// length bytes of one colour; no colour means "as typed text would be".
struct ColorRun
{
    std::size_t length = 0;
    std::optional<TColor> color;
};

struct ColoredText
{
    // Line breaks as CR LF.
    AnsiString text;
    // As long as the text together, or empty for text without colours.
    std::vector<ColorRun> colors;
};

extern const char* const ColorsMimeType;

// Adds HTML and the box's own format for text (UTF-8, CR LF line breaks) whose bytes
// have the colours of runs, to a mime data that already holds the plain text.
void AddColors(QMimeData* mime, std::string_view text, const std::vector<ColorRun>& runs);

// The coloured text that mime holds in one of the rich formats, if any.
std::optional<ColoredText> Read(const QMimeData* mime);

} // namespace RichTextMime
