#include "richedit/StyleBatch.h"

#include "richedit/BoxStyles.h"

#include <Qsci/qsciscintillabase.h>
#include <algorithm>
#include <cstring>

namespace {

// Each write to the box costs about as much as forty characters written, so runs closer
// than this are written as one span, with the styles between them read back first.
constexpr int SpanSplittingGap = 64;

} // namespace

StyleBatch::StyleBatch(QsciScintillaBase* box)
    : box_(box)
{
}

void StyleBatch::WriteSelection()
{
    if (selection_) {
        // Unlike SCI_SETSEL, these leave scrolling to the caller.
        box_->SendScintilla(QsciScintillaBase::SCI_SETANCHOR, selection_->anchor);
        box_->SendScintilla(QsciScintillaBase::SCI_SETCURRENTPOS, selection_->caret);
        selection_.reset();
    }
    if (scroll_) {
        box_->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        scroll_ = false;
    }
}

std::optional<int> StyleBatch::PendingStyleAt(int position) const
{
    const auto covering = std::find_if(runs_.rbegin(), runs_.rend(), [position](const StyleRun& run) {
        return position >= run.start && position < run.start + run.length;
    });
    return covering == runs_.rend() ? std::nullopt : std::optional<int>(covering->style);
}

void StyleBatch::OverlayPending(unsigned char* styles, int length) const
{
    for (const StyleRun& run : runs_) {
        const int end = std::min(length, run.start + run.length);
        if (run.start < end)
            std::memset(styles + run.start, run.style, end - run.start);
    }
}

void StyleBatch::Discard()
{
    runs_.clear();
    selection_.reset();
    scroll_ = false;
}

std::vector<StyleBatch::Span> StyleBatch::spans() const
{
    int start = runs_.front().start;
    int end = start;
    for (const StyleRun& run : runs_) {
        start = std::min(start, run.start);
        end = std::max(end, run.start + run.length);
    }
    // Too many runs for long gaps between them: no need to look for any.
    if (static_cast<long long>(runs_.size()) * SpanSplittingGap >= end - start)
        return { { start, end, runs_.size(), 0 } };
    std::vector<StyleRun> byStart = runs_;
    std::sort(byStart.begin(), byStart.end(),
        [](const StyleRun& a, const StyleRun& b) { return a.start < b.start; });
    std::vector<Span> spans;
    for (const StyleRun& run : byStart) {
        if (spans.empty() || run.start - spans.back().end >= SpanSplittingGap) {
            spans.push_back({ run.start, run.start + run.length, 1, 0 });
        } else {
            spans.back().end = std::max(spans.back().end, run.start + run.length);
            ++spans.back().runs;
        }
    }
    return spans;
}

std::vector<ColoredSpan> StyleBatch::WriteColors(BoxStyles& styles)
{
    std::vector<ColoredSpan> changed;
    if (runs_.empty())
        return changed;
    std::vector<Span> gathered = spans();
    // A span of one run takes its style at once; the others are put together in a buffer,
    // over the styles between their runs, which must survive the span's one write.
    std::size_t buffered = 0;
    for (Span& span : gathered) {
        span.buffered = buffered;
        if (span.runs > 1)
            buffered += span.end - span.start;
    }
    spanStyles_.resize(buffered);
    for (const Span& span : gathered) {
        if (span.runs == 1) {
            changed.push_back({ span.start, styles.ReadRuns(span.start, span.end) });
            continue;
        }
        unsigned char* spanStyles = spanStyles_.data() + span.buffered;
        styles.Read(span.start, span.end, spanStyles);
        changed.push_back({ span.start,
            styles.AllDefault() ? StyleRuns::Uniform(0, span.end - span.start)
                                : StyleRuns::FromStyles(spanStyles, span.end - span.start) });
    }
    // In the order gathered: later runs land over earlier ones ("twone").
    for (const StyleRun& run : runs_) {
        const Span& span = gathered.size() == 1 ? gathered.front() : spanHolding(gathered, run.start);
        if (span.runs > 1)
            std::memset(spanStyles_.data() + span.buffered + (run.start - span.start), run.style, run.length);
        else
            styles.Write(run.start, run.length, static_cast<unsigned char>(run.style));
    }
    for (const Span& span : gathered) {
        if (span.runs > 1)
            styles.Write(span.start, spanStyles_.data() + span.buffered, span.end - span.start);
    }
    runs_.clear();
    return changed;
}

const StyleBatch::Span& StyleBatch::spanHolding(const std::vector<Span>& spans, int position)
{
    const auto after = std::upper_bound(
        spans.begin(), spans.end(), position, [](int p, const Span& span) { return p < span.start; });
    return *std::prev(after);
}
