/*
 * Builds coloured text from the tokenizer's text, start tags and end tags by keeping a stack of
 * open elements. A start tag first closes what it implies the end of, then takes its colour, white
 * space and visibility from the element now innermost and from its own attributes, tells the text
 * flow of a line or cell break, and is pushed unless it closes at once. An end tag pops down to
 * its element, or leaves the stack alone when a barrier lies between. Elements hold stack indexes
 * of their nearest barriers, and innermost_ holds one per name, so the stack must change through
 * push and pop alone.
 */
#include "richedit/HtmlReader.h"

#include <algorithm>
#include <array>
#include <climits>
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
// These stop even the end tags of table parts: </td> inside an object element leaves the cell
// around the object open.
constexpr std::array TableScopeBoundaries
    = { "applet"sv, "button"sv, "html"sv, "marquee"sv, "object"sv, "template"sv };
// These bound the search for a paragraph or block but not for a table part, so </table> inside a
// cell can still reach past the td and tr.
constexpr std::array TableParts
    = { "caption"sv, "table"sv, "tbody"sv, "td"sv, "tfoot"sv, "th"sv, "thead"sv, "tr"sv };
// Start tags that close an open paragraph (a table does not: pasted HTML has no
// document type, and browsers read it in quirks mode).
constexpr std::array ParagraphClosers = { "address"sv, "article"sv, "aside"sv, "blockquote"sv, "center"sv,
    "dd"sv, "details"sv, "dialog"sv, "dir"sv, "div"sv, "dl"sv, "dt"sv, "fieldset"sv, "figcaption"sv,
    "figure"sv, "footer"sv, "form"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv, "header"sv, "hgroup"sv,
    "hr"sv, "li"sv, "listing"sv, "main"sv, "menu"sv, "nav"sv, "ol"sv, "p"sv, "plaintext"sv, "pre"sv,
    "search"sv, "section"sv, "summary"sv, "ul"sv, "xmp"sv };
// These never go on the stack, so an end tag such as </img> finds nothing open and is ignored.
constexpr std::array VoidElements = { "area"sv, "base"sv, "basefont"sv, "bgsound"sv, "br"sv, "col"sv,
    "embed"sv, "frame"sv, "hr"sv, "image"sv, "img"sv, "input"sv, "keygen"sv, "link"sv, "meta"sv, "param"sv,
    "source"sv, "track"sv, "wbr"sv };
constexpr std::array HeadElements = { "base"sv, "basefont"sv, "bgsound"sv, "link"sv, "meta"sv, "noframes"sv,
    "noscript"sv, "script"sv, "style"sv, "template"sv, "title"sv };
constexpr std::array Headings = { "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv };

// Empty text counts as white space. A no-break space does not, so it ends the head as a letter
// would.
bool isWhiteSpaceOnly(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r\f") == std::string_view::npos;
}

} // namespace

std::optional<ColoredText> HtmlReader::Read(QByteArrayView utf8)
{
    if (utf8.size() > INT_MAX)
        return std::nullopt;
    // One reader serves one document: the stack, the name ids, the seen flags and the style cache
    // all start afresh.
    HtmlReader reader;
    HtmlTokenizer::Tokenize(std::string_view(utf8.data(), std::size_t(utf8.size())), reader);
    // Elements still open at the end are not popped, so they add no closing block boundary.
    return reader.flow_.Take();
}

// nameId fills names_, nameInfo_ and innermost_, so the header must declare those three before the
// ids. Registering the names here also lets OnEndTag recognise </p> and </br> in a document that
// never opened either.
HtmlReader::HtmlReader()
    : body_(nameId("body"))
    , head_(nameId("head"))
    , html_(nameId("html"))
    , p_(nameId("p"))
    , li_(nameId("li"))
    , dd_(nameId("dd"))
    , dt_(nameId("dt"))
    , tr_(nameId("tr"))
    , br_(nameId("br"))
{
}

