#include "richedit/PendingStyles.h"

#include "richedit/BoxStyles.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
// Memory a process has not touched before costs a page fault for every 4 KB on first use,
// which on some virtual machines adds up to several milliseconds a megabyte: the first
// command on a long text would pay more for that than for its work. Large pages (where
// the system gives them) make it a fault for every 2 MB.
constexpr std::size_t LargePage = std::size_t(2) << 20;
#endif

} // namespace

void PendingStyles::Free::operator()(unsigned char* bytes) const
{
    std::free(bytes);
}

PendingStyles::PendingStyles() = default;
PendingStyles::~PendingStyles() = default;

void PendingStyles::reserve(std::size_t length)
{
    if (length <= capacity_)
        return;
    bytes_.reset();
    capacity_ = 0;
#ifdef __linux__
    if (length >= LargePage) {
        const std::size_t size = (length + LargePage - 1) / LargePage * LargePage;
        bytes_.reset(static_cast<unsigned char*>(std::aligned_alloc(LargePage, size)));
        if (bytes_) {
            madvise(bytes_.get(), size, MADV_HUGEPAGE);
            capacity_ = size;
            return;
        }
    }
#endif
    bytes_.reset(static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(length, 1))));
    if (!bytes_)
        throw std::bad_alloc();
    capacity_ = length;
}

void PendingStyles::load(int first, int last, const BoxStyles& box)
{
    if (loadedBlocks_.empty()) {
        textLength_ = box.Length();
        reserve(std::size_t(textLength_));
        keptBlocks_.assign(std::size_t(textLength_ / BlockSize + 1), false);
    }
    for (int block = first; block <= last; ++block) {
        if (kept(block))
            continue;
        const int start = block * BlockSize;
        box.Read(start, std::min(textLength_, start + BlockSize), bytes_.get() + start);
        keptBlocks_[block] = true;
        loadedBlocks_.push_back(block);
    }
    // A change within one block, as most are, then needs no look at the others.
    lastBlock_ = first == last ? first : -1;
}

std::optional<unsigned char> PendingStyles::At(int position) const
{
    if (position < 0 || position >= textLength_ || !kept(position / BlockSize))
        return std::nullopt;
    return bytes_.get()[position];
}

void PendingStyles::Overlay(unsigned char* styles, int length) const
{
    for (const int block : loadedBlocks_) {
        const int start = block * BlockSize;
        const int end = std::min({ length, textLength_, start + BlockSize });
        if (start < end)
            std::memcpy(styles + start, bytes_.get() + start, std::size_t(end - start));
    }
}

const std::vector<std::pair<int, int>>& PendingStyles::KeptStretches()
{
    std::sort(loadedBlocks_.begin(), loadedBlocks_.end());
    stretches_.clear();
    for (const int block : loadedBlocks_) {
        const int start = block * BlockSize;
        const int end = std::min(textLength_, start + BlockSize);
        if (!stretches_.empty() && stretches_.back().second == start)
            stretches_.back().second = end;
        else
            stretches_.emplace_back(start, end);
    }
    return stretches_;
}

void PendingStyles::Clear()
{
    for (const int block : loadedBlocks_)
        keptBlocks_[block] = false;
    loadedBlocks_.clear();
    lastBlock_ = -1;
}
