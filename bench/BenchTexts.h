#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts as a user might paste them into the box: CR LF lines of mixed length, some
// far wider than the box so that they wrap, and some non-ASCII words.
enum class KeywordDensity {
    // Several keywords on every line, some overlapping ("twone") or inside words ("someone").
    Dense,
    // About one keyword per hundred lines.
    Sparse,
};

std::string_view DensityName(KeywordDensity density);

// A text of exactly size bytes, the same for the same arguments, ending in a line break
// where the size allows.
std::string MakeBenchText(std::size_t size, KeywordDensity density);

// Ordinary prose as a user might type or paste it: common words, a CR LF line break
// every eleven words or so, now and then a number word or a non-ASCII one. Exactly
// size bytes, the same every time, ending in a line break where the size allows.
std::string MakeOrdinaryText(std::size_t size);

// Prose of one script, or of several mixed, as a user might paste it.
enum class ProseScript {
    // Ordinary English prose, as MakeOrdinaryText writes it.
    Latin,
    // Hebrew words, now and then a number.
    Hebrew,
    // Arabic words, now and then an Arabic comma or a number.
    Arabic,
    // Chinese sentences: ideographs without spaces, full-width commas and full stops.
    Chinese,
    // Words of Latin, Hebrew, Arabic, Chinese and Greek, and emoji, taken in turn at random.
    Mixed,
};

std::string_view ProseScriptName(ProseScript script);

// Prose of a script: common words, a full stop and a CR LF line break after eleven
// words or so. Exactly size bytes, the same every time, ending in a line break where the
// size allows.
std::string MakeProse(std::size_t size, ProseScript script);
