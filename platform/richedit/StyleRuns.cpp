#include "richedit/StyleRuns.h"

#include <algorithm>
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
    std::size_t start = 0;
    while (start < count) {
        const unsigned char style = styles[start];
        const unsigned char* end = std::find_if(
            styles + start + 1, styles + count, [style](unsigned char other) { return other != style; });
        const std::size_t runEnd = static_cast<std::size_t>(end - styles);
        runs.Append(style, runEnd - start);
        start = runEnd;
    }
    return runs;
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
        appendEncoded(uniformStyle_, length_);
    }
    if (encoded_[lastRunAt_] == style) {
        const std::size_t extended = lastRunLength_ + count;
        encoded_.resize(lastRunAt_);
        appendEncoded(style, extended);
    } else {
        appendEncoded(style, count);
    }
    length_ += count;
}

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
