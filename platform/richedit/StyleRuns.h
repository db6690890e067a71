#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The styles of a stretch of the box's text, one per byte, kept as runs: a run of one
// style costs a few bytes however long it is. Undo steps and pasted colours hold them.
class StyleRuns
{
public:
    StyleRuns() = default;
    // count bytes of one style.
    static StyleRuns Uniform(unsigned char style, std::size_t count);
    static StyleRuns FromStyles(const unsigned char* styles, std::size_t count);
    // How many of the count styles from styles on have the style of the first, at least 1.
    static std::size_t RunLength(const unsigned char* styles, std::size_t count);

    // The number of bytes covered.
    std::size_t Length() const { return length_; }
    bool IsUniform() const { return encoded_.empty(); }
    // Writes Length() styles to out.
    void Expand(unsigned char* out) const;
    // Calls visit(offset, length, style) for each run, in order.
    template <typename Visit> void ForEachRun(Visit visit) const;

    // Appends count bytes of style, merging with the last run.
    void Append(unsigned char style, std::size_t count);

    friend bool operator==(const StyleRuns&, const StyleRuns&) = default;

private:
    void appendEncoded(unsigned char style, std::size_t count);

    std::size_t length_ = 0;
    // Where the last run starts in encoded_, so that more of its style extends it.
    std::size_t lastRunAt_ = 0;
    std::size_t lastRunLength_ = 0;
    unsigned char uniformStyle_ = 0;
    // Each run as its style byte and its length in 7-bit groups, lowest first; empty
    // while every byte has uniformStyle_.
    std::vector<std::uint8_t> encoded_;
};

template <typename Visit> void StyleRuns::ForEachRun(Visit visit) const
{
    if (encoded_.empty()) {
        if (length_ > 0)
            visit(std::size_t(0), length_, uniformStyle_);
        return;
    }
    std::size_t offset = 0;
    for (std::size_t i = 0; i < encoded_.size();) {
        const unsigned char style = encoded_[i++];
        std::size_t count = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t group = encoded_[i++];
            count |= std::size_t(group & 0x7F) << shift;
            if ((group & 0x80) == 0)
                break;
        }
        visit(offset, count, style);
        offset += count;
    }
}
