/*
 * Builds run-length encoded styles and unpacks them again. Both factories go through Append, which
 * keeps a single style as a plain length and moves to the byte encoding when a second style
 * arrives. Append also merges neighbouring runs of one style, so equal styles give equal objects
 * however the calls split them.
 */
#include "richedit/StyleRuns.h"

#include <bit>
#include <cstring>

StyleRuns StyleRuns::Uniform(unsigned char style, std::size_t count)
{
    StyleRuns runs;
    runs.Append(style, count);
    return runs;
}

StyleRuns StyleRuns::FromStyles(const unsigned char* styles, std::size_t count)
{
    StyleRuns runs;
    for (std::size_t start = 0; start < count;) {
        const std::size_t length = RunLength(styles + start, count - start);
        runs.Append(styles[start], length);
        start += length;
    }
    return runs;
}

// Eight styles at a time: most of a long text is long runs of the default style.
std::size_t StyleRuns::RunLength(const unsigned char* styles, std::size_t count)
{
    const unsigned char style = styles[0];
    std::size_t length = 1;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t eightOfStyle = 0x0101010101010101ULL * style;
        for (; length + 8 <= count; length += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, styles + length, 8);
            // The lowest byte of the word is the first in memory, so the lowest differing bit
            // finds the first other style: bit 17 gives 17 / 8 = 2 more bytes of the run.
            if (const std::uint64_t differing = eight ^ eightOfStyle)
                return length + std::countr_zero(differing) / 8;
        }
    }
    while (length < count && styles[length] == style)
        ++length;
    return length;
}

void StyleRuns::Expand(unsigned char* out) const
{
    ForEachRun([out](std::size_t offset, std::size_t count, unsigned char style) {
        std::memset(out + offset, style, count);
    });
}

void StyleRuns::Append(unsigned char style, std::size_t count)
{
    if (count == 0)
        return;
    if (length_ == 0) {
        uniformStyle_ = style;
        length_ = count;
        return;
    }
    if (encoded_.empty()) {
        if (style == uniformStyle_) {
            length_ += count;
            return;
        }
        // length_ does not include count yet, so this writes exactly the first run.
        appendEncoded(uniformStyle_, length_);
    }
    if (encoded_[lastRunAt_] == style) {
        const std::size_t extended = lastRunLength_ + count;
        // A longer length may need another byte (127 + 1 does), so the last run is cut off and
        // written anew.
        encoded_.resize(lastRunAt_);
        appendEncoded(style, extended);
    } else {
        appendEncoded(style, count);
    }
    length_ += count;
}

// A length of 300 becomes 0xAC 0x02: the low seven bits, 44, with the top bit set because more
// follows, then 300 >> 7 = 2.
void StyleRuns::appendEncoded(unsigned char style, std::size_t count)
{
    lastRunAt_ = encoded_.size();
    lastRunLength_ = count;
    encoded_.push_back(style);
    do {
        const std::uint8_t group = count & 0x7F;
        count >>= 7;
        encoded_.push_back(count ? group | 0x80 : group);
    } while (count);
}
