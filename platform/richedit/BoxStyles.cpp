/*
 * Moves style bytes between Scintilla and its callers, with a flag, allDefault_, that spares the
 * reads while no style but 0 has been written. Read and ReadRuns answer with zeros while the flag
 * is set, or when Range gives no pointer. Writes clear the flag once another style may be in the
 * text, and it then stays cleared until Reset.
 */
#include "richedit/BoxStyles.h"

#include <Qsci/qsciscintillabase.h>
#include <cstring>

BoxStyles::BoxStyles(QsciScintillaBase* box)
    : box_(box)
{
}

int BoxStyles::Length() const
{
    return int(box_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

int BoxStyles::At(int position) const
{
    return allDefault_ ? 0 : int(box_->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
}

// Scintilla's own messages hand out styles one at a time or interleaved with their
// characters; the engine's message for a range of them is ours
// (engine/patches/read-styles-without-text.patch).
const unsigned char* BoxStyles::Range(int start, int end) const
{
    return reinterpret_cast<const unsigned char*>(box_->SendScintilla(
        QsciScintillaBase::SCI_GETSTYLERANGEPOINTER, static_cast<unsigned long>(start), long(end - start)));
}

void BoxStyles::Read(int start, int end, unsigned char* out) const
{
    if (start >= end)
        return;
    const unsigned char* styles = allDefault_ ? nullptr : Range(start, end);
    if (styles)
        std::memcpy(out, styles, std::size_t(end - start));
    else
        std::memset(out, 0, std::size_t(end - start));
}

StyleRuns BoxStyles::ReadRuns(int start, int end) const
{
    if (start >= end)
        return {};
    const unsigned char* styles = allDefault_ ? nullptr : Range(start, end);
    return styles ? StyleRuns::FromStyles(styles, std::size_t(end - start))
                  : StyleRuns::Uniform(0, std::size_t(end - start));
}

void BoxStyles::Write(int start, int length, unsigned char style)
{
    // Writing the default style over text that is all default changes nothing, so the messages are
    // skipped.
    if (length <= 0 || (style == 0 && allDefault_))
        return;
    allDefault_ = allDefault_ && style == 0;
    // Sets the place the next message fills from, so the two must stay in this order.
    box_->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, start);
    box_->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, length, long(style));
}

void BoxStyles::Write(int start, const unsigned char* styles, int length)
{
    if (length <= 0)
        return;
    // The bytes are not looked at, so even an array of zeros ends the shortcut.
    allDefault_ = false;
    box_->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, start);
    box_->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, length, reinterpret_cast<const char*>(styles));
}

void BoxStyles::Write(int start, const StyleRuns& runs)
{
    // One style needs no array, as the fill message repeats it. Mixed runs are expanded into a
    // buffer kept between calls.
    if (runs.IsUniform()) {
        runs.ForEachRun(
            [&](std::size_t, std::size_t count, unsigned char style) { Write(start, int(count), style); });
        return;
    }
    expanded_.resize(runs.Length());
    runs.Expand(expanded_.data());
    Write(start, expanded_.data(), int(expanded_.size()));
}
