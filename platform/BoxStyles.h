#pragma once

#include "StyleRuns.h"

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
