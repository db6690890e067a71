#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class TRichEdit;

// The colour codes the bare scan writes: 0 for no keyword, then one per pass.
enum class KeywordColour : std::uint8_t {
    None,
    Red,
    Blue,
    Green,
};

// What no text box can beat: the three keyword passes over the bytes alone, writing
// one colour code per matched character into colours (as long as text). Returns the
// number of matches.
std::size_t ScanKeywords(std::string_view text, std::vector<KeywordColour>& colours);

// The colouring as first designed: the text fetched from the box afresh for the bound
// and again for the part compared at every tested position, each match coloured on
// its own. Quadratic in the text's length; here only to measure what the command saves.
void ColourKeywordsFetchingPerPosition(TRichEdit* box);
