#include "interchange/HtmlReader.h"

#include "interchange/HtmlDocumentMode.h"

#include <algorithm>
#include <array>
#include <climits>
#include <tuple>
#include <utility>

namespace {

using namespace std::string_view_literals;

template <std::size_t N> bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that lay out as blocks of their own.
constexpr std::array BlockElements = { "address"sv, "article"sv, "aside"sv, "blockquote"sv, "caption"sv,
    "center"sv, "dd"sv, "details"sv, "dialog"sv, "dir"sv, "div"sv, "dl"sv, "dt"sv, "fieldset"sv,
    "figcaption"sv, "figure"sv, "footer"sv, "form"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv,
    "header"sv, "hgroup"sv, "hr"sv, "li"sv, "main"sv, "menu"sv, "nav"sv, "ol"sv, "p"sv, "search"sv,
    "section"sv, "summary"sv, "tbody"sv, "tfoot"sv, "thead"sv, "ul"sv };
constexpr std::array PreformattedElements = { "listing"sv, "plaintext"sv, "pre"sv, "textarea"sv, "xmp"sv };
constexpr std::array HiddenElements
    = { "head"sv, "noembed"sv, "noframes"sv, "noscript"sv, "script"sv, "style"sv, "template"sv, "title"sv };
// HTML5's special elements; the others' end tags stop at them.
constexpr std::array SpecialElements = { "address"sv, "applet"sv, "area"sv, "article"sv, "aside"sv, "base"sv,
    "basefont"sv, "bgsound"sv, "blockquote"sv, "body"sv, "br"sv, "button"sv, "caption"sv, "center"sv, "col"sv,
    "colgroup"sv, "dd"sv, "details"sv, "dir"sv, "div"sv, "dl"sv, "dt"sv, "embed"sv, "fieldset"sv,
    "figcaption"sv, "figure"sv, "footer"sv, "form"sv, "frame"sv, "frameset"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv,
    "h5"sv, "h6"sv, "head"sv, "header"sv, "hgroup"sv, "hr"sv, "html"sv, "iframe"sv, "img"sv, "input"sv,
    "keygen"sv, "li"sv, "link"sv, "listing"sv, "main"sv, "marquee"sv, "menu"sv, "meta"sv, "nav"sv,
    "noembed"sv, "noframes"sv, "noscript"sv, "object"sv, "ol"sv, "p"sv, "param"sv, "plaintext"sv, "pre"sv,
    "script"sv, "search"sv, "section"sv, "select"sv, "source"sv, "style"sv, "summary"sv, "table"sv, "tbody"sv,
    "td"sv, "template"sv, "textarea"sv, "tfoot"sv, "th"sv, "thead"sv, "title"sv, "tr"sv, "track"sv, "ul"sv,
    "wbr"sv, "xmp"sv };
constexpr std::array TableScopeBoundaries
    = { "applet"sv, "button"sv, "html"sv, "marquee"sv, "object"sv, "template"sv };
constexpr std::array TableParts
    = { "caption"sv, "table"sv, "tbody"sv, "td"sv, "tfoot"sv, "th"sv, "thead"sv, "tr"sv };
// Start tags that close an open paragraph (a table does not: pasted HTML has no
// document type, and browsers read it in quirks mode).
constexpr std::array ParagraphClosers = { "address"sv, "article"sv, "aside"sv, "blockquote"sv, "center"sv,
    "dd"sv, "details"sv, "dialog"sv, "dir"sv, "div"sv, "dl"sv, "dt"sv, "fieldset"sv, "figcaption"sv,
    "figure"sv, "footer"sv, "form"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv, "header"sv, "hgroup"sv,
    "hr"sv, "li"sv, "listing"sv, "main"sv, "menu"sv, "nav"sv, "ol"sv, "p"sv, "plaintext"sv, "pre"sv,
    "search"sv, "section"sv, "summary"sv, "ul"sv, "xmp"sv };
constexpr std::array VoidElements = { "area"sv, "base"sv, "basefont"sv, "bgsound"sv, "br"sv, "col"sv,
    "embed"sv, "frame"sv, "hr"sv, "image"sv, "img"sv, "input"sv, "keygen"sv, "link"sv, "meta"sv, "param"sv,
    "source"sv, "track"sv, "wbr"sv };
constexpr std::array HeadElements = { "base"sv, "basefont"sv, "bgsound"sv, "link"sv, "meta"sv, "noframes"sv,
    "noscript"sv, "script"sv, "style"sv, "template"sv, "title"sv };
constexpr std::array Headings = { "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv };
constexpr std::array FormattingElements = { "a"sv, "b"sv, "big"sv, "code"sv, "em"sv, "font"sv, "i"sv,
    "nobr"sv, "s"sv, "small"sv, "strike"sv, "strong"sv, "tt"sv, "u"sv };
constexpr std::array FormattingBoundaries
    = { "applet"sv, "caption"sv, "marquee"sv, "object"sv, "td"sv, "template"sv, "th"sv };
// Start tags that, unlike text and other elements, do not reopen formatting elements:
// blocks and what belongs in the head or a table.
constexpr std::array KeepFormattingClosed = { "caption"sv, "col"sv, "colgroup"sv, "frame"sv, "frameset"sv,
    "hr"sv, "iframe"sv, "noembed"sv, "param"sv, "source"sv, "table"sv, "tbody"sv, "td"sv, "textarea"sv,
    "tfoot"sv, "th"sv, "thead"sv, "tr"sv, "track"sv };
// Chromium ends a copy that ends a paragraph with <br class="Apple-interchange-newline">.
constexpr std::string_view InterchangeNewline = "Apple-interchange-newline";
// HTML5 runs its adoption agency this many times at most for one end tag, and goes this
// many elements up from a block before it stops copying formatting elements.
constexpr int AdoptionRounds = 8;
constexpr int FormattingCopiedAboveBlock = 3;

bool isWhiteSpaceOnly(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r\f") == std::string_view::npos;
}

} // namespace

std::optional<ColoredText> HtmlReader::Read(QByteArrayView utf8, TColor linkColor)
{
    if (utf8.size() > INT_MAX)
        return std::nullopt;
    HtmlReader reader(linkColor);
    HtmlTokenizer::Tokenize(std::string_view(utf8.data(), std::size_t(utf8.size())), reader);
    return reader.flow_.Take();
}

HtmlReader::HtmlReader(TColor linkColor)
    : linkColor_(linkColor)
    , body_(nameId("body"))
    , head_(nameId("head"))
    , html_(nameId("html"))
    , p_(nameId("p"))
    , li_(nameId("li"))
    , dd_(nameId("dd"))
    , dt_(nameId("dt"))
    , tr_(nameId("tr"))
    , br_(nameId("br"))
    , a_(nameId("a"))
    , style_(nameId("style"))
{
}

int HtmlReader::nameId(std::string_view name)
{
    if (const auto found = names_.find(name); found != names_.end())
        return found->second;
    const int id = int(nameInfo_.size());
    names_.emplace(std::string(name), id);
    nameInfo_.push_back(infoOf(name));
    innermost_.push_back(-1);
    return id;
}

HtmlReader::NameInfo HtmlReader::infoOf(std::string_view name)
{
    NameInfo info;
    if (name == "br")
        info.kind = Kind::LineBreak;
    else if (name == "table")
        info.kind = Kind::Table;
    else if (name == "tr")
        info.kind = Kind::Row;
    else if (name == "td" || name == "th")
        info.kind = Kind::Cell;
    else if (isOneOf(name, BlockElements))
        info.kind = Kind::Block;
    else if (isOneOf(name, PreformattedElements))
        info.kind = Kind::Preformatted;
    else if (isOneOf(name, HiddenElements))
        info.kind = Kind::Hidden;
    info.special = isOneOf(name, SpecialElements);
    info.tableScopeBoundary = isOneOf(name, TableScopeBoundaries);
    info.scopeBoundary = info.tableScopeBoundary || isOneOf(name, TableParts);
    // An open list item is closed by a new one up to a special element other than these.
    info.listItemBoundary = info.special && name != "address" && name != "div" && name != "p" && name != "li"
        && name != "dd" && name != "dt";
    info.closesParagraph = isOneOf(name, ParagraphClosers);
    info.isVoid = isOneOf(name, VoidElements);
    info.heading = isOneOf(name, Headings);
    info.allowedInHead = isOneOf(name, HeadElements);
    info.formatting = isOneOf(name, FormattingElements);
    info.formattingBoundary = isOneOf(name, FormattingBoundaries);
    info.reopensFormatting = !info.closesParagraph && !info.allowedInHead
        && !isOneOf(name, KeepFormattingClosed) && name != "li" && name != "dd" && name != "dt";
    info.foreign = name == "svg" || name == "math";
    return info;
}

void HtmlReader::OnText(std::string_view text)
{
    const bool whiteSpaceOnly = isWhiteSpaceOnly(text);
    documentStarted_ = documentStarted_ || !whiteSpaceOnly;
    // Text that shows ends the head, where it cannot be.
    if (currentIs(head_) && !whiteSpaceOnly)
        pop();
    if (std::exchange(preformattedOpenedAt_, 0) == open_.size() && !open_.empty()) {
        if (text.starts_with("\r\n"))
            text.remove_prefix(2);
        else if (text.starts_with('\n') || text.starts_with('\r'))
            text.remove_prefix(1);
    }
    // White space between a table's rows and cells goes nowhere; elsewhere its colour
    // shows too little to reopen formatting elements for it.
    if (!whiteSpaceOnly)
        reopenFormatting();
    const Element& element = current();
    if (!element.hidden)
        flow_.AddText(text, element.color, element.whiteSpace);
}

void HtmlReader::OnStartTag(const HtmlTokenizer::Tag& tag)
{
    documentStarted_ = true;
    const int name = nameId(tag.name);
    if (name == html_)
        return;
    if (name == body_) {
        // The first body's presentation is everything's; later ones add nothing.
        if (!std::exchange(bodySeen_, true)) {
            Kind kind = Kind::Block;
            root_.own = presentationOf(tag, kind);
            root_.color = root_.own.color;
            root_.whiteSpace = root_.own.whiteSpace.value_or(WhiteSpace::Collapse);
            root_.hidden = root_.own.hidden;
        }
        return;
    }
    if (name == head_) {
        if (open_.empty() && !bodySeen_ && !std::exchange(headSeen_, true))
            start(elementFor(name, tag), false);
        return;
    }
    const NameInfo& info = nameInfo_[std::size_t(name)];
    if (currentIs(head_) && !info.allowedInHead)
        pop();
    if (name == a_)
        closeOpenLink();
    closeImpliedBy(name);
    if (!placeInTable(name))
        return;
    if (info.reopensFormatting)
        reopenFormatting();
    const bool closesAtOnce = info.isVoid || (tag.selfClosing && (current().foreign || info.foreign));
    if (!closesAtOnce)
        makeRoom();
    const Element element = elementFor(name, tag);
    start(element, closesAtOnce);
    if (closesAtOnce)
        return;
    if (info.formatting)
        rememberFormatting(open_.back());
    else if (info.formattingBoundary)
        addFormattingBoundary();
}

void HtmlReader::OnEndTag(std::string_view tagName)
{
    documentStarted_ = true;
    const auto found = names_.find(tagName);
    if (found == names_.end())
        return;
    const int name = found->second;
    if (name == br_) {
        // </br> is read as <br>.
        start(elementFor(name, {}), true);
        return;
    }
    if (name == html_ || name == body_)
        return;
    const NameInfo& info = nameInfo_[std::size_t(name)];
    if (info.formatting && adopt(name))
        return;
    const int target = innermost_[std::size_t(name)];
    const Element& element = current();
    // Any other element's end tag stops at a special one; a special element's, at the
    // edge of its scope (a cell, a table, a button...).
    const int barrier = !info.special                        ? element.special
        : info.scopeBoundary || isOneOf(tagName, TableParts) ? element.tableScope
                                                             : element.scope;
    if (target < 0 || target < barrier) {
        // </p> with no paragraph open makes an empty one.
        if (name == p_)
            flow_.AddBlockBoundary();
        return;
    }
    popTo(target);
}

// A style sheet's rules give colours to the elements after it (a browser applies them to
// those before too, which Word's sheets, in the head, do not need).
void HtmlReader::OnRawText(std::string_view text)
{
    if (currentIs(style_) && std::exchange(styleForScreens_, false))
        sheet_.Add(text);
}

// A style element's media attribute: whether its sheet is for screens (none, all,
// screen), not for print alone.
bool HtmlReader::isForScreens(std::string_view media)
{
    std::string list(media);
    std::transform(list.begin(), list.end(), list.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (list.find_first_not_of(" \t\n\r\f") == std::string::npos)
        return true;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string_view query = std::string_view(list).substr(start, comma - start);
        query.remove_prefix(std::min(query.find_first_not_of(" \t\n\r\f"), query.size()));
        if (query.starts_with("only "))
            query.remove_prefix(5);
        if (query.starts_with("all") || query.starts_with("screen") || query.starts_with("("))
            return true;
        start = comma + 1;
    }
    return false;
}

void HtmlReader::OnDocumentType(const HtmlTokenizer::DocumentType& documentType)
{
    if (!std::exchange(documentStarted_, true))
        quirks_ = HtmlDocumentMode::IsQuirks(documentType);
}

bool HtmlReader::KeepsAttribute(std::string_view name) const
{
    return name == "style" || name == "color" || name == "text" || name == "href" || name == "hidden"
        || name == "class" || name == "media";
}

HtmlReader::Element HtmlReader::elementFor(int name, const HtmlTokenizer::Tag& tag)
{
    Element element;
    element.name = name;
    element.kind = nameInfo_[std::size_t(name)].kind;
    element.own = presentationOf(tag, element.kind);
    element.serial = nextSerial_++;
    return element;
}

// What the element inherits from its parent and where it stands among the open
// elements, for an element at open_[index] (or about to be put there).
void HtmlReader::derive(Element& element, int index) const
{
    const Element& parent = index == 0 ? root_ : open_[std::size_t(index - 1)];
    const NameInfo& info = infoOf(element);
    // In quirks mode a table takes the body's colour, not its parent's.
    const Element& colorParent = element.kind == Kind::Table && quirks_ ? root_ : parent;
    element.color = element.own.color ? element.own.color : colorParent.color;
    element.whiteSpace = element.own.whiteSpace.value_or(
        info.kind == Kind::Preformatted ? WhiteSpace::Keep : parent.whiteSpace);
    element.hidden = parent.hidden || info.kind == Kind::Hidden || element.own.hidden;
    element.foreign = parent.foreign || info.foreign;
    element.sameNameBelow = innermost_[std::size_t(element.name)];
    element.scope = info.scopeBoundary ? index : parent.scope;
    element.tableScope = info.tableScopeBoundary ? index : parent.tableScope;
    element.special = info.special ? index : parent.special;
    element.listItemBoundary = info.listItemBoundary ? index : parent.listItemBoundary;
    element.table = element.kind == Kind::Table ? index : parent.table;
    element.row = element.kind == Kind::Row ? index : parent.row;
    element.cell = element.kind == Kind::Cell ? index : parent.cell;
}

// The colour, white space and display that the element's attributes give it, and the
// kind its display makes it. As in HTML5, the first of attributes of the same name
// counts.
HtmlReader::Presentation HtmlReader::presentationOf(const HtmlTokenizer::Tag& tag, Kind& kind)
{
    std::optional<std::string_view> style, color, href, className, media;
    bool hidden = false;
    for (const HtmlTokenizer::Attribute& attribute : tag.attributes) {
        if (attribute.name == "style" && !style)
            style = attribute.value;
        else if ((attribute.name == "color" || attribute.name == "text") && !color)
            color = attribute.value;
        else if (attribute.name == "href" && !href)
            href = attribute.value;
        else if (attribute.name == "class" && !className)
            className = attribute.value;
        else if (attribute.name == "media" && !media)
            media = attribute.value;
        else if (attribute.name == "hidden")
            hidden = true;
    }
    Presentation own;
    // A font's color, a body's text colour.
    if (color && (tag.name == "font" || tag.name == "body"))
        own.color = HtmlStyles::OfColorAttribute(*color);
    const bool link = href && tag.name == "a" && !href->empty();
    if (link)
        own.color = linkColor_;
    if (kind == Kind::LineBreak && className && *className == InterchangeNewline)
        kind = Kind::LineEnd;
    if (tag.name == "style")
        styleForScreens_ = !media || isForScreens(*media);
    // The style sheet's rules win over the element's own presentation, and the style
    // attribute over them, but for their !important; inherit gives the parent's
    // colour, even to a link.
    const std::optional<ColorDeclaration> sheet = sheet_.ColorOf(tag.name, className.value_or(""), link);
    if (sheet)
        own.color = sheet->color;
    const ElementStyle none;
    const ElementStyle& css = style ? styles_.OfStyleAttribute(*style) : none;
    if (css.color && (!sheet || !sheet->important || css.color->important))
        own.color = css.color->color;
    own.whiteSpace = css.whiteSpace;
    own.hidden = hidden || css.display == HtmlDisplay::None;
    if (css.display == HtmlDisplay::Block && kind == Kind::Inline)
        kind = Kind::Block;
    else if (css.display == HtmlDisplay::Inline && kind == Kind::Block)
        kind = Kind::Inline;
    return own;
}

// Tags whose start ends open elements: a paragraph before a block, a list item before
// the next, a heading before another, a cell or row before the next.
void HtmlReader::closeImpliedBy(int name)
{
    const NameInfo& info = nameInfo_[std::size_t(name)];
    if (info.closesParagraph && innermost_[std::size_t(p_)] > current().scope)
        popTo(innermost_[std::size_t(p_)]);
    if (name == li_ && innermost_[std::size_t(li_)] > current().listItemBoundary)
        popTo(innermost_[std::size_t(li_)]);
    if (name == dd_ || name == dt_) {
        const int item = std::max(innermost_[std::size_t(dd_)], innermost_[std::size_t(dt_)]);
        if (item > current().listItemBoundary)
            popTo(item);
    }
    if (info.heading && !open_.empty() && nameInfo_[std::size_t(open_.back().name)].heading)
        pop();
    if (info.kind == Kind::Cell && current().cell > current().table)
        popTo(current().cell);
    if (info.kind == Kind::Row && current().row > current().table)
        popTo(current().row);
}

// A cell or row outside any table is ignored; a cell with no row open in its table
// gets one, as HTML5 gives it.
bool HtmlReader::placeInTable(int name)
{
    const Kind kind = nameInfo_[std::size_t(name)].kind;
    if (kind != Kind::Cell && kind != Kind::Row)
        return true;
    if (current().table < 0)
        return false;
    if (kind == Kind::Cell && current().row <= current().table) {
        makeRoom();
        start(elementFor(tr_, {}), false);
    }
    return true;
}

void HtmlReader::start(Element element, bool closesAtOnce)
{
    const int index = int(open_.size());
    derive(element, index);
    if (!element.hidden) {
        switch (element.kind) {
        case Kind::Cell:
            // Its row may have given way to the depth limit.
            if (element.row > element.table && open_[std::size_t(element.row)].cells++ > 0)
                flow_.AddCellSeparator();
            flow_.AddCellStart();
            break;
        case Kind::LineBreak:
            flow_.AddLineBreak(element.color);
            break;
        case Kind::LineEnd:
            flow_.AddLineEnd(element.color);
            break;
        default:
            if (endsLine(element.kind))
                flow_.AddBlockBoundary();
        }
    }
    if (closesAtOnce) {
        if (!element.hidden && endsLine(element.kind))
            flow_.AddBlockBoundary();
        return;
    }
    innermost_[std::size_t(element.name)] = index;
    preformattedOpenedAt_ = element.kind == Kind::Preformatted ? std::size_t(index + 1) : 0;
    open_.push_back(std::move(element));
}

bool HtmlReader::endsLine(Kind kind)
{
    return kind == Kind::Block || kind == Kind::Preformatted || kind == Kind::Table || kind == Kind::Row;
}

// At the depth limit the innermost element is closed: the next one goes beside it.
void HtmlReader::makeRoom()
{
    if (open_.size() >= MaxDepth)
        pop();
}

void HtmlReader::pop()
{
    preformattedOpenedAt_ = 0;
    const Element element = std::move(open_.back());
    open_.pop_back();
    innermost_[std::size_t(element.name)] = element.sameNameBelow;
    if (infoOf(element).formattingBoundary)
        clearFormattingToBoundary();
    if (element.hidden)
        return;
    if (element.kind == Kind::Cell)
        flow_.AddCellEnd();
    if (endsLine(element.kind))
        flow_.AddBlockBoundary();
}

void HtmlReader::popTo(int index)
{
    while (int(open_.size()) > index)
        pop();
}

void HtmlReader::detachFrom(int index)
{
    for (int i = int(open_.size()) - 1; i >= index; --i)
        innermost_[std::size_t(open_[std::size_t(i)].name)] = open_[std::size_t(i)].sameNameBelow;
    preformattedOpenedAt_ = 0;
}

void HtmlReader::attachFrom(int index)
{
    for (int i = index; i < int(open_.size()); ++i) {
        Element& element = open_[std::size_t(i)];
        derive(element, i);
        innermost_[std::size_t(element.name)] = i;
        if (!infoOf(element).formatting)
            continue;
        if (const int entry = formattingEntryOf(element.serial); entry >= 0)
            formatting_[std::size_t(entry)].index = i;
    }
}

// A formatting element just opened goes on the list, where HTML5 keeps no more than
// three alike after the last boundary.
void HtmlReader::rememberFormatting(const Element& element)
{
    int alike = 0;
    int earliest = -1;
    for (int i = int(formatting_.size()) - 1; i >= 0 && formatting_[std::size_t(i)].element.name >= 0; --i) {
        const Element& other = formatting_[std::size_t(i)].element;
        if (other.name == element.name && other.own == element.own) {
            ++alike;
            earliest = i;
        }
    }
    if (alike >= 3)
        eraseFormattingEntry(earliest);
    if (formatting_.size() >= MaxFormattingElements)
        eraseFormattingEntry(0);
    formatting_.push_back({ element, int(open_.size()) - 1 });
}

void HtmlReader::addFormattingBoundary()
{
    if (formatting_.size() >= MaxFormattingElements)
        eraseFormattingEntry(0);
    formatting_.push_back({});
}

void HtmlReader::clearFormattingToBoundary()
{
    while (!formatting_.empty()) {
        const bool boundary = formatting_.back().element.name < 0;
        formatting_.pop_back();
        if (boundary)
            return;
    }
}

// Formatting elements that a block's end closed open again, innermost last, before text
// or an inline element goes on: <p><font color=red>a</p><p>b gives a red b.
void HtmlReader::reopenFormatting()
{
    std::size_t first = formatting_.size();
    while (first > 0 && formatting_[first - 1].element.name >= 0 && stackIndexOf(formatting_[first - 1]) < 0)
        --first;
    for (std::size_t i = first; i < formatting_.size(); ++i) {
        makeRoom();
        // The depth limit may have closed a cell, and with it the list's end.
        if (i >= formatting_.size())
            return;
        Element element = formatting_[i].element;
        element.serial = nextSerial_++;
        formatting_[i].element.serial = element.serial;
        formatting_[i].index = int(open_.size());
        start(std::move(element), false);
    }
}

// HTML5's adoption agency for a formatting element's end tag: the element ends where its
// end tag stands, and a block opened inside it goes on without it (its text keeps the
// colour it had). False when no such element is on the list: the end tag is then read
// as any other. However many rounds it takes, what follows from the open elements is
// worked out again once.
bool HtmlReader::adopt(int name)
{
    if (currentIs(name) && formattingEntryOf(open_.back().serial) < 0) {
        pop();
        return true;
    }
    int entry = lastFormattingEntry(name);
    if (entry < 0)
        return false;
    int formatting = stackIndexOf(formatting_[std::size_t(entry)]);
    if (formatting < 0) {
        eraseFormattingEntry(entry);
        return true;
    }
    if (formatting < current().scope)
        return true;
    const int changedFrom = formatting;
    bool changed = false;
    for (int round = 0; round < AdoptionRounds; ++round) {
        const int block = furthestBlockBelow(formatting);
        if (block < 0) {
            if (changed)
                attachFrom(changedFrom);
            eraseFormattingEntry(entry);
            popTo(formatting);
            return true;
        }
        if (!std::exchange(changed, true))
            detachFrom(changedFrom);
        std::tie(entry, formatting) = moveBelowBlock(entry, formatting, block);
    }
    attachFrom(changedFrom);
    return true;
}

// A round of the adoption agency with a furthest block: other elements between the
// formatting element and the block leave the open elements (formatting elements beyond
// the first three too), and the formatting element moves below the block. Gives where
// its entry and the element are then.
std::pair<int, int> HtmlReader::moveBelowBlock(int entry, int formatting, int block)
{
    int bookmark = entry;
    bool lastIsBlock = true;
    int node = block;
    for (int counter = 1;; ++counter) {
        --node;
        if (node == formatting)
            break;
        int nodeEntry = formattingEntryOf(open_[std::size_t(node)].serial);
        if (counter > FormattingCopiedAboveBlock && nodeEntry >= 0) {
            eraseFormattingEntry(nodeEntry);
            bookmark -= nodeEntry < bookmark ? 1 : 0;
            entry -= nodeEntry < entry ? 1 : 0;
            nodeEntry = -1;
        }
        if (nodeEntry < 0) {
            open_.erase(open_.begin() + node);
            --block;
            continue;
        }
        if (std::exchange(lastIsBlock, false))
            bookmark = nodeEntry + 1;
    }
    Element moved = std::move(open_[std::size_t(formatting)]);
    open_.erase(open_.begin() + formatting);
    open_.insert(open_.begin() + block, std::move(moved));
    FormattingEntry movedEntry = formatting_[std::size_t(entry)];
    formatting_.erase(formatting_.begin() + entry);
    bookmark -= entry < bookmark ? 1 : 0;
    formatting_.insert(formatting_.begin() + bookmark, movedEntry);
    return { bookmark, block };
}

// A link opened inside another ends the other first, as HTML5 ends it.
void HtmlReader::closeOpenLink()
{
    const int entry = lastFormattingEntry(a_);
    if (entry < 0)
        return;
    const std::uint64_t serial = formatting_[std::size_t(entry)].element.serial;
    adopt(a_);
    const int left = formattingEntryOf(serial);
    if (left < 0)
        return;
    const int index = stackIndexOf(formatting_[std::size_t(left)]);
    eraseFormattingEntry(left);
    if (index < 0)
        return;
    detachFrom(index);
    open_.erase(open_.begin() + index);
    attachFrom(index);
}

int HtmlReader::lastFormattingEntry(int name) const
{
    for (int i = int(formatting_.size()) - 1; i >= 0 && formatting_[std::size_t(i)].element.name >= 0; --i)
        if (formatting_[std::size_t(i)].element.name == name)
            return i;
    return -1;
}

int HtmlReader::formattingEntryOf(std::uint64_t serial) const
{
    for (std::size_t i = 0; i < formatting_.size(); ++i)
        if (formatting_[i].element.name >= 0 && formatting_[i].element.serial == serial)
            return int(i);
    return -1;
}

int HtmlReader::stackIndexOf(const FormattingEntry& entry) const
{
    const bool open = entry.index >= 0 && std::size_t(entry.index) < open_.size()
        && open_[std::size_t(entry.index)].serial == entry.element.serial;
    return open ? entry.index : -1;
}

// The first special element (a block, a cell...) opened inside open_[index].
int HtmlReader::furthestBlockBelow(int index) const
{
    for (std::size_t i = std::size_t(index) + 1; i < open_.size(); ++i)
        if (infoOf(open_[i]).special)
            return int(i);
    return -1;
}

void HtmlReader::eraseFormattingEntry(int entry)
{
    formatting_.erase(formatting_.begin() + entry);
}
