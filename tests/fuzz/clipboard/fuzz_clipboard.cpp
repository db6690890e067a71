// Feeds every input to what reads rich text from the clipboard or a drop: as HTML, and as
// the box's own format beside a plain text as long as the input. Aborts when a reader
// gives what the box cannot take (colours that do not cover the text, a lone CR or LF, a
// colour no box writes), and when reading takes more than linear time in the input's
// length (WorkBudget).

#include "interchange/ColorsFormat.h"
#include "interchange/HtmlReader.h"
#include "interchange/LineBreaks.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// What the program passes in from its palette and its box: a link colour of its own, so that
// links stand apart from the text's colours, and a box's capacity for colours.
constexpr TColor LinkColor = RgbToColor(0x00, 0x00, 0xEE);
constexpr std::size_t MaxColors = 248;

// The thread's processor time, which other programs on a loaded machine do not take.
double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Reading is linear in the input's length: at most this much processor time for each
// input, plus as much again for each byte. Under the fuzzer's sanitizers the slowest
// linear inputs measured at 64 KB take about 4 us a byte: paragraphs that each reopen 16
// formatting elements, 0.15 to 0.25 s; an adoption agency at every end tag below 500
// open elements, 0.13 s; the box's own format in one-byte runs, 0.01 s. The budget is
// five times that, 20 us a byte, so that a loaded machine stays within it: 1.8 s at
// 64 KB with the allowance, which covers the first input's start-up (2 ms measured).
// Work that grows with the square of the length fails it there: one step for every
// pair of bytes takes 4 to 6 s at 64 KB under these sanitizers, and a scan of the text
// so far for each piece of text 2.5 s on the 64 KB seed large-prose-in-paragraphs
// (4.4 s on 64 KB of words); so does a loop without end.
class WorkBudget
{
public:
    static constexpr double AllowanceSeconds = 0.5;
    static constexpr double SecondsPerByte = 20e-6;

    explicit WorkBudget(std::size_t length)
        : length_(length)
        , limit_(AllowanceSeconds + SecondsPerByte * double(length))
        , start_(processorSeconds())
    {
    }

    void Check(const char* reader) const
    {
        const double spent = processorSeconds() - start_;
        if (spent <= limit_)
            return;
        std::fprintf(stderr, "%s took %.2f s of processor time for %zu bytes; linear work allows %.2f s\n",
            reader, spent, length_, limit_);
        std::abort();
    }

private:
    std::size_t length_;
    double limit_;
    double start_;
};

[[noreturn]] void fail(const char* reader, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", reader, what);
    std::abort();
}

std::size_t lengthOf(const std::vector<ColorRun>& runs)
{
    return std::accumulate(runs.begin(), runs.end(), std::size_t(0),
        [](std::size_t sum, const ColorRun& run) { return sum + run.length; });
}

void readAsHtml(QByteArrayView input)
{
    const WorkBudget budget(std::size_t(input.size()));
    const std::optional<ColoredText> read = HtmlReader::Read(input, LinkColor);
    budget.Check("HtmlReader");
    if (!read)
        return;
    if (!read->colors.empty() && lengthOf(read->colors) != read->text.size())
        fail("HtmlReader", "the colours do not cover the text");
    if (!HasCrLfLineBreaksOnly(read->text))
        fail("HtmlReader", "a line break that is not CR LF");
}

void readAsColorsFormat(QByteArrayView input)
{
    const std::size_t textLength = std::size_t(input.size());
    const WorkBudget budget(textLength);
    const std::optional<std::vector<ColorRun>> runs = ColorsFormat::Read(input, textLength, MaxColors);
    budget.Check("ColorsFormat");
    if (!runs)
        return;
    if (lengthOf(*runs) != textLength)
        fail("ColorsFormat", "the colours do not cover the text");
    for (const ColorRun& run : *runs) {
        if (run.length == 0)
            fail("ColorsFormat", "an empty run");
        if (run.color && !ColorsFormat::Writes(*run.color))
            fail("ColorsFormat", "a colour no box writes");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt's CSS reader warns of every colour it cannot read; fatal messages still abort.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    readAsHtml(input);
    readAsColorsFormat(input);
    return 0;
}
