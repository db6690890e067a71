// The two commands on large texts, beside the bare scan that no box can beat and the
// colouring as first designed. Each size runs best in a process of its own, so that
// the peak resident memory it reports belongs to that size (./bench/run does so).

#include "BenchForm.h"
#include "BenchTexts.h"
#include "HtmlPaste.h"
#include "KeywordScans.h"
#include "Typing.h"
#include "richedit/RichEdit.h"
#include "richedit/RichEditLines.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <climits>
#include <functional>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t KB = 1000;
constexpr std::size_t MB = 1000 * KB;
constexpr std::size_t Sizes[] = { 10 * KB, 100 * KB, 1 * MB, 10 * MB };
// Sizes a hundred times apart show whether a key's cost grows with the text.
constexpr std::size_t TypingSizes[] = { 10 * KB, 1 * MB, 10 * MB };
// Text pasted from a browser as coloured HTML.
constexpr std::size_t HtmlPasteSizes[] = { 1 * MB, 10 * MB };
// The colouring as first designed is quadratic: beyond this it would run for hours.
constexpr std::size_t LargestQuadraticSize = 100 * KB;
constexpr KeywordDensity Densities[] = { KeywordDensity::Dense, KeywordDensity::Sparse };
// Prose of every script is laid out and selected at these sizes, beside Latin prose.
constexpr std::size_t ProseSizes[] = { 1 * MB, 10 * MB };
constexpr ProseScript ProseScripts[] = { ProseScript::Latin, ProseScript::Hebrew, ProseScript::Arabic,
    ProseScript::Chinese, ProseScript::Mixed };

BenchForm* Bench = nullptr;
long long ResidentAtStart = 0;

// One text of each sort at a time, so that the memory figures hold only the text being
// measured: make(size, kind) is called again only for another size or kind.
template <typename Kind>
const std::string& oneTextAtATime(std::size_t size, Kind kind, std::string (*make)(std::size_t, Kind))
{
    static std::string text;
    static std::size_t textSize = 0;
    static Kind textKind {};
    if (text.empty() || textSize != size || textKind != kind) {
        text.clear();
        text.shrink_to_fit();
        text = make(size, kind);
        textSize = size;
        textKind = kind;
    }
    return text;
}

const std::string& benchText(std::size_t size, KeywordDensity density)
{
    return oneTextAtATime(size, density, &MakeBenchText);
}

int iterationsFor(std::size_t size)
{
    if (size >= 10 * MB)
        return 3;
    if (size >= 1 * MB)
        return 5;
    if (size >= 100 * KB)
        return 10;
    return 30;
}

void reportMemory(benchmark::State& state, std::size_t size)
{
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["peak_rss"] = static_cast<double>(PeakResidentBytes());
    state.counters["rss_at_start"] = static_cast<double>(ResidentAtStart);
}

// The box with the text just pasted: shown, but still wrapping in the background.
void pasteFresh(const std::string& text)
{
    Bench->paste(text);
    Bench->waitUntilReadyToPaint();
}

// The box with the text pasted a while ago: everything wrapped.
void pasteAndSettle(const std::string& text)
{
    pasteFresh(text);
    Bench->waitUntilIdle();
}

// Position by position, so that checking adds little to the peak memory measured.
void checkColours(benchmark::State& state, const std::string& text)
{
    std::vector<KeywordColour> expected(text.size(), KeywordColour::None);
    ScanKeywords(text, expected);
    constexpr TColor byCode[] = { clWindowText, clRed, clBlue, clGreen };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (Bench->box()->ColorAt(static_cast<int>(i)) != byCode[static_cast<int>(expected[i])]) {
            state.SkipWithError("the box's colours differ from the bare scan's");
            return;
        }
    }
}

void benchPaste(benchmark::State& state, std::size_t size, KeywordDensity density)
{
    const std::string& text = benchText(size, density);
    for (auto _ : state) {
        state.PauseTiming();
        pasteAndSettle("");
        state.ResumeTiming();
        Bench->paste(text);
        Bench->waitUntilReadyToPaint();
    }
    reportMemory(state, size);
}

