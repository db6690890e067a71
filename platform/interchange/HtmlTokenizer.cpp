/*
 * Splits HTML into tags, text and document types and hands them to a sink as they are read. run()
 * alternates between the text up to the next '<' and tagOpen(), which chooses a reader by the
 * character after it. The readers share at_, which only moves forward: one starts where the last
 * stopped. Names and values are views of the HTML itself where its bytes will do, otherwise of
 * strings in rewritten_, which last until the next tag. Broken markup raises no error: it becomes
 * text, is skipped, or ends the reading.
 */
#include "interchange/HtmlTokenizer.h"

#include "interchange/HtmlCharacterReferences.h"

#include <algorithm>
#include <array>

namespace {

using namespace std::string_view_literals;

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Elements whose contents are not HTML: skipped up to their end tag.
constexpr std::array RawTextElements
    = { "iframe"sv, "noembed"sv, "noframes"sv, "noscript"sv, "script"sv, "style"sv, "xmp"sv };
// Elements whose contents are text with references but no tags.
constexpr std::array ReplaceableTextElements = { "textarea"sv, "title"sv };

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only text is lowered here, so the second argument has to be in lower case already.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    return text.size() == lowerCase.size()
        && std::equal(
            text.begin(), text.end(), lowerCase.begin(), [](char a, char b) { return lowered(a) == b; });
}

template <std::size_t N> bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// The tokenizer lives for this one call. What the sink receives may point into its buffers, so a
// sink that needs a name, value or text later has to copy it.
void HtmlTokenizer::Tokenize(std::string_view html, Sink& sink)
{
    HtmlTokenizer tokenizer(html, sink);
    tokenizer.run();
}

HtmlTokenizer::HtmlTokenizer(std::string_view html, Sink& sink)
    : html_(html)
    , sink_(sink)
{
}

void HtmlTokenizer::run()
{
    while (at_ < html_.size()) {
        // Without another '<', find() gives npos and the text runs to the end. tagOpen() takes at
        // least the '<' itself, so the loop cannot stand still.
        text(std::min(html_.find('<', at_), html_.size()));
        if (at_ < html_.size())
            tagOpen();
    }
}

// Hands on the text up to end with its references decoded and its NUL characters left
// out, as a browser's tree drops them, or replaced.
void HtmlTokenizer::text(std::size_t end, Nul nul)
{
    while (at_ < end) {
        std::size_t stop = at_;
        while (stop < end && html_[stop] != '&' && html_[stop] != '\0')
            ++stop;
        if (stop > at_)
            sink_.OnText(html_.substr(at_, stop - at_));
        at_ = stop;
        if (at_ == end)
            break;
        if (html_[at_] == '\0') {
            if (nul == Nul::Replaced)
                sink_.OnText(ReplacementCharacter);
            ++at_;
            continue;
        }
        // decoded_ is used again for the next reference, so the sink's view of it is short-lived.
        // One run of text can reach the sink in several pieces: "a&amp;b" comes as "a", "&" and
        // "b". Where nothing is decoded, the '&' is passed on as text.
        decoded_.clear();
        const std::size_t taken
            = HtmlCharacterReferences::Decode(html_.substr(at_, end - at_), false, decoded_);
        sink_.OnText(taken ? std::string_view(decoded_) : "&"sv);
        at_ += taken ? taken : 1;
    }
}

void HtmlTokenizer::tagOpen()
{
    // A '<' at the very end gets '\0' here and falls through to the last branch, which makes it
    // text. So does "<3": the "<" is handed on alone and run() reads the "3" as text after it.
    const char next = at_ + 1 < html_.size() ? html_[at_ + 1] : '\0';
    if (isAsciiLetter(next))
        startTag();
    else if (next == '/')
        endTagOpen();
    else if (next == '!')
        markupDeclaration();
    else if (next == '?') {
        at_ += 1;
        skipPast(">");
    } else {
        sink_.OnText("<");
        ++at_;
    }
}

