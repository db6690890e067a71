#pragma once

#include "color/Color.h"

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

// How an element of pasted HTML is laid out (CSS display), where its style says.
enum class HtmlDisplay {
    // Not shown, nor anything in it.
    None,
    // On lines of its own: block, list-item, flex, grid, table.
    Block,
    // Within the line: inline, inline-block and the like.
    Inline,
};

// A declaration of the text colour: a colour, or none for the parent's (inherit,
// currentcolor), and whether it is !important, which wins over later ones.
struct ColorDeclaration
{
    std::optional<TColor> color;
    bool important = false;

    friend bool operator==(const ColorDeclaration&, const ColorDeclaration&) = default;
};

// What the box takes from an element's presentation in pasted HTML: its text colour, its
// handling of white space and whether it is shown, from its style attribute, a font
// element's colour and a link's colour, read as a browser reads them.
struct ElementStyle
{
    std::optional<ColorDeclaration> color;
    std::optional<WhiteSpace> whiteSpace;
    std::optional<HtmlDisplay> display;

    friend bool operator==(const ElementStyle&, const ElementStyle&) = default;
};

class HtmlStyles
{
public:
    // The style attribute's colour, white space and display; what it leaves out is
    // inherited. Read in one pass, however long: only the declarations the box uses are
    // parsed, and a value longer than any of theirs is not.
    const ElementStyle& OfStyleAttribute(std::string_view value);
    // Declarations as a style attribute or a style sheet's rule holds them, read afresh.
    static ElementStyle Parse(std::string_view declarations);
    // A font element's color attribute, or a body's text, by HTML's rules for legacy
    // colour values: a name, or hex digits with or without '#', whatever else the value
    // holds ("ff0000" is red, "chucknorris" dark red).
    static std::optional<TColor> OfColorAttribute(std::string_view value);

private:
    // Which of an element's declarations were !important.
    struct Importance
    {
        bool whiteSpace = false;
        bool display = false;
    };
    static void apply(
        std::string_view property, std::string_view value, ElementStyle& style, Importance& importance);

    // Pages repeat a few styles on thousands of elements: each is parsed once, up to
    // this many different ones; beyond, they are parsed each time.
    static constexpr std::size_t CacheLimit = 4096;
    // A style that long is not repeated: it is parsed, not copied into the cache.
    static constexpr std::size_t LongestCached = 4096;
    // Looked up by the attribute's bytes as the parser hands them over, without a copy.
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, ElementStyle, TextHash, std::equal_to<>> cache_;
    ElementStyle uncached_;
};
