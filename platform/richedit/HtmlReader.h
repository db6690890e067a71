#pragma once

#include "richedit/ColoredText.h"
#include "richedit/HtmlStyles.h"
#include "richedit/HtmlTextFlow.h"
#include "richedit/HtmlTokenizer.h"

#include <QByteArrayView>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Reads the text and colours of HTML that another program put on the clipboard or
// dropped on the box, as Chromium shows them, and nothing else: no style sheet, image,
// frame, font or other address it names is opened. HtmlTokenizer splits it as HTML5
// does; the elements nest as a browser nests them, for what shows in the text: implied
// ends of paragraphs, list items, cells and rows, the head closed by what cannot be in
// it, end tags that close nothing ignored, cells without a row given one, and no more
// than MaxDepth elements open. Each tag costs a bounded number of steps, so time and
// memory grow with the length of the HTML whatever its shape.
class HtmlReader : private HtmlTokenizer::Sink
{
public:
    // Nothing only for HTML longer than the box can hold.
    static std::optional<ColoredText> Read(QByteArrayView utf8);

    // As Blink and WebKit, an element deeper than this is put beside the innermost open
    // one rather than in it.
    static constexpr std::size_t MaxDepth = 512;

private:
    enum class Kind {
        Inline,
        Block,
        LineBreak,
        Table,
        Row,
        Cell,
        // Its text is not shown: a script, a style sheet, the document's head.
        Hidden,
        Preformatted,
    };
    // What the reader knows of an element by its name, worked out once per name.
    struct NameInfo
    {
        Kind kind = Kind::Inline;
        // HTML5's special elements: an end tag of any other element does not close them.
        bool special = false;
        // Elements that bound a search for an open paragraph, list item or block.
        bool scopeBoundary = false;
        bool tableScopeBoundary = false;
        bool listItemBoundary = false;
        bool closesParagraph = false;
        bool isVoid = false;
        bool heading = false;
        bool allowedInHead = false;
    };
    // An open element. Indexes are into open_, -1 for none: each says where the
    // innermost element of its sort is, so that no tag searches the open elements.
    struct Element
    {
        int name = -1;
        Kind kind = Kind::Inline;
        std::optional<TColor> color;
        WhiteSpace whiteSpace = WhiteSpace::Collapse;
        bool hidden = false;
        // Inside svg or math, where <x/> closes itself.
        bool foreign = false;
        // Cells so far, for a row.
        int cells = 0;
        int sameNameBelow = -1;
        int scope = -1;
        int tableScope = -1;
        int special = -1;
        int listItemBoundary = -1;
        int table = -1;
        int row = -1;
        int cell = -1;
    };
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    HtmlReader();
    void OnText(std::string_view utf8) override;
    void OnStartTag(const HtmlTokenizer::Tag& tag) override;
    void OnEndTag(std::string_view name) override;
    bool KeepsAttribute(std::string_view name) const override;

    int nameId(std::string_view name);
    static NameInfo infoOf(std::string_view name);
    const Element& current() const { return open_.empty() ? root_ : open_.back(); }
    bool currentIs(int name) const { return !open_.empty() && open_.back().name == name; }
    void applyStyle(const HtmlTokenizer::Tag& tag, Element& element);
    Element elementFor(int name, const HtmlTokenizer::Tag& tag);
    void closeImpliedBy(int name);
    bool placeInTable(int name);
    static bool endsLine(Kind kind);
    void makeRoom();
    void start(Element element, bool closesAtOnce);
    void push(Element element);
    void pop();
    void popTo(int index);

    HtmlTextFlow flow_;
    HtmlStyles styles_;
    std::vector<Element> open_;
    // What the page's body gives everything in it.
    Element root_;
    bool bodySeen_ = false;
    bool headSeen_ = false;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> names_;
    std::vector<NameInfo> nameInfo_;
    // The innermost open element of each name.
    std::vector<int> innermost_;
    // The names the reader treats apart.
    int body_, head_, html_, p_, li_, dd_, dt_, tr_, br_;
    // The depth of a preformatted element just opened: a line break first in it is
    // part of its markup, not of its text.
    std::size_t preformattedOpenedAt_ = 0;
};
