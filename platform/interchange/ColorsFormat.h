#pragma once

#include "color/Color.h"
#include "interchange/ColoredText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The box's own clipboard format, beside the plain text of a copy: each character's colour
// exactly, for another box of this program. "TPC1", the number of colours and each
// (0x00BBGGRR, four bytes low first), then each run as its length and its colour's index
// plus one (0 for none). Numbers are in 7-bit groups, lowest first.
//
// It comes from whichever program holds the clipboard, so it is read as untrusted: only
// what a box writes is taken, and anything else leaves the paste to the HTML beside it.
class ColorsFormat
{
public:
    static const char* const MimeType;

    // The next length bytes of the copied text have this colour.
    void Add(std::size_t length, std::optional<TColor> color);
    // The format of the runs added so far.
    QByteArray Bytes() const;

    // The colours of a plain text of textLength bytes (CR LF line breaks), or nothing
    // unless format is as a box writes it. A box holds at most maxColors colours, so it
    // writes no more.
    static std::optional<std::vector<ColorRun>> Read(
        QByteArrayView format, std::size_t textLength, std::size_t maxColors);
    // Whether a box writes color: a fixed colour or a system colour the program names. A
    // box holds each colour in a style of its own for the session, so no other value may
    // take one.
    static bool Writes(TColor color);

private:
    static std::optional<std::vector<TColor>> readPalette(
        QByteArrayView format, qsizetype& at, std::size_t maxColors);

    std::vector<TColor> palette_;
    std::string runs_;
};
