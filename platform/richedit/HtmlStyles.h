#pragma once

#include "core/Colors.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// How an element of pasted HTML treats white space (CSS white-space).
enum class WhiteSpace {
    // Runs of spaces, tabs and line breaks become one space: normal, nowrap.
    Collapse,
    // Spaces collapse, line breaks stay: pre-line.
    KeepLineBreaks,
    // Every space and line break stays: pre, pre-wrap, break-spaces.
    Keep,
};

// What the box takes from an element's presentation in pasted HTML: its text colour and
// its handling of white space, from its style attribute, a font element's colour and a
// link's colour, read as Qt's own HTML import reads them.
struct ElementStyle
{
    std::optional<TColor> color;
    std::optional<WhiteSpace> whiteSpace;
};

class HtmlStyles
{
public:
    // The style attribute's colour and white space; what it leaves out is inherited.
    const ElementStyle& OfStyleAttribute(std::string_view value);
    // A font element's color attribute: a colour name or #hex.
    static std::optional<TColor> OfColorAttribute(std::string_view value);
    // The colour of a link, which the system's palette gives.
    static TColor LinkColor();

private:
    // Pages repeat a few styles on thousands of elements: each is parsed once, up to
    // this many different ones; beyond, they are parsed each time.
    static constexpr std::size_t CacheLimit = 4096;
    // Looked up by the attribute's bytes as the parser hands them over, without a copy.
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, ElementStyle, TextHash, std::equal_to<>> cache_;
    ElementStyle uncached_;
};
