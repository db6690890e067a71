#include "richedit/HtmlReader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <memory>
#include <utility>

namespace {

std::string_view viewOf(const unsigned char* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

using namespace std::string_view_literals;

// Elements that lay out as blocks of their own (libxml2 gives names in lower case).
constexpr std::array BlockElements = { "address"sv, "article"sv, "aside"sv, "blockquote"sv, "body"sv,
    "caption"sv, "center"sv, "dd"sv, "details"sv, "dialog"sv, "dir"sv, "div"sv, "dl"sv, "dt"sv, "fieldset"sv,
    "figcaption"sv, "figure"sv, "footer"sv, "form"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv,
    "header"sv, "hr"sv, "li"sv, "main"sv, "menu"sv, "nav"sv, "ol"sv, "p"sv, "section"sv, "summary"sv,
    "table"sv, "tbody"sv, "tfoot"sv, "thead"sv, "ul"sv };
constexpr std::array PreformattedElements = { "listing"sv, "plaintext"sv, "pre"sv, "textarea"sv, "xmp"sv };
constexpr std::array HiddenElements
    = { "head"sv, "noscript"sv, "script"sv, "style"sv, "template"sv, "title"sv };

template <std::size_t N> bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct ParserDeleter
{
    void operator()(htmlParserCtxtPtr parser) const { htmlFreeParserCtxt(parser); }
};

} // namespace

HtmlReader::HtmlReader(std::size_t length)
    : workLeft_(WorkAllowance + WorkPerByte * static_cast<long long>(length))
{
}

std::optional<ColoredText> HtmlReader::Read(QByteArrayView utf8)
{
    if (utf8.size() > INT_MAX)
        return std::nullopt;
    xmlInitParser();
    std::unique_ptr<htmlParserCtxt, ParserDeleter> parser(htmlNewParserCtxt());
    if (!parser)
        return std::nullopt;
    HtmlReader reader(std::size_t(utf8.size()));
    reader.parser_ = parser.get();
    // Only the events the text and colours need: no entity, document type or
    // processing instruction handler, so nothing is ever looked up outside the HTML.
    htmlSAXHandler events {};
    events.startElement = &HtmlReader::onStart;
    events.endElement = &HtmlReader::onEnd;
    events.characters = &HtmlReader::onCharacters;
    events.ignorableWhitespace = &HtmlReader::onCharacters;
    // The contents of scripts and style sheets.
    events.cdataBlock = &HtmlReader::onIgnored;
    events.error = &HtmlReader::onError;
    events.fatalError = &HtmlReader::onError;
    *parser->sax = events;
    parser->userData = &reader;
    // UTF-8 whatever the HTML declares: the clipboard's text has been decoded already.
    constexpr int options = HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED | HTML_PARSE_IGNORE_ENC
        | HTML_PARSE_NOWARNING | XML_PARSE_HUGE;
    // No document is built: the events above are all there is.
    if (xmlDocPtr document
        = htmlCtxtReadMemory(parser.get(), utf8.data(), int(utf8.size()), nullptr, "UTF-8", options))
        xmlFreeDoc(document);
    if (reader.unreadable_)
        return std::nullopt;
    return reader.flow_.Take();
}

HtmlReader::Kind HtmlReader::kindOf(std::string_view name)
{
    if (name == "br")
        return Kind::LineBreak;
    if (name == "tr")
        return Kind::Row;
    if (name == "td" || name == "th")
        return Kind::Cell;
    if (isOneOf(name, BlockElements))
        return Kind::Block;
    if (isOneOf(name, PreformattedElements))
        return Kind::Preformatted;
    if (isOneOf(name, HiddenElements))
        return Kind::Hidden;
    return Kind::Inline;
}

HtmlReader::Element HtmlReader::elementFor(std::string_view name, const unsigned char** attributes)
{
    Element element;
    if (!open_.empty()) {
        element.color = open_.back().color;
        element.whiteSpace = open_.back().whiteSpace;
        element.hidden = open_.back().hidden;
        element.row = open_.back().kind == Kind::Row ? open_.size() - 1 : open_.back().row;
    }
    element.kind = kindOf(name);
    if (element.kind == Kind::Hidden)
        element.hidden = true;
    if (element.kind == Kind::Preformatted)
        element.whiteSpace = WhiteSpace::Keep;
    std::optional<ElementStyle> style;
    for (const unsigned char** attribute = attributes; attribute && attribute[0]; attribute += 2) {
        const std::string_view key = viewOf(attribute[0]);
        const std::string_view value = viewOf(attribute[1]);
        if (key == "style")
            style = styles_.OfStyleAttribute(value);
        else if (key == "color" && name == "font") {
            if (const std::optional<TColor> color = HtmlStyles::OfColorAttribute(value))
                element.color = color;
        } else if (key == "href" && name == "a" && !value.empty())
            element.color = HtmlStyles::LinkColor();
    }
    // The style attribute wins over the element's own colour.
    if (style && style->color)
        element.color = style->color;
    if (style && style->whiteSpace)
        element.whiteSpace = *style->whiteSpace;
    return element;
}

void HtmlReader::onStart(void* context, const unsigned char* name, const unsigned char** attributes)
{
    auto* reader = static_cast<HtmlReader*>(context);
    Element element = reader->elementFor(viewOf(name), attributes);
    switch (element.kind) {
    case Kind::Block:
    case Kind::Preformatted:
    case Kind::Row:
        reader->flow_.AddBlockBoundary();
        break;
    case Kind::Cell:
        if (element.row && reader->open_[*element.row].cells++ > 0)
            reader->flow_.AddCellSeparator();
        break;
    case Kind::LineBreak:
        if (!element.hidden)
            reader->flow_.AddLineBreak(element.color);
        break;
    default:
        break;
    }
    const bool preformatted = element.kind == Kind::Preformatted;
    reader->open_.push_back(std::move(element));
    reader->preformattedOpenedAt_ = preformatted ? reader->open_.size() : 0;
}

void HtmlReader::onEnd(void* context, const unsigned char*)
{
    auto* reader = static_cast<HtmlReader*>(context);
    reader->preformattedOpenedAt_ = 0;
    if (reader->open_.empty())
        return;
    const Kind kind = reader->open_.back().kind;
    reader->open_.pop_back();
    if (kind == Kind::Block || kind == Kind::Preformatted || kind == Kind::Row)
        reader->flow_.AddBlockBoundary();
}

void HtmlReader::onCharacters(void* context, const unsigned char* characters, int length)
{
    auto* reader = static_cast<HtmlReader*>(context);
    const Element* element = reader->open_.empty() ? nullptr : &reader->open_.back();
    if (element && element->hidden)
        return;
    std::string_view text(reinterpret_cast<const char*>(characters), std::size_t(length));
    if (std::exchange(reader->preformattedOpenedAt_, 0) == reader->open_.size()) {
        if (text.starts_with("\r\n"))
            text.remove_prefix(2);
        else if (text.starts_with('\n') || text.starts_with('\r'))
            text.remove_prefix(1);
    }
    reader->flow_.AddText(
        text, element ? element->color : std::nullopt, element ? element->whiteSpace : WhiteSpace::Collapse);
}

void HtmlReader::onIgnored(void*, const unsigned char*, int) { }

void HtmlReader::onError(void* context, const char*, ...)
{
    // Errors are what malformed HTML normally brings; each may have cost a search of the
    // parser's open elements.
    auto* reader = static_cast<HtmlReader*>(context);
    reader->workLeft_ -= 1 + reader->parser_->nameNr;
    if (reader->workLeft_ < 0 && !reader->unreadable_) {
        reader->unreadable_ = true;
        xmlStopParser(reader->parser_);
    }
}
