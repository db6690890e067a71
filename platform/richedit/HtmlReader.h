#pragma once

#include "richedit/ColoredText.h"
#include "richedit/HtmlStyles.h"
#include "richedit/HtmlTextFlow.h"

#include <QByteArrayView>
#include <optional>
#include <string_view>
#include <vector>

struct _xmlParserCtxt;

// Reads the text and colours of HTML that another program put on the clipboard or
// dropped on the box, and nothing else: no style sheet, image, frame, font or other
// address it names is opened, and its document type is not loaded. libxml2's HTML
// parser reads it as a stream, in time and memory that grow with its length however
// deeply it nests.
class HtmlReader
{
public:
    // Nothing when the HTML cannot be read within bounded work (see WorkPerByte): the
    // paste then takes the plain text beside it.
    static std::optional<ColoredText> Read(QByteArrayView utf8);

private:
    enum class Kind {
        Inline,
        Block,
        LineBreak,
        Row,
        Cell,
        // Its text is not shown: a script, a style sheet, the document's title.
        Hidden,
        Preformatted,
    };
    struct Element
    {
        Kind kind = Kind::Inline;
        std::optional<TColor> color;
        WhiteSpace whiteSpace = WhiteSpace::Collapse;
        bool hidden = false;
        // Cells so far, for a row.
        int cells = 0;
        // Where in the open elements the innermost row is, if any: a cell finds it at
        // once however deeply it nests.
        std::optional<std::size_t> row;
    };

    // Each mismatched end tag or misplaced start tag makes the parser search its stack of
    // open elements; over a long stretch of them, deeply nested, that would take time
    // of the square of the length. Past this many steps of search for each byte read,
    // the HTML counts as unreadable.
    static constexpr long long WorkPerByte = 16;
    static constexpr long long WorkAllowance = 1 << 20;

    explicit HtmlReader(std::size_t length);
    static Kind kindOf(std::string_view name);
    Element elementFor(std::string_view name, const unsigned char** attributes);

    static void onStart(void* reader, const unsigned char* name, const unsigned char** attributes);
    static void onEnd(void* reader, const unsigned char* name);
    static void onCharacters(void* reader, const unsigned char* characters, int length);
    static void onIgnored(void* reader, const unsigned char* characters, int length);
    static void onError(void* reader, const char* message, ...);

    _xmlParserCtxt* parser_ = nullptr;
    HtmlTextFlow flow_;
    HtmlStyles styles_;
    std::vector<Element> open_;
    // The depth of a preformatted element just opened: a line break first in it is
    // part of its markup, not of its text.
    std::size_t preformattedOpenedAt_ = 0;
    long long workLeft_ = 0;
    bool unreadable_ = false;
};
