/*
 * Turns sheet text into a hash map from selector to colour, so that finding an element's colour
 * takes a few exact lookups rather than a walk over the rules. Add cuts the text into rules by
 * scanning for braces, addRule parses the declarations and splits the selector list, and
 * addSelector writes each selector under one normalised key. ColorOf builds the same spellings
 * from an element's type, classes and link state, and lookUp keeps the best candidate. The two
 * sides share that spelling, so a change to the key format in one must be made in the other.
 */
#include "interchange/HtmlStyleSheet.h"

#include "interchange/HtmlAscii.h"

#include <algorithm>
#include <tuple>

namespace {

using HtmlAscii::IsWhiteSpace;
using HtmlAscii::Lowered;
using HtmlAscii::Trimmed;

std::string loweredCopy(std::string_view text)
{
    std::string copy(text);
    std::transform(copy.begin(), copy.end(), copy.begin(), Lowered);
    return copy;
}

// Bytes from 0x80 up count, so a UTF-8 name stays whole; the cast is needed because char may be
// signed. Capitals are absent because addSelector lowers the selector first.
bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || static_cast<unsigned char>(c) >= 0x80;
}

// Where the comment or string starting at at ends, or at itself if none starts there.
std::size_t pastCommentOrString(std::string_view css, std::size_t at)
{
    // An unclosed comment or string runs to the end of the sheet. The caller must pass an at below
    // css.size(), since css[at] is read.
    if (css.substr(at).starts_with("/*")) {
        const std::size_t end = css.find("*/", at + 2);
        return end == std::string_view::npos ? css.size() : end + 2;
    }
    if (css[at] == '"' || css[at] == '\'') {
        const std::size_t end = css.find(css[at], at + 1);
        return end == std::string_view::npos ? css.size() : end + 1;
    }
    return at;
}

// The first of stops at the block's own level from at on, past comments, strings and
// nested blocks; the end if none.
std::size_t findAtLevel(std::string_view css, std::size_t at, std::string_view stops)
{
    int depth = 0;
    while (at < css.size()) {
        if (const std::size_t past = pastCommentOrString(css, at); past != at) {
            at = past;
            continue;
        }
        const char c = css[at];
        // The stop is tested before depth changes, so a search for "}" ends at the brace closing
        // the current block: in "h1 {color:red}} p" the first closing brace only brings depth back
        // to 0, and the second is returned.
        if (depth == 0 && stops.find(c) != std::string_view::npos)
            return at;
        if (c == '{')
            ++depth;
        else if (c == '}' && depth > 0)
            --depth;
        ++at;
    }
    return css.size();
}

// Past white space, comments and the <!-- --> that pages wrap their sheets in.
std::size_t skipFiller(std::string_view css, std::size_t at)
{
    while (at < css.size()) {
        if (IsWhiteSpace(css[at]))
            ++at;
        else if (css.substr(at).starts_with("<!--"))
            at += 4;
        else if (css.substr(at).starts_with("-->"))
            at += 3;
        else if (const std::size_t past = pastCommentOrString(css, at); past != at && css[at] == '/')
            at = past;
        else
            break;
    }
    return at;
}

} // namespace

void HtmlStyleSheet::Add(std::string_view css)
{
    std::size_t at = skipFiller(css, 0);
    while (at < css.size()) {
        // An at-rule may end at a semicolon without a block, as @import does; other rules run to
        // their opening brace.
        const std::size_t stop = findAtLevel(css, at, css[at] == '@' ? ";{" : "{");
        if (stop < css.size() && css[stop] == '{') {
            const std::size_t close = findAtLevel(css, stop + 1, "}");
            // At-rules (@import, @media, @page, @font-face) give no colour here.
            if (css[at] != '@')
                addRule(css.substr(at, stop - at), css.substr(stop + 1, close - stop - 1));
            at = close + 1;
        } else {
            at = stop + 1;
        }
        // With no closing brace or stop found, at is one past the end here, and substr in
        // skipFiller would throw without the clamp.
        at = skipFiller(css, std::min(at, css.size()));
    }
}

void HtmlStyleSheet::addRule(std::string_view selectors, std::string_view declarations)
{
    const ElementStyle style = HtmlStyles::Parse(declarations);
    // Rules without a colour take no order number. All selectors of one list share the number of
    // their rule.
    if (!style.color)
        return;
    ++rules_;
    // The bound includes selectors.size(), so an empty last piece, as in "h1,", still reaches
    // addSelector, which drops it.
    for (std::size_t start = 0; start <= selectors.size();) {
        const std::size_t comma = std::min(selectors.find(',', start), selectors.size());
        addSelector(selectors.substr(start, comma - start), *style.color);
        start = comma + 1;
    }
}

