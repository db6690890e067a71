#pragma once

#include "core/Colors.h"
#include "interchange/ColoredText.h"
#include "interchange/ColorsFormat.h"
#include "interchange/HtmlWriter.h"

#include <QByteArray>
#include <optional>

class QMimeData;

// Coloured text on the clipboard and in drag and drop. Besides the plain text, copied
// text goes out as HTML (HtmlWriter), which word processors and mail read with its
// colours, and in a format of the box's own that gives another box each character's
// colour exactly (ColorsFormat). Coming in, that format is preferred, then HTML
// (HtmlReader), then plain text. The formats are read and written in interchange/; this
// gives them what they take from the application: the palette's colours and the box's
// capacity for colours.
//
// The plain text has the line breaks of the system's other programs: LF, which Qt's
// clipboard on Windows turns into CR LF there.
namespace RichTextMime {

// The rich formats of copied text, built run by run: a copy of megabytes has as many
// runs as words.
class ColoredCopy
{
public:
    // text is the copied text as the box holds it (UTF-8, CR LF line breaks).
    explicit ColoredCopy(const QByteArray& text);
    // The next length bytes of the text have this colour.
    void Add(std::size_t length, std::optional<TColor> color);
    // Puts the plain text, HTML and the box's own format into mime.
    void AddTo(QMimeData* mime);

private:
    QByteArray text_;
    std::size_t added_ = 0;
    HtmlWriter html_;
    ColorsFormat own_;
};

// The coloured text that mime holds in one of the rich formats, if any: nothing when the
// plain text beside them is what to paste.
std::optional<ColoredText> Read(const QMimeData* mime);

// The colour pasted links take: the application palette's.
TColor LinkColor();

} // namespace RichTextMime
