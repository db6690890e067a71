/*
 * Writes and reads the colours of a text as bytes: a mark, a palette, then runs of a length and a
 * palette index. Add collects palette and runs separately, and Bytes joins them. Read accepts the
 * result only if its runs cover the given text length exactly, and gives nullopt for anything
 * malformed.
 */
#include "interchange/ColorsFormat.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

const char* const ColorsFormat::MimeType = "application/x-tintpad-colors";

namespace {

constexpr std::string_view Magic = "TPC1";
constexpr qsizetype BytesPerColor = 4;

// Seven bits a byte, lowest group first, the top bit set while more follow: 300 becomes 0xAC 0x02,
// and 0 still takes one byte.
template <typename Bytes> void appendNumber(Bytes& out, std::size_t value)
{
    do {
        const char group = char(value & 0x7F);
        value >>= 7;
        out += value ? char(group | 0x80) : group;
    } while (value);
}

// Fails when the input ends inside a number or ten bytes in a row ask for another; at has moved by
// then.
bool readNumber(QByteArrayView in, qsizetype& at, std::size_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const auto group = static_cast<unsigned char>(in[at++]);
        value |= std::size_t(group & 0x7F) << shift;
        if ((group & 0x80) == 0)
            return true;
    }
    return false;
}

TColor colorAt(QByteArrayView in, qsizetype at)
{
    std::uint32_t value = 0;
    for (int byte = 0; byte < BytesPerColor; ++byte)
        value |= std::uint32_t(static_cast<unsigned char>(in[at + byte])) << (8 * byte);
    return TColor(value);
}

} // namespace

// Colours are numbered from 1 in order of first use, 0 meaning none: red, none, red gives 1, 0, 1.
// Read refuses a zero length and colours that Writes rejects, so callers must not pass them.
void ColorsFormat::Add(std::size_t length, std::optional<TColor> color)
{
    std::size_t index = 0;
    if (color) {
        auto found = std::find(palette_.begin(), palette_.end(), *color);
        if (found == palette_.end())
            found = palette_.insert(palette_.end(), *color);
        index = std::size_t(found - palette_.begin()) + 1;
    }
    appendNumber(runs_, length);
    appendNumber(runs_, index);
}

QByteArray ColorsFormat::Bytes() const
{
    QByteArray out(Magic.data(), qsizetype(Magic.size()));
    appendNumber(out, palette_.size());
    for (const TColor color : palette_) {
        for (int shift = 0; shift < 32; shift += 8)
            out += char((std::uint32_t(color) >> shift) & 0xFF);
    }
    out.append(runs_.data(), qsizetype(runs_.size()));
    return out;
}

bool ColorsFormat::Writes(TColor color)
{
    // A zero top byte marks a fixed colour; other values must be among the listed system colours.
    if ((std::uint32_t(color) & 0xFF000000) == 0)
        return true;
    return std::find(std::begin(SystemColors), std::end(SystemColors), color) != std::end(SystemColors);
}

// A box writes each colour it holds once, and holds no more than its styles can.
std::optional<std::vector<TColor>> ColorsFormat::readPalette(
    QByteArrayView format, qsizetype& at, std::size_t maxColors)
{
    std::size_t count = 0;
    // The count is held to maxColors before it is multiplied, then to the bytes left, so colorAt
    // stays inside the input.
    if (!readNumber(format, at, count) || count > maxColors
        || qsizetype(count) * BytesPerColor > format.size() - at)
        return std::nullopt;
    std::vector<TColor> palette;
    for (std::size_t i = 0; i < count; ++i, at += BytesPerColor) {
        const TColor color = colorAt(format, at);
        if (!Writes(color) || std::find(palette.begin(), palette.end(), color) != palette.end())
            return std::nullopt;
        palette.push_back(color);
    }
    return palette;
}

std::optional<std::vector<ColorRun>> ColorsFormat::Read(
    QByteArrayView format, std::size_t textLength, std::size_t maxColors)
{
    if (!format.startsWith(QByteArrayView(Magic.data(), qsizetype(Magic.size()))))
        return std::nullopt;
    qsizetype at = qsizetype(Magic.size());
    const std::optional<std::vector<TColor>> palette = readPalette(format, at, maxColors);
    if (!palette)
        return std::nullopt;
    std::vector<ColorRun> runs;
    // No run may exceed what is left, so covered stays within textLength and the subtraction below
    // cannot wrap.
    std::size_t covered = 0;
    while (at < format.size()) {
        std::size_t length = 0;
        std::size_t index = 0;
        // A box writes no empty run.
        if (!readNumber(format, at, length) || !readNumber(format, at, index) || length == 0
            || index > palette->size() || length > textLength - covered)
            return std::nullopt;
        runs.push_back({ length, index ? std::optional<TColor>((*palette)[index - 1]) : std::nullopt });
        covered += length;
    }
    // An empty text with no runs passes and gives an empty list, not nullopt.
    if (covered != textLength)
        return std::nullopt;
    return runs;
}
