#include "richedit/BoxStyles.h"

#include <Qsci/qsciscintillabase.h>
#include <algorithm>
#include <cstring>

namespace {

constexpr int StylesReadAtOnce = 1 << 20;

} // namespace

BoxStyles::BoxStyles(QsciScintillaBase* box)
    : box_(box)
{
}

int BoxStyles::At(int position) const
{
    return allDefault_ ? 0 : int(box_->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
}

void BoxStyles::Read(int start, int end, unsigned char* out) const
{
    if (start >= end)
        return;
    if (allDefault_) {
        std::memset(out, 0, end - start);
        return;
    }
    for (int chunkStart = start; chunkStart < end; chunkStart += StylesReadAtOnce) {
        const int chunkEnd = std::min(end, chunkStart + StylesReadAtOnce);
        styledText_.resize(2 * std::size_t(chunkEnd - chunkStart) + 2);
        // Scintilla hands out styles only interleaved with their characters.
        box_->SendScintilla(
            QsciScintillaBase::SCI_GETSTYLEDTEXT, long(chunkStart), long(chunkEnd), styledText_.data());
        for (int i = 0; i < chunkEnd - chunkStart; ++i)
            out[chunkStart - start + i] = static_cast<unsigned char>(styledText_[2 * i + 1]);
    }
}

StyleRuns BoxStyles::ReadRuns(int start, int end) const
{
    StyleRuns runs;
    ForEachRun(start, end, [&runs](std::size_t length, unsigned char style) { runs.Append(style, length); });
    return runs;
}

void BoxStyles::Write(int start, int length, unsigned char style)
{
    if (length <= 0 || (style == 0 && allDefault_))
        return;
    allDefault_ = allDefault_ && style == 0;
    box_->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, start);
    box_->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, length, long(style));
}

void BoxStyles::Write(int start, const unsigned char* styles, int length)
{
    if (length <= 0)
        return;
    allDefault_ = false;
    box_->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, start);
    box_->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, length, reinterpret_cast<const char*>(styles));
}

void BoxStyles::Write(int start, const StyleRuns& runs)
{
    if (runs.IsUniform()) {
        runs.ForEachRun(
            [&](std::size_t, std::size_t count, unsigned char style) { Write(start, int(count), style); });
        return;
    }
    expanded_.resize(runs.Length());
    runs.Expand(expanded_.data());
    Write(start, expanded_.data(), int(expanded_.size()));
}