void HtmlTokenizer::endTagOpen()
{
    rewritten_.clear();
    tag_.attributes.clear();
    at_ += 2;
    if (at_ == html_.size()) {
        sink_.OnText("</");
        return;
    }
    if (html_[at_] == '>') {
        ++at_;
        return;
    }
    if (!isAsciiLetter(html_[at_])) {
        // "</ b>", "</3>": a comment.
        skipPast(">");
        return;
    }
    std::size_t end = at_;
    while (end < html_.size() && !isWhiteSpace(html_[end]) && html_[end] != '/' && html_[end] != '>')
        ++end;
    const std::string_view name = nameEndingAt(end, rewritten_.emplace_back());
    // An end tag's attributes are read but not handed on. Reading them finds the right '>', as one
    // inside a quoted value does not end the tag.
    if (readAttributes())
        sink_.OnEndTag(name);
}

void HtmlTokenizer::markupDeclaration()
{
    const std::string_view rest = html_.substr(at_ + 2);
    // The subtraction of 7 below cannot go under zero: once the first seven characters are
    // "doctype", both the first '>' and the end of rest lie at 7 or later.
    if (!rest.starts_with("--")) {
        // A document type, a CDATA section or Word's <![if ...]>: nothing shown. A
        // document type ends at its first '>', even inside its quotes.
        if (equalsIgnoringCase(rest.substr(0, 7), "doctype"))
            documentType(rest.substr(7, std::min(rest.find('>'), rest.size()) - 7));
        at_ += 2;
        skipPast(">");
        return;
    }
    at_ += 4;
    // "<!-->" and "<!--->" end where they stand.
    if (html_.substr(at_).starts_with(">") || html_.substr(at_).starts_with("->")) {
        at_ = html_.find('>', at_) + 1;
        return;
    }
    // The search moves on by one character, not two, so that dashes may overlap: in "--->" the
    // first pair is followed by "->", and the pair one further by the '>' that ends the comment.
    for (std::size_t dashes = html_.find("--", at_); dashes != std::string_view::npos;
         dashes = html_.find("--", dashes + 1)) {
        const std::string_view after = html_.substr(dashes + 2);
        if (after.starts_with(">") || after.starts_with("!>")) {
            at_ = dashes + (after.starts_with(">") ? 3 : 4);
            return;
        }
    }
    // A comment that is not closed takes the rest of the HTML with it.
    at_ = html_.size();
}

