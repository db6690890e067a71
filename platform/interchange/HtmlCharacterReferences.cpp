/*
 * Decodes one character reference at a time, appending its characters to out as UTF-8 and
 * returning the bytes it used. Decode sends it by its second byte to the numeric or the named
 * reader; the numeric one corrects the value as browsers do, the named one looks the name up in a
 * sorted list. A return of 0 leaves out untouched, so the caller can keep the '&' as text.
 */
#include "interchange/HtmlCharacterReferences.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr char32_t Replacement = 0xFFFD;

// What 128 to 159 mean in Windows-1252; 0 where it leaves a code unassigned.
constexpr std::array<char32_t, 32> Windows1252 = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

bool isAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int digitValue(char c, bool hexadecimal)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Surrogates and values past 0x10FFFF are no characters that UTF-8 can hold, so they are replaced,
// as is 0. For example 150 is 0x96, entry 22 of the table, which gives 0x2013, an en dash; 0x81
// has a 0 there and stays as it is.
char32_t browserValueOf(char32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return Replacement;
    if (code >= 0x80 && code <= 0x9F && Windows1252[code - 0x80])
        return Windows1252[code - 0x80];
    return code;
}

} // namespace

std::size_t HtmlCharacterReferences::Decode(std::string_view text, bool inAttribute, std::string& out)
{
    if (text.size() < 2)
        return 0;
    if (text[1] == '#')
        return decodeNumeric(text, out);
    return decodeNamed(text, inAttribute, out);
}

std::size_t HtmlCharacterReferences::decodeNumeric(std::string_view text, std::string& out)
{
    std::size_t at = 2;
    const bool hexadecimal = at < text.size() && (text[at] == 'x' || text[at] == 'X');
    if (hexadecimal)
        ++at;
    const std::size_t digitsStart = at;
    // The value is multiplied only while it is at most 0x10FFFF, so it reaches 0x10FFFFF at the
    // most and cannot wrap round to a valid character, however many digits follow.
    char32_t code = 0;
    for (int digit; at < text.size() && (digit = digitValue(text[at], hexadecimal)) >= 0; ++at) {
        // Past the last character the value no longer matters: it stays too large.
        code = code > 0x10FFFF ? code : code * (hexadecimal ? 16 : 10) + char32_t(digit);
    }
    // "&#;" and "&#x;" have no digits and stay text.
    if (at == digitsStart)
        return 0;
    if (at < text.size() && text[at] == ';')
        ++at;
    AppendUtf8(browserValueOf(code), out);
    return at;
}

std::size_t HtmlCharacterReferences::decodeNamed(std::string_view text, bool inAttribute, std::string& out)
{
    // Counts the letters and digits after the '&'. Stopping one past LongestCharacterName bounds
    // the work on a long run.
    std::size_t length = 0;
    while (
        1 + length < text.size() && length <= LongestCharacterName && isAsciiAlphanumeric(text[1 + length]))
        ++length;
    if (length == 0)
        return 0;
    if (1 + length < text.size() && text[1 + length] == ';') {
        if (const HtmlCharacterName* name = find(text.substr(1, length))) {
            append(*name, out);
            // The 2 are the '&' and the semicolon: "&amp;" has a length of 3 and takes 5 bytes.
            return length + 2;
        }
    }
    // The longest name that reads without its semicolon, as "&copy2024" or "&nbsp ".
    for (std::size_t prefix = std::min(length, LongestNameWithoutSemicolon); prefix >= 2; --prefix) {
        // Prefixes are tried from the longest down: "&copy2024" starts at a length of 8 at most
        // and matches at 4, so 5 bytes are taken and "2024" stays text.
        const HtmlCharacterName* name = find(text.substr(1, prefix));
        if (!name || !name->readsWithoutSemicolon)
            continue;
        const char next = 1 + prefix < text.size() ? text[1 + prefix] : '\0';
        // In a link's query, "&copy=2" stays as it is. There is no need to try a shorter name,
        // since a letter or digit of the same run would follow it.
        if (inAttribute && (isAsciiAlphanumeric(next) || next == '='))
            return 0;
        append(*name, out);
        return prefix + 1;
    }
    return 0;
}

const HtmlCharacterName* HtmlCharacterReferences::find(std::string_view name)
{
    const std::span<const HtmlCharacterName> names = HtmlCharacterNames();
    // The search needs the list sorted by name in byte order. Case counts, so names that differ
    // only in case are separate entries.
    const auto found = std::lower_bound(names.begin(), names.end(), name,
        [](const HtmlCharacterName& entry, std::string_view key) { return entry.name < key; });
    return found != names.end() && found->name == name ? &*found : nullptr;
}

void HtmlCharacterReferences::append(const HtmlCharacterName& name, std::string& out)
{
    // Some names stand for two characters; second is 0 for the others.
    AppendUtf8(name.first, out);
    if (name.second)
        AppendUtf8(name.second, out);
}

// code must be a character's value, as browserValueOf makes sure for numeric references. The first
// byte carries the length and the top bits, each later one six more: 0x4E2D gives E4 B8 AD.
void HtmlCharacterReferences::AppendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}
