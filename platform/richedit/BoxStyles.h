#pragma once

#include "richedit/StyleRuns.h"

#include <algorithm>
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

    int At(int position) const;
    // The styles of [start, end) into out.
    void Read(int start, int end, unsigned char* out) const;
    StyleRuns ReadRuns(int start, int end) const;
    // Calls visit(length, style) for each run of one style in [start, end), in order,
    // reading a piece at a time: megabytes of text need no copy of their styles.
    template <typename Visit> void ForEachRun(int start, int end, Visit visit) const;

    void Write(int start, int length, unsigned char style);
    void Write(int start, const unsigned char* styles, int length);
    void Write(int start, const StyleRuns& runs);

private:
    QsciScintillaBase* box_;
    // True while no character can hold any style but the default one: nothing then
    // needs reading.
    bool allDefault_ = true;
    mutable std::vector<char> styledText_;
    std::vector<unsigned char> expanded_;
};

template <typename Visit> void BoxStyles::ForEachRun(int start, int end, Visit visit) const
{
    if (start >= end)
        return;
    if (allDefault_) {
        visit(std::size_t(end - start), static_cast<unsigned char>(0));
        return;
    }
    constexpr int StylesAtOnce = 1 << 16;
    std::vector<unsigned char> styles(std::min(end - start, StylesAtOnce));
    unsigned char runStyle = 0;
    std::size_t runLength = 0;
    for (int pieceStart = start; pieceStart < end; pieceStart += StylesAtOnce) {
        const int pieceEnd = std::min(end, pieceStart + StylesAtOnce);
        Read(pieceStart, pieceEnd, styles.data());
        for (int i = 0; i < pieceEnd - pieceStart; ++i) {
            if (runLength > 0 && styles[i] != runStyle) {
                visit(runLength, runStyle);
                runLength = 0;
            }
            runStyle = styles[i];
            ++runLength;
        }
    }
    visit(runLength, runStyle);
}
