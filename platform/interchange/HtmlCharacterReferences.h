#pragma once

#include "interchange/HtmlCharacterNames.h"

#include <cstddef>
#include <string>
#include <string_view>

// Character references in pasted HTML (&amp;, &#150;, &#x4e2d;, &check;), decoded as
// HTML5 says a browser decodes them: numeric ones from 128 to 159 are Windows-1252's
// characters, as old pages mean them, and impossible ones the replacement character;
// the names of HTML5's list (HtmlCharacterNames) with their semicolon, and the longest
// of its old ones that read without it, as pages written for old browsers leave them. A
// name the list lacks stays as text.
class HtmlCharacterReferences
{
public:
    // Decodes the reference that starts with the '&' at the front of text, appending its
    // characters (UTF-8) to out. Returns how many bytes it took, or 0 when none starts
    // there (then the '&' is text). In an attribute value, a name without its semicolon
    // followed by a letter, digit or '=' is text, as in a link's query.
    static std::size_t Decode(std::string_view text, bool inAttribute, std::string& out);

    static void AppendUtf8(char32_t code, std::string& out);

private:
    static std::size_t decodeNumeric(std::string_view text, std::string& out);
    static std::size_t decodeNamed(std::string_view text, bool inAttribute, std::string& out);
    static const HtmlCharacterName* find(std::string_view name);
    static void append(const HtmlCharacterName& name, std::string& out);
};
