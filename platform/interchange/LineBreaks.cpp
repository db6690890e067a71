#include "interchange/LineBreaks.h"

#include <algorithm>
#include <array>

namespace {

// Whether a byte can start a line break, in UTF-8: CR, LF, VT, FF, and the first bytes
// of NEL and of U+2028 and U+2029.
constexpr std::array<bool, 256> StartsALineBreak = [] {
    std::array<bool, 256> starts {};
    for (const unsigned char c : { 0x0D, 0x0A, 0x0B, 0x0C, 0xC2, 0xE2 })
        starts[c] = true;
    return starts;
}();

std::size_t findLineBreakStart(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (StartsALineBreak[static_cast<unsigned char>(text[i])])
            return i;
    }
    return std::string_view::npos;
}

// The length of the line break at i, 0 for none; a CR LF is one line break of two.
std::size_t lineBreakLengthAt(std::string_view text, std::size_t i)
{
    const auto followedBy = [&](std::string_view bytes) {
        return text.substr(i + 1, bytes.size()) == bytes;
    };
    switch (text[i]) {
    case '\r':
        return followedBy("\n") ? 2 : 1;
    case '\n':
    case '\v':
    case '\f':
        return 1;
    case '\xC2': // NEL, U+0085
        return followedBy("\x85") ? 2 : 0;
    case '\xE2': // U+2028 and U+2029
        return followedBy("\x80\xA8") || followedBy("\x80\xA9") ? 3 : 0;
    default:
        return 0;
    }
}

// The first line break at or after from that is not already CR LF, or npos.
std::size_t firstToConvert(std::string_view text, std::size_t from)
{
    for (std::size_t i = findLineBreakStart(text, from); i != std::string_view::npos;
         i = findLineBreakStart(text, i + 1)) {
        const std::size_t length = lineBreakLengthAt(text, i);
        if (length == 2 && text[i] == '\r')
            ++i;
        else if (length > 0)
            return i;
    }
    return std::string_view::npos;
}

} // namespace

std::string WithCrLfLineBreaks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t copiedTo = 0;
    for (std::size_t i = firstToConvert(text, 0); i != std::string_view::npos;
         i = firstToConvert(text, copiedTo)) {
        result.append(text, copiedTo, i - copiedTo);
        result += "\r\n";
        copiedTo = i + lineBreakLengthAt(text, i);
    }
    result.append(text, copiedTo);
    return result;
}

bool NeedsNoLineBreakConversion(std::string_view text)
{
    return firstToConvert(text, 0) == std::string_view::npos;
}

bool HasCrLfLineBreaksOnly(std::string_view text)
{
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        if (i == 0 || text[i - 1] != '\r')
            return false;
    }
    // Every LF follows a CR, so as many CRs as LFs means none stands alone.
    return std::count(text.begin(), text.end(), '\r') == std::count(text.begin(), text.end(), '\n');
}

std::string WithLfLineBreaks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t copiedTo = 0;
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', copiedTo)) {
        result.append(text, copiedTo, i - copiedTo);
        result += '\n';
        copiedTo = i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
    }
    result.append(text, copiedTo);
    return result;
}