// Gives each distinct name the next free number, which indexes both nameInfo_ and innermost_; the
// two must grow together. A new name can reallocate nameInfo_, so no reference into it may be held
// across a call.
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

// The kind decides what shows in the text, the flags how the element nests. They are independent:
// a td is a Cell, special and a scope boundary at once, while a name in no list stays a plain
// Inline.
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
    // Whatever bounds the table scope bounds the ordinary one too, so an element's scope index is
    // never below its tableScope index.
    info.scopeBoundary = info.tableScopeBoundary || isOneOf(name, TableParts);
    // An open list item is closed by a new one up to a special element other than these.
    info.listItemBoundary = info.special && name != "address" && name != "div" && name != "p" && name != "li"
        && name != "dd" && name != "dt";
    info.closesParagraph = isOneOf(name, ParagraphClosers);
    info.isVoid = isOneOf(name, VoidElements);
    info.heading = isOneOf(name, Headings);
    info.allowedInHead = isOneOf(name, HeadElements);
    return info;
}

void HtmlReader::OnText(std::string_view text)
{
    // Text that shows ends the head, where it cannot be.
    if (currentIs(head_) && !isWhiteSpaceOnly(text))
        pop();
    const Element& element = current();
    if (element.hidden)
        return;
    // The mark counts for one piece of text only, hence the exchange. With nothing open, 0 would
    // equal the stack's size, which the second test rules out. For "<pre>\nfoo" the mark and the
    // size are both 1, so the flow gets "foo".
    if (std::exchange(preformattedOpenedAt_, 0) == open_.size() && !open_.empty()) {
        // The pair is tested first, or its "\n" would be left behind as a line break.
        if (text.starts_with("\r\n"))
            text.remove_prefix(2);
        else if (text.starts_with('\n') || text.starts_with('\r'))
            text.remove_prefix(1);
    }
    flow_.AddText(text, element.color, element.whiteSpace);
}

// The order matters: closing implied ends and placing a cell can both change the innermost
// element, and the new element inherits from whichever is innermost afterwards.
void HtmlReader::OnStartTag(const HtmlTokenizer::Tag& tag)
{
    const int name = nameId(tag.name);
    if (name == html_)
        return;
    // The body is never pushed. Its style goes into root_, which current() returns when the stack
    // is empty, and root_'s indexes stay -1. A head still open is closed by the next visible text
    // or tag that cannot be in it.
    if (name == body_) {
        // The first body's presentation is everything's; later ones add nothing.
        if (!std::exchange(bodySeen_, true))
            applyStyle(tag, root_);
        return;
    }
    if (name == head_) {
        // A head counts only once, before any body and with nothing open; otherwise its tag is
        // dropped and its contents are read as ordinary content.
        if (open_.empty() && !bodySeen_ && !std::exchange(headSeen_, true))
            push(elementFor(name, tag));
        return;
    }
    // This reference holds to the end of the method because nothing below registers a new name.
    const NameInfo& info = nameInfo_[std::size_t(name)];
    if (currentIs(head_) && !info.allowedInHead)
        pop();
    closeImpliedBy(name);
    if (!placeInTable(name))
        return;
    const bool foreign = tag.name == "svg" || tag.name == "math";
    // Outside svg and math a trailing slash means nothing: <div/> stays open, whereas <svg/>, or
    // <path/> within an svg, closes at once.
    const bool closesAtOnce = info.isVoid || (tag.selfClosing && (current().foreign || foreign));
    // Room must be made before elementFor, which takes the stack's size as the new element's index
    // and the innermost element as its parent. An element that closes at once needs none.
    if (!closesAtOnce)
        makeRoom();
    Element element = elementFor(name, tag);
    element.foreign = element.foreign || foreign;
    start(std::move(element), closesAtOnce);
}

