#pragma once

#include <string_view>

// The character classes of HTML and CSS that the readers of pasted HTML share: their white
// space is ASCII's (no-break and other Unicode spaces are text), and their names compare
// in ASCII lower case.
namespace HtmlAscii {

inline bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline char Lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace HtmlAscii
