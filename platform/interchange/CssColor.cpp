/*
 * Turns the text of a CSS colour into a TColor, or into nothing when it cannot be read as one.
 * Parse chooses by the value's form: a leading # goes to the hex reader, a parenthesis to the
 * function reader, and bare letters to the system text names and then QColor. The function reader
 * first splits its arguments into numbers and units, and helpers then scale each by its place, as
 * a channel, a fraction or a hue. The letter tests count on a value already in lower case.
 */
#include "interchange/CssColor.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace CssColor {

namespace {

// Gives -1 for a character that is no digit, capitals included; parseHex then gives up.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<TColor> parseHex(std::string_view digits)
{
    // Testing every digit first keeps a -1 out of the arithmetic below. An empty run passes here
    // and is turned away by its length at the end. In the short forms, times 17 doubles a digit: 8
    // gives 136, which is 0x88.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return hexDigit(c) >= 0; }))
        return std::nullopt;
    // The alpha digits, when there are any, are left out.
    if (digits.size() == 3 || digits.size() == 4)
        return RgbToColor(hexDigit(digits[0]) * 17, hexDigit(digits[1]) * 17, hexDigit(digits[2]) * 17);
    if (digits.size() == 6 || digits.size() == 8) {
        auto byteAt = [&](std::size_t i) {
            return hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1]);
        };
        return RgbToColor(byteAt(0), byteAt(2), byteAt(4));
    }
    return std::nullopt;
}

bool isNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

// The system colours whose value is the page's text colour, as Chromium gives them.
bool isSystemTextColor(std::string_view name)
{
    constexpr std::string_view names[]
        = { "buttontext", "canvastext", "captiontext", "fieldtext", "infotext", "menutext", "windowtext" };
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

struct Argument
{
    double number = 0;
    std::string_view unit;
};

// The arguments of a colour function, separated by commas, spaces or a slash.
std::optional<std::vector<Argument>> argumentsOf(std::string_view text)
{
    std::vector<Argument> arguments;
    std::size_t at = 0;
    auto isSeparator = [](char c) {
        return c == ',' || c == '/' || c == ' ' || c == '\t' || c == '\n';
    };
    while (at < text.size()) {
        if (isSeparator(text[at])) {
            ++at;
            continue;
        }
        Argument argument;
        // The word counts as 0, the number an Argument starts with.
        if (text.substr(at).starts_with("none")) {
            at += 4;
        } else {
            // from_chars reads "nan" and "inf", which CSS does not.
            if (!isNumberStart(text[at]))
                return std::nullopt;
            const auto [end, error]
                = std::from_chars(text.data() + at, text.data() + text.size(), argument.number);
            // "-inf" gets past the first character's test and from_chars reads it, so infinity is
            // caught here; a number too large for a double comes back as an error.
            if (error != std::errc() || !std::isfinite(argument.number))
                return std::nullopt;
            at = std::size_t(end - text.data());
        }
        // Whatever runs up to the next separator is the unit: "120deg" gives 120 and "deg", and a
        // plain number has an empty unit.
        const std::size_t unitStart = at;
        while (at < text.size() && !isSeparator(text[at]))
            ++at;
        argument.unit = text.substr(unitStart, at - unitStart);
        arguments.push_back(argument);
    }
    // Three values and perhaps an alpha; parseFunction counts on this when it takes a[0] to a[2]
    // unchecked.
    if (arguments.size() != 3 && arguments.size() != 4)
        return std::nullopt;
    return arguments;
}

int channelOf(const Argument& argument)
{
    // 20% gives 51, and a plain 300 is held to 255.
    const double value = argument.unit == "%" ? argument.number * 2.55 : argument.number;
    return int(std::lround(std::clamp(value, 0.0, 255.0)));
}

double fractionOf(const Argument& argument)
{
    return std::clamp(argument.number / 100.0, 0.0, 1.0);
}

double turnsOf(const Argument& hue)
{
    double degrees = hue.number;
    if (hue.unit == "turn")
        degrees = hue.number * 360;
    else if (hue.unit == "rad")
        degrees = hue.number * 180 / std::numbers::pi;
    else if (hue.unit == "grad")
        degrees = hue.number * 0.9;
    // fmod keeps the sign of the hue, so a negative one is moved up a turn: -90 degrees gives
    // -0.25, then 0.75, while 450 gives 0.25.
    const double turns = std::fmod(degrees / 360, 1.0);
    return turns < 0 ? turns + 1 : turns;
}

std::optional<TColor> parseFunction(std::string_view name, std::string_view inside)
{
    const std::optional<std::vector<Argument>> arguments = argumentsOf(inside);
    if (!arguments)
        return std::nullopt;
    const std::vector<Argument>& a = *arguments;
    if (name == "rgb" || name == "rgba")
        return RgbToColor(channelOf(a[0]), channelOf(a[1]), channelOf(a[2]));
    if (name == "hsl" || name == "hsla") {
        const QColor color
            = QColor::fromHslF(float(turnsOf(a[0])), float(fractionOf(a[1])), float(fractionOf(a[2])));
        return QColorToColor(color);
    }
    return std::nullopt;
}

} // namespace

std::optional<TColor> Parse(std::string_view value)
{
    if (value.starts_with('#'))
        return parseHex(value.substr(1));
    if (const std::size_t open = value.find('('); open != std::string_view::npos) {
        // With the last character a closing parenthesis, the value is at least open + 2 long, so
        // the length taken below cannot wrap round: "rgb(1,2,3)" has 10 characters and open is 3,
        // which leaves the 5 of "1,2,3".
        if (!value.ends_with(')'))
            return std::nullopt;
        std::string_view name = value.substr(0, open);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        return parseFunction(name, value.substr(open + 1, value.size() - open - 2));
    }
    // all_of is true of an empty range, so an empty value needs its own test.
    if (value.empty()
        || !std::all_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    if (isSystemTextColor(value))
        return clWindowText;
    // The named colours of CSS are SVG's, which QColor knows; "transparent" is black
    // without its alpha.
    const QColor color = QColor::fromString(QLatin1StringView(value.data(), qsizetype(value.size())));
    if (!color.isValid())
        return std::nullopt;
    return QColorToColor(color);
}

} // namespace CssColor
