#pragma once

#include "interchange/ColoredText.h"
#include "interchange/HtmlStyleSheet.h"
#include "interchange/HtmlStyles.h"
#include "interchange/HtmlTextFlow.h"
#include "interchange/HtmlTokenizer.h"

#include <QByteArrayView>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Reads the text and colours of HTML that another program put on the clipboard or
// dropped on the box, as Chromium shows them, and nothing else: no style sheet, image,
// frame, font or other address it names is opened. HtmlTokenizer splits it as HTML5
// does; the elements nest as a browser nests them, for what shows in the text: implied
// ends of paragraphs, list items, cells and rows, the head closed by what cannot be in
// it, end tags that close nothing ignored, cells without a row given one, formatting
// elements (font, a, b...) ended where their end tag stands and carried on into the
// next block, as HTML5's adoption agency and its list of active formatting elements do,
// and no more than MaxDepth elements open. Each tag costs a bounded number of steps, so
// time and memory grow with the length of the HTML whatever its shape.
class HtmlReader : private HtmlTokenizer::Sink
{
public:
    // Nothing only for HTML longer than the box can hold. Links take linkColor, which the
    // application's palette gives, where their styles give none.
    static std::optional<ColoredText> Read(QByteArrayView utf8, TColor linkColor);

    // As Blink and WebKit, an element deeper than this is put beside the innermost open
    // one rather than in it.
    static constexpr std::size_t MaxDepth = 512;
    // HTML5 keeps every formatting element still to be reopened, but for three alike;
    // a page needs a few, and this bounds the work each piece of text does for them.
    static constexpr std::size_t MaxFormattingElements = 16;

private:
    enum class Kind {
        Inline,
        Block,
        LineBreak,
        // Chromium's <br class="Apple-interchange-newline">.
        LineEnd,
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
        // b, font, a...: reopened where text goes on after a block closed them.
        bool formatting = false;
        // Cells and the like: formatting elements from outside are not reopened inside.
        bool formattingBoundary = false;
        // Its start tag reopens the formatting elements first, as text does.
        bool reopensFormatting = false;
        // svg and math, inside which <x/> closes itself.
        bool foreign = false;
    };
    // What an element's own attributes give it; the rest it inherits.
    struct Presentation
    {
        // None: its parent's.
        std::optional<TColor> color;
        std::optional<WhiteSpace> whiteSpace;
        bool hidden = false;

        friend bool operator==(const Presentation&, const Presentation&) = default;
    };
    // An open element. Indexes are into open_, -1 for none: each says where the
    // innermost element of its sort is, so that no tag searches the open elements. All
    // but name, kind, own, cells and serial follow from the elements around it (derive).
    struct Element
    {
        int name = -1;
        Kind kind = Kind::Inline;
        Presentation own;
        // Cells so far, for a row.
        int cells = 0;
        // Tells this element from a reopened copy.
        std::uint64_t serial = 0;
        std::optional<TColor> color;
        WhiteSpace whiteSpace = WhiteSpace::Collapse;
        bool hidden = false;
        // Inside svg or math.
        bool foreign = false;
        int sameNameBelow = -1;
        int scope = -1;
        int tableScope = -1;
        int special = -1;
        int listItemBoundary = -1;
        int table = -1;
        int row = -1;
        int cell = -1;
    };
    // An entry of the list of active formatting elements: a copy of the element, and
    // where it stood when last open; a boundary (a cell's) has no name.
    struct FormattingEntry
    {
        Element element;
        int index = -1;
    };
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    explicit HtmlReader(TColor linkColor);
    void OnText(std::string_view utf8) override;
    void OnStartTag(const HtmlTokenizer::Tag& tag) override;
    void OnEndTag(std::string_view name) override;
    void OnRawText(std::string_view text) override;
    void OnDocumentType(const HtmlTokenizer::DocumentType& documentType) override;
    bool KeepsAttribute(std::string_view name) const override;
    bool InForeignContent() const override { return current().foreign; }

    int nameId(std::string_view name);
    static NameInfo infoOf(std::string_view name);
    const NameInfo& infoOf(const Element& element) const { return nameInfo_[std::size_t(element.name)]; }
    const Element& current() const { return open_.empty() ? root_ : open_.back(); }
    bool currentIs(int name) const { return !open_.empty() && open_.back().name == name; }
    Presentation presentationOf(const HtmlTokenizer::Tag& tag, Kind& kind);
    static bool isForScreens(std::string_view media);
    Element elementFor(int name, const HtmlTokenizer::Tag& tag);
    void derive(Element& element, int index) const;
    void closeImpliedBy(int name);
    bool placeInTable(int name);
    static bool endsLine(Kind kind);
    void makeRoom();
    void start(Element element, bool closesAtOnce);
    void pop();
    void popTo(int index);
    // Taking elements out of the middle of open_, and putting them back: what is
    // derived is worked out again from index on.
    void detachFrom(int index);
    void attachFrom(int index);

    // HTML5's list of active formatting elements.
    void rememberFormatting(const Element& element);
    void addFormattingBoundary();
    void clearFormattingToBoundary();
    void reopenFormatting();
    bool adopt(int name);
    std::pair<int, int> moveBelowBlock(int entry, int formatting, int block);
    void closeOpenLink();
    int lastFormattingEntry(int name) const;
    int formattingEntryOf(std::uint64_t serial) const;
    int stackIndexOf(const FormattingEntry& entry) const;
    int furthestBlockBelow(int index) const;
    void eraseFormattingEntry(int entry);

    HtmlTextFlow flow_;
    HtmlStyles styles_;
    HtmlStyleSheet sheet_;
    // Whether the <style> element just opened is for screens.
    bool styleForScreens_ = false;
    std::vector<Element> open_;
    std::vector<FormattingEntry> formatting_;
    std::uint64_t nextSerial_ = 1;
    // What the page's body gives everything in it.
    Element root_;
    bool bodySeen_ = false;
    // Pasted HTML rarely has a document type: most is read in quirks mode. Only a
    // document type before any tag or text decides.
    bool quirks_ = true;
    bool documentStarted_ = false;
    bool headSeen_ = false;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> names_;
    std::vector<NameInfo> nameInfo_;
    // The innermost open element of each name.
    std::vector<int> innermost_;
    // The colour of links, which the application gives.
    TColor linkColor_;
    // The names the reader treats apart.
    int body_, head_, html_, p_, li_, dd_, dt_, tr_, br_, a_, style_;
    // The depth of a preformatted element just opened: a line break first in it is
    // part of its markup, not of its text.
    std::size_t preformattedOpenedAt_ = 0;
};
