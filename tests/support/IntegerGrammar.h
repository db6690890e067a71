#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the integer conversion must answer, written from its grammar alone and
// sharing no code with it, so that tests can check the one against the other:
// leading spaces, then an optional sign and decimal digits within 32 signed bits,
// or (unsigned) "$", "x", "X", "0x", "0X" and hexadecimal digits within 32 bits,
// read as signed. Nothing else, not even a trailing space.
namespace IntegerGrammar {

inline bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool isHexadecimalDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The digits without leading zeros; "" for a run of zeros.
inline std::string_view significant(std::string_view digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Equal-length digit strings compare as their numbers do.
inline bool atMost(std::string_view digits, std::string_view limit)
{
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

inline std::optional<std::int32_t> hexadecimal(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (!isHexadecimalDigit(c))
            return std::nullopt;
    }
    const std::string_view value = significant(digits);
    if (value.size() > 8)
        return std::nullopt;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::stoul(std::string(value.empty() ? "0" : value), nullptr, 16)));
}

inline std::optional<std::int32_t> decimal(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    for (const char c : text) {
        if (!isDecimalDigit(c))
            return std::nullopt;
    }
    const std::string_view value = significant(text);
    if (!atMost(value, negative ? "2147483648" : "2147483647"))
        return std::nullopt;
    const long long magnitude = value.empty() ? 0 : std::stoll(std::string(value));
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

inline std::optional<std::int32_t> parse(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    for (const std::string_view prefix : { "0x", "0X", "$", "x", "X" }) {
        if (text.starts_with(prefix))
            return hexadecimal(text.substr(prefix.size()));
    }
    return decimal(text);
}

// The conversion error's message for text.
inline std::string errorMessage(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace IntegerGrammar