void benchWrapInBackground(benchmark::State& state, std::size_t size, KeywordDensity density)
{
    const std::string& text = benchText(size, density);
    for (auto _ : state) {
        state.PauseTiming();
        pasteFresh(text);
        state.ResumeTiming();
        Bench->waitUntilIdle();
    }
    reportMemory(state, size);
}

// From setting the text until the box has wrapped all of it: what the engine's layout
// of the whole text costs.
void benchLayOutEverything(benchmark::State& state, std::size_t size, KeywordDensity density)
{
    const std::string& text = benchText(size, density);
    for (auto _ : state) {
        state.PauseTiming();
        pasteAndSettle("");
        state.ResumeTiming();
        pasteAndSettle(text);
    }
    reportMemory(state, size);
}

const std::string& proseText(std::size_t size, ProseScript script)
{
    return oneTextAtATime(size, script, &MakeProse);
}

// The same for prose of a script: Hebrew and Arabic the engine lays out through Qt's
// shaping and draws in the order of the bidirectional algorithm.
void benchLayOutProse(benchmark::State& state, std::size_t size, ProseScript script)
{
    const std::string& text = proseText(size, script);
    // The first text of a script in a process also finds the fallback fonts it needs
    // (for a character no installed font has, Qt opens every one, about 0.1 s in all):
    // a cost once a process, whatever the size, paid here before the timing, as the
    // select row's first paste pays it.
    pasteAndSettle(text);
    for (auto _ : state) {
        state.PauseTiming();
        pasteAndSettle("");
        state.ResumeTiming();
        pasteAndSettle(text);
    }
    reportMemory(state, size);
    pasteAndSettle("");
}

// 選擇 on the last line of prose right after pasting it: the box lays out every line
// before it first.
void benchSelectLastLineOfProse(benchmark::State& state, std::size_t size, ProseScript script)
{
    const std::string& text = proseText(size, script);
    pasteAndSettle(text);
    const int lineNumber = Bench->box()->Lines()->Count() - 1;
    const int errorsBefore = Bench->errorsShown();
    for (auto _ : state) {
        state.PauseTiming();
        pasteAndSettle("");
        pasteFresh(text);
        Bench->typeLineNumber(lineNumber);
        state.ResumeTiming();
        Bench->clickButton2();
    }
    state.counters["line"] = lineNumber;
    reportMemory(state, size);
    pasteAndSettle("");
    if (Bench->errorsShown() != errorsBefore)
        state.SkipWithError("the select button showed an error");
}

void benchButton1(benchmark::State& state, std::size_t size, KeywordDensity density)
{
    const std::string& text = benchText(size, density);
    for (auto _ : state) {
        state.PauseTiming();
        pasteFresh(text);
        state.ResumeTiming();
        Bench->clickButton1();
        Bench->waitUntilReadyToPaint();
    }
    reportMemory(state, size);
    checkColours(state, text);
}

// Every keyword already coloured: the colours around them must be read back.
void benchButton1Again(benchmark::State& state, std::size_t size, KeywordDensity density)
{
    const std::string& text = benchText(size, density);
    for (auto _ : state) {
        state.PauseTiming();
        pasteFresh(text);
        Bench->clickButton1();
        Bench->waitUntilReadyToPaint();
        state.ResumeTiming();
        Bench->clickButton1();
        Bench->waitUntilReadyToPaint();
    }
    reportMemory(state, size);
    checkColours(state, text);
}

void benchBareScan(benchmark::State& state, std::size_t size, KeywordDensity density)
{
    const std::string& text = benchText(size, density);
    std::vector<KeywordColour> colours(text.size(), KeywordColour::None);
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = ScanKeywords(text, colours);
        benchmark::DoNotOptimize(colours.data());
        benchmark::ClobberMemory();
    }
    state.counters["matches"] = static_cast<double>(matches);
    reportMemory(state, size);
}

