#include "richedit/StyleBatch.h"

#include "richedit/BoxStyles.h"

#include <Qsci/qsciscintillabase.h>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Each stretch of changed styles is an undo record of its own, so changes closer than
// this are one stretch, with the unchanged styles between them.
constexpr int StretchJoiningGap = 64;

// The stretches in which the pending styles differ from the box's, compared a piece at a
// time, first to last: eight bytes at a time, for a command that changes little compares
// megabytes of styles that stay.
class DifferenceFinder
{
public:
    explicit DifferenceFinder(std::vector<std::pair<int, int>>& found)
        : found_(found)
    {
    }

    // The length bytes from position on; now is null where the box has none to compare.
    void Compare(int position, const unsigned char* wanted, const unsigned char* now, int length)
    {
        if (!now) {
            differ(position, position + length);
            return;
        }
        int i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= length; i += 8) {
                std::uint64_t a;
                std::uint64_t b;
                std::memcpy(&a, wanted + i, 8);
                std::memcpy(&b, now + i, 8);
                if (const std::uint64_t differing = a ^ b) {
                    differ(position + i + std::countr_zero(differing) / 8,
                        position + i + 8 - std::countl_zero(differing) / 8);
                }
            }
        }
        for (; i < length; ++i) {
            if (wanted[i] != now[i])
                differ(position + i, position + i + 1);
        }
    }

    // What follows is not next to what was compared before.
    void Finish()
    {
        if (started_)
            found_.emplace_back(from_, to_);
        started_ = false;
    }

private:
    void differ(int first, int last)
    {
        if (started_ && first - to_ < StretchJoiningGap) {
            to_ = last;
            return;
        }
        Finish();
        started_ = true;
        from_ = first;
        to_ = last;
    }

    std::vector<std::pair<int, int>>& found_;
    bool started_ = false;
    int from_ = 0;
    int to_ = 0;
};

} // namespace

StyleBatch::StyleBatch(QsciScintillaBase* box, const BoxStyles& styles)
    : box_(box)
    , styles_(styles)
{
}

void StyleBatch::WriteSelection()
{
    if (selection_) {
        // The program's own selections leave X11's primary selection to what the user
        // selected, here or in another program, as in Qt's text boxes.
        box_->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONCLAIMSPRIMARY, 0UL);
        // Unlike SCI_SETSEL, these leave scrolling to the caller.
        box_->SendScintilla(QsciScintillaBase::SCI_SETANCHOR, selection_->anchor);
        box_->SendScintilla(QsciScintillaBase::SCI_SETCURRENTPOS, selection_->caret);
        box_->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONCLAIMSPRIMARY, 1UL);
        selection_.reset();
    }
    if (scroll_) {
        box_->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        scrollSelectionsEndIntoView();
        scroll_ = false;
    }
}

// A selection that ends where a long line wraps has its caret at the start of the next
// row, and Scintilla scrolls only that row into view; the selected row above it must
// show as well, or what was just selected may lie out of view.
void StyleBatch::scrollSelectionsEndIntoView()
{
    const long caret = box_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long anchor = box_->SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    if (caret <= anchor)
        return;
    const long lastCharacter = box_->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, caret);
    // The first position is the one Scintilla makes sure of, the second as far as it can.
    box_->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(lastCharacter), caret);
}

std::optional<int> StyleBatch::PendingStyleAt(int position) const
{
    const std::optional<unsigned char> style = pending_.At(position);
    return style ? std::optional<int>(*style) : std::nullopt;
}

void StyleBatch::OverlayPending(unsigned char* styles, int length) const
{
    pending_.Overlay(styles, length);
}

void StyleBatch::Discard()
{
    clearColors();
    selection_.reset();
    scroll_ = false;
}

void StyleBatch::clearColors()
{
    pending_.Clear();
    changed_.clear();
}

// Only styles that change are recorded and written: a command run again over the same
// text changes nothing, and undoing it puts back what it changed.
ColorChange StyleBatch::WriteColors(BoxStyles& styles)
{
    ColorChange change;
    if (pending_.Empty())
        return change;
    change.start = coloredStart_;
    change.end = coloredEnd_;
    const std::vector<std::pair<int, int>>& kept = pending_.KeptStretches();
    findChanges(styles, kept);
    // Everything is read before anything is written.
    change.spans.reserve(changed_.size());
    for (const auto& [from, to] : changed_)
        change.spans.push_back({ from, styles.ReadRuns(from, to) });
    // One write from the first change to the last of each kept stretch: Scintilla compares
    // what it is given, and reports the change once.
    auto next = changed_.cbegin();
    for (const auto& [start, end] : kept) {
        if (next == changed_.cend() || next->first >= end)
            continue;
        const int from = next->first;
        int to = from;
        for (; next != changed_.cend() && next->first < end; ++next)
            to = next->second;
        styles.Write(from, pending_.Bytes() + from, to - from);
    }
    clearColors();
    return change;
}

void StyleBatch::findChanges(const BoxStyles& styles, const std::vector<std::pair<int, int>>& kept)
{
    // What a text of nothing but the default style holds, a block of it.
    static const unsigned char defaultStyles[PendingStyles::BlockSize] = {};
    changed_.clear();
    DifferenceFinder finder(changed_);
    for (const auto& [start, end] : kept) {
        // A block at a time, as the box holds its styles around a gap that typing moves:
        // a look at a longer stretch would move the gap away from the typing.
        for (int block = start; block < end; block += PendingStyles::BlockSize) {
            const int blockEnd = std::min(end, block + PendingStyles::BlockSize);
            const unsigned char* now = styles.AllDefault() ? defaultStyles : styles.Range(block, blockEnd);
            finder.Compare(block, pending_.Bytes() + block, now, blockEnd - block);
        }
        finder.Finish();
    }
}
