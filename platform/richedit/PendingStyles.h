#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BoxStyles;

// The styles that gathered colour changes give the text, put together before they reach
// the box: a byte for each character, of which only the blocks that a change touched are
// read from the box and kept. A command that colours every keyword of a long text so
// costs a byte written for each coloured character, and the box a write for the lot.
class PendingStyles
{
public:
    static constexpr int BlockSize = 1024;

    PendingStyles();
    ~PendingStyles();
    PendingStyles(const PendingStyles&) = delete;
    PendingStyles& operator=(const PendingStyles&) = delete;

    bool Empty() const { return loadedBlocks_.empty(); }
    // Sets length bytes from start to style, over the box's styles around them.
    void Fill(int start, int length, unsigned char style, const BoxStyles& box)
    {
        const int first = start / BlockSize;
        const int last = (start + length - 1) / BlockSize;
        if (first != lastBlock_ || last != lastBlock_)
            load(first, last, box);
        std::memset(bytes_.get() + start, style, std::size_t(length));
    }
    // The style pending for position, if its block is kept.
    std::optional<unsigned char> At(int position) const;
    // The kept blocks laid over styles of [0, length).
    void Overlay(unsigned char* styles, int length) const;
    // The stretches [start, end) of consecutive kept blocks, first to last.
    const std::vector<std::pair<int, int>>& KeptStretches();
    const unsigned char* Bytes() const { return bytes_.get(); }
    void Clear();

private:
    struct Free
    {
        void operator()(unsigned char* bytes) const;
    };

    void load(int first, int last, const BoxStyles& box);
    void reserve(std::size_t length);
    bool kept(int block) const { return block < int(keptBlocks_.size()) && keptBlocks_[block]; }

    std::unique_ptr<unsigned char, Free> bytes_;
    std::size_t capacity_ = 0;
    int textLength_ = 0;
    // In the order read, and by block.
    std::vector<int> loadedBlocks_;
    std::vector<bool> keptBlocks_;
    int lastBlock_ = -1;
    std::vector<std::pair<int, int>> stretches_;
};