void benchFetchPerPosition(benchmark::State& state, std::size_t size, KeywordDensity density)
{
    const std::string& text = benchText(size, density);
    for (auto _ : state) {
        state.PauseTiming();
        pasteFresh(text);
        state.ResumeTiming();
        ColourKeywordsFetchingPerPosition(Bench->box());
        Bench->waitUntilReadyToPaint();
    }
    reportMemory(state, size);
    checkColours(state, text);
}

enum class LineChoice {
    Last,
    Middle,
    BeyondAnyText,
};

int lineNumberFor(LineChoice choice, const std::string& text)
{
    if (choice == LineChoice::BeyondAnyText)
        return INT_MAX;
    pasteAndSettle(text);
    const int lines = Bench->box()->Lines()->Count();
    return choice == LineChoice::Last ? lines - 1 : lines / 2;
}

void benchButton2(
    benchmark::State& state, std::size_t size, KeywordDensity density, LineChoice choice, bool settled)
{
    const std::string& text = benchText(size, density);
    const int lineNumber = lineNumberFor(choice, text);
    const int errorsBefore = Bench->errorsShown();
    for (auto _ : state) {
        state.PauseTiming();
        if (settled)
            pasteAndSettle(text);
        else
            pasteFresh(text);
        Bench->typeLineNumber(lineNumber);
        state.ResumeTiming();
        Bench->clickButton2();
    }
    state.counters["line"] = lineNumber;
    reportMemory(state, size);
    if (Bench->errorsShown() != errorsBefore)
        state.SkipWithError("the select button showed an error");
}

// A copy that never reaches the clipboard would stall the run rather than fail it.
constexpr int ClipboardLimitMs = 60'000;

// Reads every format the clipboard offers, as the program pasted into would, so that
// data made only when asked for is counted too. The total bytes, or -1 if nothing came.
qsizetype readClipboardWhenFilled()
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ClipboardLimitMs) {
        QCoreApplication::sendPostedEvents();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data && !data->formats().isEmpty()) {
            qsizetype bytes = 0;
            for (const QString& format : data->formats())
                bytes += data->data(format).size();
            return bytes;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return -1;
}

// Select all, then Ctrl+C, on a coloured text: the time from Ctrl+C until the
// clipboard holds the data.
void benchCopyColoured(benchmark::State& state, std::size_t size)
{
    const std::string& text = benchText(size, KeywordDensity::Dense);
    pasteAndSettle(text);
    Bench->clickButton1();
    Bench->waitUntilIdle();
    Bench->focusBox();
    QTest::keyClick(Bench->box(), Qt::Key_A, Qt::ControlModifier);
    Bench->waitUntilIdle();
    std::vector<double> seconds;
    qsizetype bytes = 0;
    for (auto _ : state) {
        QGuiApplication::clipboard()->clear();
        Bench->waitUntilIdle();
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(Bench->box(), Qt::Key_C, Qt::ControlModifier);
        bytes = readClipboardWhenFilled();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(seconds.back());
    }
    QGuiApplication::clipboard()->clear();
    state.counters["clipboard_bytes"] = static_cast<double>(bytes);
    RecordWaits(state, seconds);
    if (bytes < static_cast<qsizetype>(text.size()))
        state.SkipWithError("the clipboard lacks the copied text");
}

// The peak memory while three commands colour a large text and three undos follow:
// whatever keeps the colours for undo must not multiply the memory of the text.
void benchUndoMemory(benchmark::State& state, std::size_t size)
{
    const std::string& text = benchText(size, KeywordDensity::Dense);
    ForgetTypingText();
    pasteAndSettle(text);
    const int middleLine = Bench->box()->Lines()->Count() / 2;
    Bench->focusBox();
    long long residentBefore = 0;
    for (auto _ : state) {
        // What earlier cases freed goes back to the system, so that the peak starts
        // from what this case holds.
        malloc_trim(0);
        ResetPeakResidentBytes();
        residentBefore = ResidentBytes();
        Bench->clickButton1();
        Bench->waitUntilReadyToPaint();
        Bench->typeLineNumber(middleLine);
        Bench->clickButton2();
        Bench->waitUntilReadyToPaint();
        Bench->clickButton1();
        Bench->waitUntilReadyToPaint();
        for (int undo = 0; undo < 3; ++undo) {
            QTest::keyClick(Bench->box(), Qt::Key_Z, Qt::ControlModifier);
            Bench->waitUntilReadyToPaint();
        }
        Bench->waitUntilIdle();
    }
    reportMemory(state, size);
    state.counters["rss_before"] = static_cast<double>(residentBefore);
}

