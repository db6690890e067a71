#include "richedit/HtmlStyles.h"

#include "richedit/CssColor.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace {

// Longer than any value of color, white-space or display that means something: longer
// ones are not read.
constexpr std::size_t LongestValue = 256;

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<WhiteSpace> whiteSpaceOf(std::string_view value)
{
    if (value == "normal" || value == "nowrap")
        return WhiteSpace::Collapse;
    if (value == "pre-line")
        return WhiteSpace::KeepLineBreaks;
    if (value == "pre" || value == "pre-wrap" || value == "break-spaces")
        return WhiteSpace::Keep;
    return std::nullopt;
}

std::optional<HtmlDisplay> displayOf(std::string_view value)
{
    if (value == "none")
        return HtmlDisplay::None;
    if (value == "block" || value == "list-item" || value == "flex" || value == "grid" || value == "table"
        || value == "flow-root")
        return HtmlDisplay::Block;
    if (value == "inline" || value == "inline-block" || value == "inline-flex" || value == "inline-grid"
        || value == "inline-table" || value == "contents")
        return HtmlDisplay::Inline;
    return std::nullopt;
}

// A declaration's text with its comments left out, in lower case; only its first
// LongestValue bytes and a few more are kept, which tells that it is longer.
class Declaration
{
public:
    void Add(char c)
    {
        if (text_.size() <= 2 * LongestValue)
            text_ += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    void Clear() { text_.clear(); }
    bool TooLong() const { return text_.size() > 2 * LongestValue; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

} // namespace

const ElementStyle& HtmlStyles::OfStyleAttribute(std::string_view value)
{
    if (const auto found = cache_.find(value); found != cache_.end())
        return found->second;
    if (cache_.size() >= CacheLimit || value.size() > LongestCached) {
        uncached_ = parse(value);
        return uncached_;
    }
    return cache_.emplace(std::string(value), parse(value)).first->second;
}

// Declarations end at a semicolon outside brackets and quotes; comments are left out.
// Later declarations of a property win over earlier ones, unless they do not read.
ElementStyle HtmlStyles::parse(std::string_view value)
{
    ElementStyle style;
    Declaration declaration;
    auto finish = [&] {
        const std::string& text = declaration.Text();
        const std::size_t colon = text.find(':');
        if (!declaration.TooLong() && colon != std::string::npos)
            apply(trimmed(std::string_view(text).substr(0, colon)), std::string_view(text).substr(colon + 1),
                style);
        declaration.Clear();
    };
    int depth = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (c == '/' && at + 1 < value.size() && value[at + 1] == '*') {
            const std::size_t end = value.find("*/", at + 2);
            at = end == std::string_view::npos ? value.size() : end + 1;
            declaration.Add(' ');
        } else if (c == '"' || c == '\'') {
            const std::size_t end = std::min(value.find(c, at + 1), value.size());
            for (; at < end; ++at)
                declaration.Add(value[at]);
            declaration.Add(c);
        } else if (c == ';' && depth == 0) {
            finish();
        } else {
            depth += c == '(' ? 1 : c == ')' && depth > 0 ? -1 : 0;
            declaration.Add(c);
        }
    }
    finish();
    return style;
}

void HtmlStyles::apply(std::string_view property, std::string_view value, ElementStyle& style)
{
    value = trimmed(value);
    if (const std::size_t important = value.rfind('!');
        important != std::string_view::npos && trimmed(value.substr(important + 1)) == "important")
        value = trimmed(value.substr(0, important));
    if (property == "color") {
        // A colour that does not read (inherit, a typing error) leaves the inherited one.
        if (const std::optional<TColor> color = CssColor::Parse(value))
            style.color = color;
    } else if (property == "white-space") {
        if (const std::optional<WhiteSpace> whiteSpace = whiteSpaceOf(value))
            style.whiteSpace = whiteSpace;
    } else if (property == "display") {
        if (const std::optional<HtmlDisplay> display = displayOf(value))
            style.display = display;
    }
}

std::optional<TColor> HtmlStyles::OfColorAttribute(std::string_view value)
{
    // Old HTML's colour attributes: a name or a #hex, in any case.
    std::string lowered(trimmed(value).substr(0, LongestValue));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return CssColor::Parse(lowered);
}

TColor HtmlStyles::LinkColor()
{
    return QColorToColor(QGuiApplication::palette().color(QPalette::Link));
}