// A selector of the forms read (type, .class, type.class, each with :link), in lower
// case, as the key the elements look it up by; others are left out.
void HtmlStyleSheet::addSelector(std::string_view selector, const ColorDeclaration& color)
{
    const std::string text = loweredCopy(Trimmed(selector));
    const std::string_view rest(text);
    std::size_t at = 0;
    auto name = [&] {
        const std::size_t start = at;
        while (at < rest.size() && isNameCharacter(rest[at]))
            ++at;
        return rest.substr(start, at - start);
    };
    // A leading * leaves the type empty, so "*.note" is stored as ".note" and "*:link" as ":link".
    const std::string_view type = rest.starts_with('*') ? (++at, std::string_view()) : name();
    std::string_view className;
    if (at < rest.size() && rest[at] == '.') {
        ++at;
        className = name();
        if (className.empty())
            return;
    }
    // Anything left over other than :link, such as a descendant or :hover, drops the selector.
    const bool link = rest.substr(at) == ":link";
    if (!link && at != rest.size())
        return;
    if (type.empty() && className.empty() && !link)
        return;
    const std::string key
        = std::string(type) + (className.empty() ? "" : "." + std::string(className)) + (link ? ":link" : "");
    // Once the map is full, selectors already in it still take later declarations.
    if (selectors_.size() >= MaxSelectors && !selectors_.contains(key))
        return;
    Winner& winner = selectors_[key];
    // A class and :link weigh 256 each and a type 1: "a.x:link" gives 513, "p.x" 257.
    winner.specificity = (className.empty() ? 0 : 256) + (link ? 256 : 0) + (type.empty() ? 0 : 1);
    // Kept apart, so a later normal declaration does not displace an important one.
    if (color.important) {
        winner.important = color;
        winner.importantOrder = rules_;
    } else {
        winner.normal = color;
        winner.normalOrder = rules_;
    }
}

// Keys are in lower case and only the classes are lowered here, so type must already be in lower
// case. A link with eight classes costs 3 + 8 * 4 = 35 lookups.
std::optional<ColorDeclaration> HtmlStyleSheet::ColorOf(
    std::string_view type, std::string_view classes, bool link) const
{
    if (selectors_.empty())
        return std::nullopt;
    Match normal, important;
    const std::string typeName(type);
    lookUp(typeName, normal, important);
    if (link) {
        lookUp(typeName + ":link", normal, important);
        lookUp(":link", normal, important);
    }
    std::size_t looked = 0;
    for (std::size_t at = 0; at < classes.size() && looked < MaxClassesPerElement; ++looked) {
        while (at < classes.size() && IsWhiteSpace(classes[at]))
            ++at;
        std::size_t end = at;
        while (end < classes.size() && !IsWhiteSpace(classes[end]))
            ++end;
        // Only white space was left.
        if (end == at)
            break;
        const std::string className = "." + loweredCopy(classes.substr(at, end - at));
        lookUp(className, normal, important);
        lookUp(typeName + className, normal, important);
        if (link) {
            lookUp(className + ":link", normal, important);
            lookUp(typeName + className + ":link", normal, important);
        }
        at = end;
    }
    // An important declaration wins whatever the specificity of the normal one.
    const Match& winner = important.declaration ? important : normal;
    if (!winner.declaration)
        return std::nullopt;
    return *winner.declaration;
}

// Later rules win among those of the same specificity, as the cascade orders them.
void HtmlStyleSheet::lookUp(const std::string& key, Match& normal, Match& important) const
{
    const auto found = selectors_.find(key);
    if (found == selectors_.end())
        return;
    const Winner& winner = found->second;
    auto offer = [&](const std::optional<ColorDeclaration>& declaration, std::size_t order, Match& best) {
        // Specificity is compared first, then order. The pointer kept in best refers into
        // selectors_, so the map must not change before ColorOf copies the winner out.
        if (declaration && std::tie(winner.specificity, order) > std::tie(best.specificity, best.order))
            best = { &*declaration, winner.specificity, order };
    };
    offer(winner.normal, winner.normalOrder, normal);
    offer(winner.important, winner.importantOrder, important);
}