using BenchCase = std::function<void(benchmark::State&)>;

void add(const std::string& name, std::optional<int> iterations, BenchCase run)
{
    auto* bench = benchmark::RegisterBenchmark(name.c_str(), std::move(run));
    bench->Unit(benchmark::kMillisecond)->UseRealTime();
    if (iterations)
        bench->Iterations(*iterations);
}

void registerSize(std::size_t size)
{
    const int iterations = iterationsFor(size);
    for (const KeywordDensity density : Densities) {
        const std::string suffix = "/" + std::string(DensityName(density)) + "/" + std::to_string(size);
        const auto with = [&](auto function, auto... extra) {
            return [=](benchmark::State& state) {
                function(state, size, density, extra...);
            };
        };
        add("paste" + suffix, iterations, with(benchPaste));
        add("wrap" + suffix, iterations, with(benchWrapInBackground));
        add("layout" + suffix, iterations, with(benchLayOutEverything));
        add("button1" + suffix, iterations, with(benchButton1));
        add("button1_again" + suffix, iterations, with(benchButton1Again));
        add("scan" + suffix, std::nullopt, with(benchBareScan));
        if (size <= LargestQuadraticSize)
            add("design" + suffix, size < LargestQuadraticSize ? 3 : 1, with(benchFetchPerPosition));
        add("button2_last" + suffix, iterations, with(benchButton2, LineChoice::Last, false));
        add("button2_middle" + suffix, iterations, with(benchButton2, LineChoice::Middle, false));
        add("button2_max" + suffix, iterations, with(benchButton2, LineChoice::BeyondAnyText, false));
        add("button2_last_settled" + suffix, iterations, with(benchButton2, LineChoice::Last, true));
    }
    if (std::find(std::begin(ProseSizes), std::end(ProseSizes), size) != std::end(ProseSizes)) {
        for (const ProseScript script : ProseScripts) {
            const std::string suffix
                = "/" + std::string(ProseScriptName(script)) + "/" + std::to_string(size);
            add("layout" + suffix, iterations,
                [size, script](benchmark::State& state) { benchLayOutProse(state, size, script); });
            add("button2_last" + suffix, iterations,
                [size, script](benchmark::State& state) { benchSelectLastLineOfProse(state, size, script); });
        }
        RegisterProseTypingBenchmarks(Bench, size);
    }
    if (std::find(std::begin(TypingSizes), std::end(TypingSizes), size) != std::end(TypingSizes))
        RegisterTypingBenchmarks(Bench, size);
    if (std::find(std::begin(HtmlPasteSizes), std::end(HtmlPasteSizes), size) != std::end(HtmlPasteSizes))
        RegisterHtmlPasteBenchmarks(Bench, size);
    const std::string suffix = "/" + std::to_string(size);
    benchmark::RegisterBenchmark(("colours/copy" + suffix).c_str(),
        [size](benchmark::State& state) { benchCopyColoured(state, size); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    add("colours/undo_memory" + suffix, 1, [size](benchmark::State& state) { benchUndoMemory(state, size); });
}

// --tintpad_size=BYTES keeps one of the sizes; without it every size runs.
std::optional<std::size_t> takeSizeArgument(int& argc, char** argv)
{
    constexpr std::string_view flag = "--tintpad_size=";
    std::optional<std::size_t> size;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(flag))
            size = std::stoull(std::string(argument.substr(flag.size())));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    const std::optional<std::size_t> onlySize = takeSizeArgument(argc, argv);
    BenchForm form;
    Bench = &form;
    ResidentAtStart = ResidentBytes();
    for (const std::size_t size : Sizes) {
        if (!onlySize || *onlySize == size)
            registerSize(size);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench = nullptr;
    return 0;
}