// Compares the innermost open element of that name with a barrier index and closes it only if it
// is not below. The lookup does not register unknown names, since an element never started cannot
// be open.
void HtmlReader::OnEndTag(std::string_view tagName)
{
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
    const int target = innermost_[std::size_t(name)];
    const NameInfo& info = nameInfo_[std::size_t(name)];
    // In "<b><p></b>" the b is at 0 and the special p at 1, so 0 < 1 and </b> is ignored. In a
    // div, table, tr and td at 0 to 3, </div> meets the td's scope 3 and is ignored, while
    // </table> meets tableScope -1 and closes 1 to 3.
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

// These are the attributes applyStyle reads; one that it starts to read belongs here as well.
bool HtmlReader::KeepsAttribute(std::string_view name) const
{
    return name == "style" || name == "color" || name == "text" || name == "href" || name == "hidden";
}

// The result is valid only for the stack as it is now: index and sameNameBelow go stale if
// anything is pushed or popped before the element itself is.
HtmlReader::Element HtmlReader::elementFor(int name, const HtmlTokenizer::Tag& tag)
{
    const Element& parent = current();
    const int index = int(open_.size());
    const NameInfo& info = nameInfo_[std::size_t(name)];
    Element element;
    element.name = name;
    element.kind = info.kind;
    element.color = parent.color;
    element.whiteSpace = info.kind == Kind::Preformatted ? WhiteSpace::Keep : parent.whiteSpace;
    element.hidden = parent.hidden || info.kind == Kind::Hidden;
    element.foreign = parent.foreign;
    element.sameNameBelow = innermost_[std::size_t(name)];
    // A boundary points to itself, and anything else copies its parent's index, so the nearest
    // barrier is known without walking the stack.
    element.scope = info.scopeBoundary ? index : parent.scope;
    element.tableScope = info.tableScopeBoundary ? index : parent.tableScope;
    element.special = info.special ? index : parent.special;
    element.listItemBoundary = info.listItemBoundary ? index : parent.listItemBoundary;
    element.table = info.kind == Kind::Table ? index : parent.table;
    element.row = info.kind == Kind::Row ? index : parent.row;
    element.cell = info.kind == Kind::Cell ? index : parent.cell;
    applyStyle(tag, element);
    return element;
}

// The colour, white space and display that the element's attributes give it. As in
// HTML5, the first of attributes of the same name counts.
void HtmlReader::applyStyle(const HtmlTokenizer::Tag& tag, Element& element)
{
    std::optional<std::string_view> style, color, href;
    bool hidden = false;
    for (const HtmlTokenizer::Attribute& attribute : tag.attributes) {
        if (attribute.name == "style" && !style)
            style = attribute.value;
        else if ((attribute.name == "color" || attribute.name == "text") && !color)
            color = attribute.value;
        else if (attribute.name == "href" && !href)
            href = attribute.value;
        else if (attribute.name == "hidden")
            hidden = true;
    }
    // A font's color, a body's text colour.
    if (color && (tag.name == "font" || tag.name == "body"))
        if (const std::optional<TColor> value = HtmlStyles::OfColorAttribute(*color))
            element.color = value;
    if (href && tag.name == "a" && !href->empty())
        element.color = HtmlStyles::LinkColor();
    // The style attribute wins over the element's own presentation.
    const ElementStyle none;
    // This may refer to the single uncached_ slot, which a later call can overwrite, so it is used
    // up here and not kept.
    const ElementStyle& css = style ? styles_.OfStyleAttribute(*style) : none;
    if (css.color)
        element.color = css.color;
    if (css.whiteSpace)
        element.whiteSpace = *css.whiteSpace;
    // Hidden is only ever switched on, so display:block on a child cannot show it inside a hidden
    // parent. Display swaps Inline and Block only; tables, rows, cells and preformatted elements
    // keep their kind.
    if (hidden || css.display == HtmlDisplay::None)
        element.hidden = true;
    else if (css.display == HtmlDisplay::Block && element.kind == Kind::Inline)
        element.kind = Kind::Block;
    else if (css.display == HtmlDisplay::Inline && element.kind == Kind::Block)
        element.kind = Kind::Inline;
}

// Tags whose start ends open elements: a paragraph before a block, a list item before
// the next, a heading before another, a cell or row before the next.
void HtmlReader::closeImpliedBy(int name)
{
    // Each test below calls current() again because the one before may have popped. An index of -1
    // is never greater than a barrier, so popTo gets only real positions.
    const NameInfo& info = nameInfo_[std::size_t(name)];
    if (info.closesParagraph && innermost_[std::size_t(p_)] > current().scope)
        popTo(innermost_[std::size_t(p_)]);
    // With ul, li, ul at 0, 1, 2, a new li finds the open one at 1 below the boundary 2 and nests.
    // A div between two items is no boundary, so there the first item is closed.
    if (name == li_ && innermost_[std::size_t(li_)] > current().listItemBoundary)
        popTo(innermost_[std::size_t(li_)]);
    if (name == dd_ || name == dt_) {
        const int item = std::max(innermost_[std::size_t(dd_)], innermost_[std::size_t(dt_)]);
        if (item > current().listItemBoundary)
            popTo(item);
    }
    if (info.heading && !open_.empty() && nameInfo_[std::size_t(open_.back().name)].heading)
        pop();
    // An index above the table's belongs to this table. A cell that holds a nested table lies
    // below that table and stays open.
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
    // The supplied row has no attributes. It is started like a written one, so it makes its own
    // block boundary and counts its cells.
    if (kind == Kind::Cell && current().row <= current().table) {
        makeRoom();
        start(elementFor(tr_, {}), false);
    }
    return true;
}

// Reports the break before the element, if it is visible, then pushes it. Three visible cells in a
// row give two separators, as the first finds the count at 0; hidden cells are not counted.
void HtmlReader::start(Element element, bool closesAtOnce)
{
    if (!element.hidden) {
        switch (element.kind) {
        case Kind::Cell:
            // Its row may have given way to the depth limit.
            if (element.row > element.table && open_[std::size_t(element.row)].cells++ > 0)
                flow_.AddCellSeparator();
            break;
        case Kind::LineBreak:
            flow_.AddLineBreak(element.color);
            break;
        default:
            if (endsLine(element.kind))
                flow_.AddBlockBoundary();
        }
    }
    // An hr is never popped, so its closing boundary has to be added here.
    if (closesAtOnce) {
        if (!element.hidden && endsLine(element.kind))
            flow_.AddBlockBoundary();
        return;
    }
    push(std::move(element));
}

// Cells are left out because a separator, not a line end, parts them; their row ends the line.
bool HtmlReader::endsLine(Kind kind)
{
    return kind == Kind::Block || kind == Kind::Preformatted || kind == Kind::Table || kind == Kind::Row;
}

// At the depth limit the innermost element is closed: the next one goes beside it.
void HtmlReader::makeRoom()
{
    // With 512 open, one is popped and the next push brings the count back to 512, so the stack
    // never exceeds the limit.
    if (open_.size() >= MaxDepth)
        pop();
}

// The element's index is the stack's size before it is added; the preformatted mark is the size
// after, which leaves 0 free to mean none.
void HtmlReader::push(Element element)
{
    const bool preformatted = element.kind == Kind::Preformatted;
    innermost_[std::size_t(element.name)] = int(open_.size());
    open_.push_back(std::move(element));
    preformattedOpenedAt_ = preformatted ? open_.size() : 0;
}

// Needs an open element. The name's previous holder becomes innermost again: with divs at 0 and 2,
// closing the second restores 0.
void HtmlReader::pop()
{
    preformattedOpenedAt_ = 0;
    const Element& element = open_.back();
    innermost_[std::size_t(element.name)] = element.sameNameBelow;
    // Worked out before pop_back, which ends the life of the element referred to.
    const bool boundary = !element.hidden && endsLine(element.kind);
    open_.pop_back();
    if (boundary)
        flow_.AddBlockBoundary();
}

// Closes the element at index as well as those above it, innermost first, so their block
// boundaries come in order. The index must not be negative, or pop would run on an empty stack.
void HtmlReader::popTo(int index)
{
    while (int(open_.size()) > index)
        pop();
}