// The name and identifiers of a document type, after "<!DOCTYPE" and before its '>'.
void HtmlTokenizer::documentType(std::string_view declaration)
{
    DocumentType type;
    std::size_t at = 0;
    auto skipWhiteSpace = [&] {
        while (at < declaration.size() && isWhiteSpace(declaration[at]))
            ++at;
    };
    // A quoted identifier, or nothing (and quirks) if it is not there or not closed.
    auto quoted = [&]() -> std::optional<std::string_view> {
        skipWhiteSpace();
        if (at == declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
            return std::nullopt;
        // The closing quote has to be the same character as the opening one, so the other kind may
        // stand inside the identifier.
        const std::size_t end = declaration.find(declaration[at], at + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view identifier = declaration.substr(at + 1, end - at - 1);
        at = end + 1;
        return identifier;
    };
    skipWhiteSpace();
    const std::size_t nameStart = at;
    while (at < declaration.size() && !isWhiteSpace(declaration[at]))
        ++at;
    type.name = declaration.substr(nameStart, at - nameStart);
    type.forcesQuirks = type.name.empty();
    skipWhiteSpace();
    // For "<!DOCTYPE html>" nothing is left after the name: the keyword is empty, no branch is
    // taken and quirks are not forced. Anything left that is neither "public" nor "system" forces
    // them.
    const std::string_view keyword = declaration.substr(at, 6);
    if (equalsIgnoringCase(keyword, "public")) {
        at += 6;
        type.publicId = quoted();
        type.forcesQuirks = type.forcesQuirks || !type.publicId;
        // The second call goes on where the first stopped, and is made only if the public
        // identifier was read. A missing system identifier is recorded here but does not force
        // quirks, unlike after "system".
        type.hasSystemId = type.publicId && quoted();
    } else if (equalsIgnoringCase(keyword, "system")) {
        at += 6;
        type.hasSystemId = bool(quoted());
        type.forcesQuirks = type.forcesQuirks || !type.hasSystemId;
    } else if (at < declaration.size()) {
        type.forcesQuirks = true;
    }
    sink_.OnDocumentType(type);
}

void HtmlTokenizer::startTag()
{
    // The last tag's rewritten strings go here, and its attributes with them, since they may point
    // at those strings. While a tag is read, views of earlier strings are held as more are added,
    // so adding one must not move the others.
    rewritten_.clear();
    tag_.attributes.clear();
    tag_.selfClosing = false;
    std::size_t end = ++at_;
    while (end < html_.size() && !isWhiteSpace(html_[end]) && html_[end] != '/' && html_[end] != '>')
        ++end;
    tag_.name = nameEndingAt(end, rewritten_.emplace_back());
    // A tag that the HTML's end cuts short is not one.
    if (!readAttributes())
        return;
    // The sink gets the tag before afterStartTag() asks it about foreign content, so its answer
    // can take this tag into account.
    sink_.OnStartTag(tag_);
    afterStartTag(tag_.name);
}

// Decides how the contents of the element just opened are read. Inside SVG or MathML these names
// have no special meaning, so their contents are read as ordinary markup. For textarea and title,
// text() is given the end tag's position and does not look for '<', so "a<b>c" stays text.
void HtmlTokenizer::afterStartTag(std::string_view name)
{
    if (sink_.InForeignContent())
        return;
    if (name == "plaintext")
        plainText();
    else if (isOneOf(name, RawTextElements)) {
        // at_ is left on the "</", so run() reads the end tag like any other. Without an end tag
        // the raw text reaches to the end of the HTML.
        const std::size_t end = endOfRawText(name);
        sink_.OnRawText(html_.substr(at_, end - at_));
        at_ = end;
    } else if (isOneOf(name, ReplaceableTextElements))
        text(endOfRawText(name), Nul::Replaced);
}

// The rest is text as written, but for its NUL characters.
void HtmlTokenizer::plainText()
{
    while (at_ < html_.size()) {
        const std::size_t nul = std::min(html_.find('\0', at_), html_.size());
        if (nul > at_)
            sink_.OnText(html_.substr(at_, nul - at_));
        if (nul < html_.size())
            sink_.OnText(ReplacementCharacter);
        at_ = std::min(nul + 1, html_.size());
    }
}

// At the end, at_ is past the tag's '>'; false if the HTML ends first.
bool HtmlTokenizer::readAttributes()
{
    while (true) {
        while (at_ < html_.size() && isWhiteSpace(html_[at_]))
            ++at_;
        if (at_ == html_.size())
            return false;
        if (html_[at_] == '>') {
            ++at_;
            return true;
        }
        if (html_[at_] == '/') {
            ++at_;
            // Set anew at each slash, so the last one decides: "<br/>" is self-closing, "<br/ >"
            // is not.
            tag_.selfClosing = at_ < html_.size() && html_[at_] == '>';
            continue;
        }
        // The first character belongs to the name whatever it is, even '='. This also makes sure
        // that each round takes at least one character.
        std::size_t end = at_ + 1;
        while (end < html_.size() && !isWhiteSpace(html_[end]) && html_[end] != '/' && html_[end] != '>'
            && html_[end] != '=')
            ++end;
        // Only the attributes the sink reads are kept: a tag may have a hundred thousand.
        Attribute attribute { nameEndingAt(end, attributeName_), {} };
        const bool kept = sink_.KeepsAttribute(attribute.name);
        // attributeName_ is overwritten by the next name that has to be rewritten, so a kept name
        // that lies there moves to a string of its own. A name that points into the HTML needs no
        // copy.
        if (kept && attribute.name.data() == attributeName_.data())
            attribute.name = rewritten_.emplace_back(attributeName_);
        while (at_ < html_.size() && isWhiteSpace(html_[at_]))
            ++at_;
        if (at_ < html_.size() && html_[at_] == '=') {
            ++at_;
            // The value of an attribute that is not kept is still read, to move at_ past it, but
            // not decoded.
            attribute.value = attributeValue(kept);
        }
        if (kept)
            tag_.attributes.push_back(attribute);
    }
}

// The value, decoded if decode says so; at_ moves past it.
std::string_view HtmlTokenizer::attributeValue(bool decode)
{
    while (at_ < html_.size() && isWhiteSpace(html_[at_]))
        ++at_;
    if (at_ == html_.size())
        return {};
    std::size_t start = at_;
    std::size_t end = 0;
    if (const char quote = html_[at_]; quote == '"' || quote == '\'') {
        start = at_ + 1;
        // Without a closing quote the value takes the rest of the HTML. readAttributes() then
        // finds no '>' and the whole tag is dropped.
        end = std::min(html_.find(quote, start), html_.size());
        at_ = std::min(end + 1, html_.size());
    } else {
        end = at_;
        // A slash does not end an unquoted value: "<a href=/b/>" has the value "/b/" and is not
        // self-closing.
        while (end < html_.size() && !isWhiteSpace(html_[end]) && html_[end] != '>')
            ++end;
        at_ = end;
    }
    const std::string_view value = html_.substr(start, end - start);
    return decode ? rewrittenValue(value) : value;
}

// The value with its references decoded and NUL characters replaced, copied only if
// either occurs.
std::string_view HtmlTokenizer::rewrittenValue(std::string_view value)
{
    // The sv suffix keeps the NUL in the set of characters: as a plain C string it would end
    // before it, and only '&' would be found.
    if (value.find_first_of("&\0"sv) == std::string_view::npos)
        return value;
    std::string& out = rewritten_.emplace_back();
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] == '\0') {
            out += ReplacementCharacter;
            ++i;
        } else if (value[i] == '&') {
            const std::size_t taken = HtmlCharacterReferences::Decode(value.substr(i), true, out);
            if (!taken)
                out += '&';
            i += taken ? taken : 1;
        } else {
            out += value[i++];
        }
    }
    return out;
}

