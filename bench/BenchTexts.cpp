#include "BenchTexts.h"

#include <algorithm>
#include <array>
#include <random>

namespace {

// None of these holds "one", "two" or "three", in any case.
constexpr std::array FillerWords = { "alpha", "beta", "gamma", "delta", "lorem", "ipsum", "dolor", "sit",
    "amet", "four", "five", "six", "seven", "eight", "nine", "ten", "red", "blue", "green", "text", "box",
    "line", "ONE", "Two", "THREE", "naïve", "café", "前三個", "選擇", "Ωmega", "straße" };

// Keywords alone, overlapping, inside longer words and at word edges.
constexpr std::array KeywordWords = { "one", "two", "three", "twone", "someone", "network", "threefold",
    "alone", "twothree", "onetwothree" };

constexpr int LinesPerSparseKeyword = 100;
constexpr int LinesPerLongLine = 20;

class LineWriter
{
public:
    LineWriter(std::size_t size, KeywordDensity density)
        : density_(density)
        , random_(20240611u)
    {
        text_.reserve(size);
    }

    std::string take(std::size_t size)
    {
        const std::size_t body = size >= 2 ? size - 2 : size;
        while (text_.size() < body)
            writeLine();
        text_.resize(body);
        endOnWholeCharacter();
        if (size >= 2)
            text_ += "\r\n";
        return std::move(text_);
    }

private:
    void writeLine()
    {
        const bool longLine = lineNumber_ % LinesPerLongLine == LinesPerLongLine - 1;
        const int words = longLine ? pick(40, 300) : pick(2, 12);
        const bool sparseKeywordLine = lineNumber_ % LinesPerSparseKeyword == LinesPerSparseKeyword / 2;
        const int sparseKeywordAt = pick(0, words - 1);
        for (int word = 0; word < words; ++word) {
            if (word > 0)
                text_ += ' ';
            const bool keyword = density_ == KeywordDensity::Dense
                ? pick(0, 2) == 0
                : sparseKeywordLine && word == sparseKeywordAt;
            text_ += keyword ? KeywordWords[pick(0, KeywordWords.size() - 1)]
                             : FillerWords[pick(0, FillerWords.size() - 1)];
        }
        text_ += "\r\n";
        ++lineNumber_;
    }

    // A character or line break cut at the end would be no text a user could paste.
    void endOnWholeCharacter()
    {
        std::size_t lead = text_.size();
        while (lead > 0 && (static_cast<unsigned char>(text_[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0 && static_cast<unsigned char>(text_[lead - 1]) >= 0xC0) {
            const auto first = static_cast<unsigned char>(text_[lead - 1]);
            const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
            if (text_.size() - (lead - 1) < length)
                std::fill(text_.begin() + (lead - 1), text_.end(), '.');
        }
        if (!text_.empty() && text_.back() == '\r')
            text_.back() = '.';
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    int pick(int low, std::size_t high) { return pick(low, static_cast<int>(high)); }

    KeywordDensity density_;
    std::mt19937 random_;
    std::string text_;
    int lineNumber_ = 0;
};

} // namespace

std::string_view DensityName(KeywordDensity density)
{
    return density == KeywordDensity::Dense ? "dense" : "sparse";
}

std::string MakeBenchText(std::size_t size, KeywordDensity density)
{
    return LineWriter(size, density).take(size);
}
