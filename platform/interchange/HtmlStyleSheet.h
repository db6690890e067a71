#pragma once

#include "interchange/HtmlStyles.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The text colours that the style sheets of pasted HTML (its <style> elements) give its
// elements, as CSS's cascade gives them: Word writes the colours of headings, links and
// its paragraph classes there (h1 {color:#2F5496}, a:link {color:#0563C1}). Only simple
// selectors count: a type, a class, a type with a class, each of them with :link, and
// lists of them; other selectors match nothing, other at-rules and properties are
// skipped, and nothing a sheet names (@import) is fetched. Selectors match as in a page
// without a document type (quirks mode): classes in any letter case.
//
// Bounded whatever the sheet: it is read once, in time that grows with its length; no
// more than MaxSelectors different selectors are kept, and since the rules of one
// selector are merged as they come, an element looks up a bounded number of them.
class HtmlStyleSheet
{
public:
    // The rules of one <style> element's text, after those added before.
    void Add(std::string_view css);
    // The colour declaration that wins among the rules matching an element, with its
    // !important, or nothing when none gives a colour.
    std::optional<ColorDeclaration> ColorOf(std::string_view type, std::string_view classes, bool link) const;

    static constexpr std::size_t MaxSelectors = 4096;
    // An element's first classes, up to this many, are looked up.
    static constexpr std::size_t MaxClassesPerElement = 8;

private:
    // The last declarations of a selector, normal and !important, and when each came.
    struct Winner
    {
        std::optional<ColorDeclaration> normal;
        std::optional<ColorDeclaration> important;
        std::size_t normalOrder = 0;
        std::size_t importantOrder = 0;
        int specificity = 0;
    };
    // What an element matches of a selector list: the best so far.
    struct Match
    {
        const ColorDeclaration* declaration = nullptr;
        int specificity = -1;
        std::size_t order = 0;
    };

    void addRule(std::string_view selectors, std::string_view declarations);
    void addSelector(std::string_view selector, const ColorDeclaration& color);
    void lookUp(const std::string& key, Match& normal, Match& important) const;

    std::unordered_map<std::string, Winner> selectors_;
    std::size_t rules_ = 0;
};
