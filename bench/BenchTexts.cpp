/*
 * Builds repeatable benchmark texts of an exact byte count. The Make functions each choose a
 * LineWriter subclass, whose writeLine() is called by take() until there is enough text to cut to
 * size. The subclasses differ in word list, separators and line length, but draw their random
 * choices from the one generator in the base class. Its fixed seed makes equal arguments give
 * equal texts, so the order of the draws matters: adding, removing or moving one changes the text
 * from there on.
 */
#include "BenchTexts.h"

#include <algorithm>
#include <array>
#include <random>
#include <span>
#include <string>

namespace {

// None of these holds "one", "two" or "three", in any case.
constexpr std::array FillerWords = { "alpha", "beta", "gamma", "delta", "lorem", "ipsum", "dolor", "sit",
    "amet", "four", "five", "six", "seven", "eight", "nine", "ten", "red", "blue", "green", "text", "box",
    "line", "ONE", "Two", "THREE", "naïve", "café", "前三個", "選擇", "Ωmega", "straße" };

// Keywords alone, overlapping, inside longer words and at word edges.
constexpr std::array KeywordWords = { "one", "two", "three", "twone", "someone", "network", "threefold",
    "alone", "twothree", "onetwothree" };

// Prose words; a few hold a keyword, alone or inside a longer word, as English does.
constexpr std::array OrdinaryWords = { "the", "of", "and", "a", "to", "in", "is", "you", "that", "it", "he",
    "was", "for", "on", "are", "as", "with", "his", "they", "at", "be", "this", "have", "from", "or", "had",
    "by", "word", "but", "what", "some", "we", "can", "out", "other", "were", "all", "there", "when", "up",
    "use", "your", "how", "said", "an", "each", "she", "which", "do", "their", "time", "if", "will", "way",
    "about", "many", "then", "them", "write", "would", "like", "so", "these", "her", "long", "make", "thing",
    "see", "him", "has", "look", "more", "day", "could", "go", "come", "did", "number", "sound", "no", "most",
    "people", "my", "over", "know", "water", "than", "call", "first", "who", "may", "down", "side", "been",
    "now", "find", "one", "two", "three", "someone", "network", "café", "naïve" };

// Arabic prose words, the common short ones most often; none is a keyword.
constexpr std::array ArabicWords = { "في", "من", "على", "إلى", "أن", "هذا", "التي", "الذي", "كان", "مع", "عن",
    "هذه", "كل", "بين", "قد", "لم", "ما", "لا", "هو", "هي", "ذلك", "بعد", "عند", "حتى", "إذا", "كما", "أو",
    "ثم", "يوم", "الكتاب", "المدينة", "البيت", "الماء", "الشمس", "القمر", "الناس", "العالم", "الحياة",
    "الوقت", "الطريق", "العمل", "اللغة", "العربية", "جميل", "كبير", "صغير", "جديد", "قديم", "كتب", "قرأ",
    "ذهب", "جاء", "قال", "رأى", "سمع", "أحب", "مدرسة", "طالب", "معلم", "سلام" };

// Hebrew prose words, the common short ones most often; none is a keyword.
constexpr std::array HebrewWords
    = { "של", "את", "על", "לא", "הוא", "היא", "זה", "עם", "כל", "גם", "אבל", "אם", "מה", "יש", "אני", "היה",
          "כי", "או", "רק", "עוד", "אחרי", "לפני", "בית", "ספר", "עיר", "מים", "שמש", "ירח", "אנשים", "עולם",
          "חיים", "זמן", "דרך", "עבודה", "שפה", "עברית", "יפה", "גדול", "קטן", "חדש", "ישן", "כתב", "קרא",
          "הלך", "בא", "אמר", "ראה", "שמע", "אהב", "תלמיד", "מורה", "שלום", "ירושלים", "בוקר", "ערב" };

// Chinese words of one to four characters; sentences run them together without spaces.
constexpr std::array ChineseWords
    = { "我們", "的", "是", "在", "有", "這個", "一個", "人", "中國", "時間", "今天", "明天", "學生", "老師",
          "學校", "城市", "世界", "生活", "工作", "語言", "文字", "書", "水", "太陽", "月亮", "朋友", "家",
          "看", "說", "寫", "讀", "走", "來", "去", "好", "大", "小", "新", "舊", "美麗", "漂亮", "電腦",
          "文件", "顏色", "紅色", "藍色", "綠色", "選擇", "前三個", "電話", "天氣", "早上", "晚上" };

// Drawn on by MixedLineWriter alone, as is Emoji.
constexpr std::array GreekWords = { "και", "το", "της", "του", "είναι", "στο", "για", "με", "κόσμος", "ήλιος",
    "θάλασσα", "σπίτι", "βιβλίο", "γλώσσα", "Καλημέρα", "Αθήνα" };

constexpr std::array Emoji = { "😀", "👍", "🎉", "🌍", "❤️", "🙂", "🚀", "📚" };

constexpr int LinesPerSparseKeyword = 100;
constexpr int LinesPerLongLine = 20;
// Both bounds are included and equally likely, so a line has (6 + 16) / 2 = 11 words on average.
constexpr int FewestWordsPerOrdinaryLine = 6;
constexpr int MostWordsPerOrdinaryLine = 16;

// Lines written one by one until the size is reached, then cut to it cleanly.
class LineWriter
{
public:
    // The seed is a constant, so each writer starts the same sequence of draws.
    explicit LineWriter(std::size_t size)
        : random_(20240611u)
    {
        text_.reserve(size);
    }
    virtual ~LineWriter() = default;

