/*
 * Parses in steps that hand back nullopt on failure, so that StrToInt alone throws, quoting the
 * whole text. parseInteger skips leading spaces and picks the base by prefix; both bases share
 * parseDigits.
 */
#include "core/StrToInt.h"

#include "core/Exception.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

std::optional<int> hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// Digits to value, failing on an empty run, a stray character or a value above limit.
std::optional<std::uint64_t> parseDigits(std::string_view digits, unsigned base, std::uint64_t limit)
{
    // Catches a bare "$" or "-", whose prefix is already removed.
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const std::optional<int> digit = hexDigitValue(c);
        // Decimal text uses the same digit table, so the base check is what refuses "1A" there.
        if (!digit || unsigned(*digit) >= base)
            return std::nullopt;
        // The value was at most limit, below 2^32, before this step, so it cannot wrap in 64 bits
        // before the check below.
        value = value * base + unsigned(*digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<int> parseHexadecimal(std::string_view digits)
{
    const std::optional<std::uint64_t> value = parseDigits(digits, 16, 0xFFFFFFFFu);
    if (!value)
        return std::nullopt;
    // The 32 bits are reread as signed: "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::optional<int> parseDecimal(std::string_view text)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    // The negative range reaches one further, and 2147483648 fits no int, so the sign is applied
    // in 64 bits.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const std::optional<std::uint64_t> value = parseDigits(text, 10, limit);
    if (!value)
        return std::nullopt;
    return static_cast<int>(
        negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value));
}

std::optional<int> parseInteger(std::string_view text)
{
    const std::size_t firstNonSpace = text.find_first_not_of(' ');
    if (firstNonSpace == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(firstNonSpace);
    // A sign before a prefix is not accepted: "-$5" goes to parseDecimal, which fails at "$".
    for (const std::string_view prefix : { "0x", "0X", "$", "x", "X" }) {
        if (text.starts_with(prefix))
            return parseHexadecimal(text.substr(prefix.size()));
    }
    return parseDecimal(text);
}

} // namespace

int StrToInt(const AnsiString& text)
{
    if (const std::optional<int> value = parseInteger(text))
        return *value;
    throw EConvertError("'" + text + "' is not a valid integer value");
}
