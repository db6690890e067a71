#pragma once

#include "richedit/StyleRuns.h"

#include <cstddef>
#include <vector>

class QsciScintillaBase;

// Reads and writes the style byte of each character of the box's text, which is how
// Scintilla keeps colours.
class BoxStyles
{
public:
    explicit BoxStyles(QsciScintillaBase* box);

    // The text was replaced: every character has the default style.
    void Reset() { allDefault_ = true; }
    bool AllDefault() const { return allDefault_; }

    // The length of the text the styles belong to.
    int Length() const;
    int At(int position) const;
    // The styles of [start, end) where Scintilla keeps them, valid until the text or a
    // style next changes; null for a range outside the text.
    const unsigned char* Range(int start, int end) const;
    // The styles of [start, end) into out.
    void Read(int start, int end, unsigned char* out) const;
    StyleRuns ReadRuns(int start, int end) const;
    // Calls visit(length, style) for each run of one style in [start, end), in order.
    template <typename Visit> void ForEachRun(int start, int end, Visit visit) const;

    void Write(int start, int length, unsigned char style);
    void Write(int start, const unsigned char* styles, int length);
    void Write(int start, const StyleRuns& runs);

private:
    QsciScintillaBase* box_;
    // True while no character can hold any style but the default one: nothing then
    // needs reading.
    bool allDefault_ = true;
    std::vector<unsigned char> expanded_;
};

template <typename Visit> void BoxStyles::ForEachRun(int start, int end, Visit visit) const
{
    if (start >= end)
        return;
    const unsigned char* styles = allDefault_ ? nullptr : Range(start, end);
    if (!styles) {
        visit(std::size_t(end - start), static_cast<unsigned char>(0));
        return;
    }
    const std::size_t count = std::size_t(end - start);
    for (std::size_t offset = 0; offset < count;) {
        const std::size_t length = StyleRuns::RunLength(styles + offset, count - offset);
        visit(length, styles[offset]);
        offset += length;
    }
}
