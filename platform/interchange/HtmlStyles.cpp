#include "interchange/HtmlStyles.h"

#include "interchange/CssColor.h"
#include "interchange/HtmlAscii.h"

#include <algorithm>

namespace {

using HtmlAscii::IsWhiteSpace;
using HtmlAscii::Lowered;
using HtmlAscii::Trimmed;

// Longer than any value of color, white-space or display that means something: longer
// ones are not read.
constexpr std::size_t LongestValue = 256;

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

// The first characters of a legacy colour value that count.
constexpr std::size_t LegacyColorLength = 128;

bool isSystemColorName(std::string_view name)
{
    return CssColor::Parse(name) == clWindowText;
}

int hexValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
}

// The value's characters as HTML's legacy colours count them: every character that is
// not ASCII is one '0', or two beyond the Basic Multilingual Plane; at most
// LegacyColorLength of them.
std::string legacyDigitsOf(std::string_view utf8)
{
    std::string digits;
    for (std::size_t at = 0; at < utf8.size() && digits.size() < LegacyColorLength;) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            digits += char(lead);
            ++at;
            continue;
        }
        digits += lead >= 0xF0 ? "00" : "0";
        for (++at; at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80;)
            ++at;
    }
    digits.resize(std::min(digits.size(), LegacyColorLength));
    return digits;
}

// HTML's rules for parsing a legacy colour value, from its step that replaces what is
// not a hex digit: value is in lower case.
std::optional<TColor> legacyHexColor(std::string_view value)
{
    std::string digits = legacyDigitsOf(value);
    if (digits.starts_with('#'))
        digits.erase(0, 1);
    for (char& c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            c = '0';
    while (digits.empty() || digits.size() % 3 != 0)
        digits += '0';
    std::size_t length = digits.size() / 3;
    std::string_view parts[3];
    for (std::size_t i = 0; i < 3; ++i)
        parts[i] = std::string_view(digits).substr(i * length, length);
    if (length > 8) {
        for (std::string_view& part : parts)
            part.remove_prefix(length - 8);
        length = 8;
    }
    while (length > 2 && parts[0].front() == '0' && parts[1].front() == '0' && parts[2].front() == '0') {
        for (std::string_view& part : parts)
            part.remove_prefix(1);
        --length;
    }
    auto channel = [](std::string_view part) {
        return part.size() == 1 ? hexValue(part[0]) : hexValue(part[0]) * 16 + hexValue(part[1]);
    };
    return RgbToColor(channel(parts[0]), channel(parts[1]), channel(parts[2]));
}

// A declaration's text with its comments left out, in lower case; only its first
// LongestValue bytes and a few more are kept, which tells that it is longer.
class Declaration
{
public:
    void Add(char c)
    {
        if (text_.size() <= 2 * LongestValue)
            text_ += Lowered(c);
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
        uncached_ = Parse(value);
        return uncached_;
    }
    return cache_.emplace(std::string(value), Parse(value)).first->second;
}

// Declarations end at a semicolon outside brackets and quotes; comments are left out.
// Later declarations of a property win over earlier ones, unless they do not read.
ElementStyle HtmlStyles::Parse(std::string_view value)
{
    ElementStyle style;
    Importance importance;
    Declaration declaration;
    auto finish = [&] {
        const std::string& text = declaration.Text();
        const std::size_t colon = text.find(':');
        if (!declaration.TooLong() && colon != std::string::npos)
            apply(Trimmed(std::string_view(text).substr(0, colon)), std::string_view(text).substr(colon + 1),
                style, importance);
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

// A later declaration wins over an earlier one, unless only the earlier is !important.
void HtmlStyles::apply(
    std::string_view property, std::string_view value, ElementStyle& style, Importance& importance)
{
    value = Trimmed(value);
    bool important = false;
    if (const std::size_t bang = value.rfind('!');
        bang != std::string_view::npos && Trimmed(value.substr(bang + 1)) == "important") {
        value = Trimmed(value.substr(0, bang));
        important = true;
    }
    if (property == "color") {
        if (style.color && style.color->important && !important)
            return;
        // A colour that does not read (a typing error) leaves the one before.
        if (value == "inherit" || value == "currentcolor" || value == "unset")
            style.color = ColorDeclaration { std::nullopt, important };
        else if (const std::optional<TColor> color = CssColor::Parse(value))
            style.color = ColorDeclaration { color, important };
    } else if (property == "white-space") {
        if (importance.whiteSpace && !important)
            return;
        if (const std::optional<WhiteSpace> whiteSpace = whiteSpaceOf(value)) {
            style.whiteSpace = whiteSpace;
            importance.whiteSpace = important;
        }
    } else if (property == "display") {
        if (importance.display && !important)
            return;
        if (const std::optional<HtmlDisplay> display = displayOf(value)) {
            style.display = display;
            importance.display = important;
        }
    }
}

std::optional<TColor> HtmlStyles::OfColorAttribute(std::string_view value)
{
    // Four bytes at most for each character that counts.
    std::string lowered(Trimmed(value).substr(0, 4 * LegacyColorLength));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lowered);
    if (lowered.empty() || lowered == "transparent")
        return std::nullopt;
    // A name of CSS's colours (not a system colour), and #rgb, read as CSS reads them.
    const bool shortHex = lowered.size() == 4 && lowered.front() == '#';
    const bool name
        = std::all_of(lowered.begin(), lowered.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (const std::optional<TColor> color = CssColor::Parse(lowered);
        color && (shortHex || (name && !isSystemColorName(lowered))))
        return color;
    return legacyHexColor(lowered);
}
