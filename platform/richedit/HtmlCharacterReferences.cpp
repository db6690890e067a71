#include "richedit/HtmlCharacterReferences.h"

#include <array>
#include <libxml/HTMLparser.h>
#include <string>
#include <unordered_map>

namespace {

constexpr char32_t Replacement = 0xFFFD;
// The longest name of HTML 4's table is 8 letters ("thetasym").
constexpr std::size_t LongestName = 8;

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

char32_t browserValueOf(char32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return Replacement;
    if (code >= 0x80 && code <= 0x9F && Windows1252[code - 0x80])
        return Windows1252[code - 0x80];
    return code;
}

// The names HTML5 still reads without a semicolon: HTML 4's Latin-1 characters and a few
// written in capitals.
bool readsWithoutSemicolon(std::string_view name, char32_t value)
{
    return (value >= 0xA0 && value <= 0xFF) || name == "amp" || name == "lt" || name == "gt" || name == "quot"
        || name == "AMP" || name == "LT" || name == "GT" || name == "QUOT";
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
    char32_t code = 0;
    for (int digit; at < text.size() && (digit = digitValue(text[at], hexadecimal)) >= 0; ++at) {
        // Past the last character the value no longer matters: it stays too large.
        code = code > 0x10FFFF ? code : code * (hexadecimal ? 16 : 10) + char32_t(digit);
    }
    if (at == digitsStart)
        return 0;
    if (at < text.size() && text[at] == ';')
        ++at;
    AppendUtf8(browserValueOf(code), out);
    return at;
}

std::size_t HtmlCharacterReferences::decodeNamed(std::string_view text, bool inAttribute, std::string& out)
{
    std::size_t length = 0;
    while (1 + length < text.size() && length <= LongestName && isAsciiAlphanumeric(text[1 + length]))
        ++length;
    if (length == 0)
        return 0;
    if (1 + length < text.size() && text[1 + length] == ';') {
        if (const char32_t value = valueOfName(text.substr(1, length))) {
            AppendUtf8(value, out);
            return length + 2;
        }
    }
    // The longest name that reads without its semicolon, as "&copy2024" or "&nbsp ".
    for (std::size_t prefix = std::min(length, std::size_t(6)); prefix >= 2; --prefix) {
        const std::string_view name = text.substr(1, prefix);
        const char32_t value = valueOfName(name);
        if (!value || !readsWithoutSemicolon(name, value))
            continue;
        const char next = 1 + prefix < text.size() ? text[1 + prefix] : '\0';
        if (inAttribute && (isAsciiAlphanumeric(next) || next == '='))
            return 0;
        AppendUtf8(value, out);
        return prefix + 1;
    }
    return 0;
}

char32_t HtmlCharacterReferences::valueOfName(std::string_view name)
{
    static const std::unordered_map<std::string_view, char32_t> names = tableOfNames();
    const auto found = names.find(name);
    return found == names.end() ? 0 : found->second;
}

// libxml2 looks a name up by going through its table; a page of references would take
// that walk for each. Its table is read once into a hash table instead, by the values
// its characters have (all below U+2700).
std::unordered_map<std::string_view, char32_t> HtmlCharacterReferences::tableOfNames()
{
    std::unordered_map<std::string_view, char32_t> names;
    for (unsigned int value = 1; value < 0x2700; ++value) {
        if (const htmlEntityDesc* entity = htmlEntityValueLookup(value))
            names.emplace(entity->name, char32_t(entity->value));
    }
    // HTML5 adds these capitals to HTML 4's names.
    for (const std::string_view name : { "AMP", "COPY", "GT", "LT", "QUOT", "REG" }) {
        std::string lowered(name);
        for (char& c : lowered)
            c = char(c - 'A' + 'a');
        names.emplace(name, names.at(lowered));
    }
    return names;
}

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