    // Size 100 gives a body of 98 bytes: lines are added until there are at least 98, the excess
    // is cut, a broken end is mended without changing the length, and CR LF makes it 100. A size
    // of 0 or 1 has no room for the line break and is all body. The text is moved out, so a writer
    // is good for one call.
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

protected:
    // Must append at least one byte per call, or the loop in take() would never end.
    virtual void writeLine() = 0;

    // Both ends are included, so an index into a list runs up to size() - 1.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // Takes size() - 1 without a cast at the call. The list must not be empty: the unsigned
    // subtraction would wrap and leave no valid range.
    int pick(int low, std::size_t high) { return pick(low, static_cast<int>(high)); }

    std::string text_;

private:
    // A character or line break cut at the end would be no text a user could paste.
    void endOnWholeCharacter()
    {
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so that text_[lead - 1] is the byte
        // that starts the last character.
        std::size_t lead = text_.size();
        while (lead > 0 && (static_cast<unsigned char>(text_[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0 && static_cast<unsigned char>(text_[lead - 1]) >= 0xC0) {
            const auto first = static_cast<unsigned char>(text_[lead - 1]);
            const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
            // Compares the bytes present with the length the first byte announces. 前 is E5 89 8D;
            // cut after 89 it has 2 bytes of 3, and both become full stops. Overwriting instead of
            // removing them keeps the size exact.
            if (text_.size() - (lead - 1) < length)
                std::fill(text_.begin() + (lead - 1), text_.end(), '.');
        }
        // The cut may fall between CR and LF; with the final line break added, the text would then
        // end in CR CR LF.
        if (!text_.empty() && text_.back() == '\r')
            text_.back() = '.';
    }

    std::mt19937 random_;
};

// Dense text takes about one word in three from KeywordWords. Sparse text takes one word from it
// in each hundred lines and the rest from FillerWords, which hold no keyword.
class KeywordLineWriter : public LineWriter
{
public:
    KeywordLineWriter(std::size_t size, KeywordDensity density)
        : LineWriter(size)
        , density_(density)
    {
    }

private:
    void writeLine() override
    {
        const bool longLine = lineNumber_ % LinesPerLongLine == LinesPerLongLine - 1;
        const int words = longLine ? pick(40, 300) : pick(2, 12);
        const bool sparseKeywordLine = lineNumber_ % LinesPerSparseKeyword == LinesPerSparseKeyword / 2;
        // Drawn for each line, even where it goes unused; drawing it only when needed would change
        // all the text after it.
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

    KeywordDensity density_;
    int lineNumber_ = 0;
};

// Has no keyword logic of its own: keywords turn up as often as OrdinaryWords holds them.
class OrdinaryLineWriter : public LineWriter
{
public:
    using LineWriter::LineWriter;

private:
    void writeLine() override
    {
        const int words = pick(FewestWordsPerOrdinaryLine, MostWordsPerOrdinaryLine);
        for (int word = 0; word < words; ++word) {
            if (word > 0)
                text_ += ' ';
            text_ += OrdinaryWords[pick(0, OrdinaryWords.size() - 1)];
        }
        text_ += "\r\n";
    }
};

// Sentences of Hebrew or Arabic words, a comma of the script now and then (one word gap
// in commaOdds), now and then a number, a line break after a sentence or two.
class RightToLeftLineWriter : public LineWriter
{
public:
    // The words and the comma are kept as views, not copied, so they must outlive the writer.
    // commaOdds must be at least 1, as it sets the upper end of a draw from 0.
    RightToLeftLineWriter(
        std::size_t size, std::span<const char* const> words, const char* comma, int commaOdds)
        : LineWriter(size)
        , words_(words)
        , comma_(comma)
        , commaOdds_(commaOdds)
    {
    }

private:
    void writeLine() override
    {
        const int words = pick(FewestWordsPerOrdinaryLine, MostWordsPerOrdinaryLine);
        for (int word = 0; word < words; ++word) {
            // The comma string brings its own trailing space, so it replaces the plain space
            // instead of joining it.
            if (word > 0)
                text_ += pick(0, commaOdds_ - 1) == 0 ? comma_ : " ";
            // About one word in 25 is a number from 1 to 2030.
            text_ += pick(0, 24) == 0 ? std::to_string(pick(1, 2030)) : words_[pick(0, words_.size() - 1)];
        }
        text_ += ".\r\n";
    }

    std::span<const char* const> words_;
    const char* comma_;
    int commaOdds_;
};

// Sentences of Chinese words run together, a full-width comma now and then.
class ChineseLineWriter : public LineWriter
{
public:
    using LineWriter::LineWriter;

private:
    void writeLine() override
    {
        // Twice the bounds of an ordinary line: 12 to 32 words.
        const int words = pick(2 * FewestWordsPerOrdinaryLine, 2 * MostWordsPerOrdinaryLine);
        for (int word = 0; word < words; ++word) {
            // One gap in eight gets a comma; the others get nothing, not even a space.
            if (word > 0 && pick(0, 7) == 0)
                text_ += "，";
            text_ += ChineseWords[pick(0, ChineseWords.size() - 1)];
        }
        text_ += "。\r\n";
    }
};

// Words of every script the box meets in a line, in runs of a few words of one script,
// as a text that quotes other languages has them.
class MixedLineWriter : public LineWriter
{
public:
    using LineWriter::LineWriter;

private:
    void writeLine() override
    {
        const int words = pick(FewestWordsPerOrdinaryLine, MostWordsPerOrdinaryLine);
        int script = pick(0, 5);
        for (int word = 0; word < words; ++word) {
            if (word > 0)
                text_ += ' ';
            // One word in three draws a script anew, and one such draw in six repeats the script
            // in use. The script thus changes at 1/3 * 5/6 = 5 words in 18, which makes runs of
            // three or four words.
            if (pick(0, 2) == 0)
                script = pick(0, 5);
            text_ += wordOf(script);
        }
        text_ += ".\r\n";
    }

    // The cases and the default cover the 0 to 5 that writeLine() draws; a further script needs a
    // case here and a higher bound in both draws there.
    std::string wordOf(int script)
    {
        switch (script) {
        case 0:
            return OrdinaryWords[pick(0, OrdinaryWords.size() - 1)];
        case 1:
            return HebrewWords[pick(0, HebrewWords.size() - 1)];
        case 2:
            return ArabicWords[pick(0, ArabicWords.size() - 1)];
        case 3:
            return ChineseWords[pick(0, ChineseWords.size() - 1)];
        case 4:
            return GreekWords[pick(0, GreekWords.size() - 1)];
        default:
            return Emoji[pick(0, Emoji.size() - 1)];
        }
    }
};

} // namespace

std::string_view DensityName(KeywordDensity density)
{
    return density == KeywordDensity::Dense ? "dense" : "sparse";
}

std::string MakeBenchText(std::size_t size, KeywordDensity density)
{
    // The size is given twice: the constructor reserves memory for it, and take() cuts the text to
    // it.
    return KeywordLineWriter(size, density).take(size);
}

std::string MakeOrdinaryText(std::size_t size)
{
    return OrdinaryLineWriter(size).take(size);
}

std::string_view ProseScriptName(ProseScript script)
{
    switch (script) {
    case ProseScript::Latin:
        return "latin";
    case ProseScript::Hebrew:
        return "hebrew";
    case ProseScript::Arabic:
        return "arabic";
    case ProseScript::Chinese:
        return "chinese";
    case ProseScript::Mixed:
        return "mixed";
    }
    // Reached only by a value that is no enumerator. With no default in the switch, compilers can
    // warn when a new script lacks a case.
    return "";
}

std::string MakeProse(std::size_t size, ProseScript script)
{
    switch (script) {
    case ProseScript::Latin:
        return MakeOrdinaryText(size);
    case ProseScript::Hebrew:
        // A comma falls in one gap of 10 here and in one of 8 for Arabic.
        return RightToLeftLineWriter(size, HebrewWords, ", ", 10).take(size);
    case ProseScript::Arabic:
        return RightToLeftLineWriter(size, ArabicWords, "، ", 8).take(size);
    case ProseScript::Chinese:
        return ChineseLineWriter(size).take(size);
    case ProseScript::Mixed:
        return MixedLineWriter(size).take(size);
    }
    return std::string();
}