// The name from at_ to end, in lower case, rewritten into storage if it has to be; at_
// moves to end.
std::string_view HtmlTokenizer::nameEndingAt(std::size_t end, std::string& storage)
{
    const std::string_view name = html_.substr(at_, end - at_);
    at_ = end;
    // A name such as "div" is returned as a view of the HTML; "DIV" becomes "div" in storage, and
    // the view then holds only as long as storage is left unchanged.
    if (std::none_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '\0'; }))
        return name;
    std::string& out = storage;
    out.clear();
    for (const char c : name) {
        if (c == '\0')
            out += ReplacementCharacter;
        else
            out += lowered(c);
    }
    return out;
}

std::size_t HtmlTokenizer::endOfRawText(std::string_view name) const
{
    // The name has to end where it is found: "</scripts>" does not close a script, "</SCRIPT >"
    // does. An end tag cut off right after its name counts as well, so its characters do not end
    // up in the element's text.
    for (std::size_t open = html_.find("</", at_); open != std::string_view::npos;
         open = html_.find("</", open + 2)) {
        const std::size_t after = open + 2 + name.size();
        if (after <= html_.size() && equalsIgnoringCase(html_.substr(open + 2, name.size()), name)
            && (after == html_.size() || isWhiteSpace(html_[after]) || html_[after] == '/'
                || html_[after] == '>'))
            return open;
    }
    return html_.size();
}

void HtmlTokenizer::skipPast(std::string_view terminator)
{
    // If the terminator does not come, everything left is skipped.
    const std::size_t found = html_.find(terminator, at_);
    at_ = found == std::string_view::npos ? html_.size() : found + terminator.size();
}
