#include "Typing.h"

#include "BenchForm.h"
#include "BenchTexts.h"
#include "richedit/RichEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCharFormat>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MB = 1000 * 1000;
// A quick typist's gap between keys; background work the box schedules gets this long.
constexpr int GapBetweenKeysMs = 50;
// From the end of a paste or a click to the next key, as a person would take.
constexpr int GapAfterCommandMs = 300;
// What a person might copy from elsewhere and paste in the middle of their text.
constexpr char ShortLine[] = "a line copied from a letter";

struct Key
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

constexpr Key Character { "character", Qt::Key_X, Qt::NoModifier };
constexpr Key Enter { "enter", Qt::Key_Return, Qt::NoModifier };
constexpr Key CaretLeft { "left", Qt::Key_Left, Qt::NoModifier };
constexpr Key PasteShortLine { "paste_line", Qt::Key_V, Qt::ControlModifier };
constexpr Key PasteWholeText { "paste", Qt::Key_V, Qt::ControlModifier };
constexpr Key KeysAtPlaces[] = {
    Character,
    Enter,
    { "backspace", Qt::Key_Backspace, Qt::NoModifier },
    { "delete", Qt::Key_Delete, Qt::NoModifier },
    CaretLeft,
    // Moves by laid-out line, so it needs the wrapping around the caret.
    { "down", Qt::Key_Down, Qt::NoModifier },
    PasteShortLine,
};
constexpr Key FirstKeysAfterPaste[] = { Character, CaretLeft, Enter };

enum class Place {
    Start,
    Middle,
    End,
};
constexpr Place Places[] = { Place::Start, Place::Middle, Place::End };

const char* placeName(Place place)
{
    switch (place) {
    case Place::Start:
        return "start";
    case Place::Middle:
        return "middle";
    case Place::End:
        return "end";
    }
    return "";
}

BenchForm* Bench = nullptr;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The ordinary text of one size, kept between the cases; the box holds it laid out
// and uncoloured while BoxHoldsSettledText is true.
std::string TypingText;
bool BoxHoldsSettledText = false;

const std::string& ordinaryText(std::size_t size)
{
    if (TypingText.size() != size) {
        TypingText.clear();
        TypingText.shrink_to_fit();
        BoxHoldsSettledText = false;
        TypingText = MakeOrdinaryText(size);
    }
    return TypingText;
}

// Pasting 10 MB and laying it out takes seconds: the cases that leave the text as they
// found it share one paste.
const std::string& settledText(std::size_t size)
{
    const std::string& text = ordinaryText(size);
    if (!BoxHoldsSettledText || Bench->box()->TextLength() != static_cast<int>(text.size())) {
        Bench->paste(text);
        Bench->waitUntilIdle();
        BoxHoldsSettledText = true;
    }
    return text;
}

int iterationsAtPlaces(std::size_t size)
{
    return size >= 10 * MB ? 10 : size >= 1 * MB ? 15 : 20;
}

int iterationsAfterCommands(std::size_t size)
{
    return size >= 10 * MB ? 3 : size >= 1 * MB ? 5 : 10;
}

// Between two ASCII letters, so that one Backspace or Delete takes one byte and a
// step left is a step of one position.
int positionInWord(const std::string& text, Place place)
{
    const auto insideWord = [&text](std::size_t p) {
        return std::isalpha(static_cast<unsigned char>(text[p - 1]))
            && std::isalpha(static_cast<unsigned char>(text[p]));
    };
    if (place == Place::Start) {
        for (std::size_t p = 1; p < text.size(); ++p) {
            if (insideWord(p))
                return static_cast<int>(p);
        }
    } else {
        for (std::size_t p = place == Place::Middle ? text.size() / 2 : text.size() - 1; p > 0; --p) {
            if (insideWord(p))
                return static_cast<int>(p);
        }
    }
    return 0;
}

void setClipboard(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void placeCaret(int position)
{
    Bench->box()->SetSelStart(position);
    // An empty selection of the same place, but this one scrolls the caret into view.
    Bench->box()->SetSelLength(0);
}

template <typename Press> double secondsUntilPainted(Press press)
{
    const auto start = std::chrono::steady_clock::now();
    press();
    Bench->waitUntilReadyToPaint();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double secondsUntilPainted(const Key& key)
{
    return secondsUntilPainted([&key] { QTest::keyClick(Bench->box(), key.key, key.modifiers); });
}

// What an input method asks after each of its events: where the caret is, for its
// candidate window, and the text around it.
void answerInputMethod()
{
    QInputMethodQueryEvent query(Qt::ImQueryAll);
    QCoreApplication::sendEvent(Bench->box(), &query);
}

// What fcitx5 with Chewing sends for the tone key that completes 你: the composed
// character, underlined, the cursor after it. Enter then commits it.
void sendComposed(const QString& text)
{
    QTextCharFormat underlined;
    underlined.setUnderlineStyle(QTextCharFormat::DashUnderline);
    QInputMethodEvent event(text,
        { { QInputMethodEvent::TextFormat, 0, int(text.size()), underlined },
            { QInputMethodEvent::Cursor, int(text.size()), 1, 0 } });
    QCoreApplication::sendEvent(Bench->box(), &event);
    answerInputMethod();
}

void sendCommitted(const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(Bench->box(), &event);
    answerInputMethod();
}

// Puts the text and the caret back as they were before the key, through the box's own
// calls so that no second key is timed. False when the key changed nothing.
bool undoKey(const std::string& text, int position, int lengthBefore)
{
    TRichEdit* box = Bench->box();
    const int length = box->TextLength();
    const int caret = box->CaretPosition();
    if (length > lengthBefore) {
        box->SetSelStart(position);
        box->SetSelLength(length - lengthBefore);
        box->SetSelText("");
    } else if (length < lengthBefore) {
        const int removed = lengthBefore - length;
        const int from = caret < position ? position - removed : position;
        box->SetSelStart(from);
        box->SetSelText(text.substr(from, removed));
    } else if (caret == position) {
        return false;
    }
    placeCaret(position);
    return true;
}

// Times one key after another at the same place in the settled text, each undone before
// the next; timedKey sends what is timed and gives its wait.
void timeKeysAtPlace(
    benchmark::State& state, const std::string& text, int position, const std::function<double()>& timedKey)
{
    Bench->focusBox();
    placeCaret(position);
    std::vector<double> seconds;
    for (auto _ : state) {
        Bench->letTimePass(GapBetweenKeysMs);
        const int lengthBefore = Bench->box()->TextLength();
        seconds.push_back(timedKey());
        state.SetIterationTime(seconds.back());
        if (!undoKey(text, position, lengthBefore)) {
            state.SkipWithError("the key changed neither the text nor the caret");
            break;
        }
    }
    if (Bench->box()->Text() != text) {
        BoxHoldsSettledText = false;
        state.SkipWithError("the text differs after undoing the keys");
    }
    RecordWaits(state, seconds);
}

void benchKeyAtPlace(benchmark::State& state, std::size_t size, Key key, Place place)
{
    const std::string& text = settledText(size);
    setClipboard(ShortLine);
    const int position = positionInWord(text, place);
    timeKeysAtPlace(state, text, position, [&] { return secondsUntilPainted(key); });
    state.counters["position"] = position;
}

// An input method's composing key and then its commit, one of the two timed.
void benchComposingAtPlace(benchmark::State& state, std::size_t size, Place place, bool timeCommit)
{
    const std::string& text = settledText(size);
    const QString ni = QStringLiteral("你");
    timeKeysAtPlace(state, text, positionInWord(text, place), [&] {
        const double composing = secondsUntilPainted([&] { sendComposed(ni); });
        Bench->letTimePass(GapBetweenKeysMs);
        const double committing = secondsUntilPainted([&] { sendCommitted(ni); });
        return timeCommit ? committing : composing;
    });
}

void benchFirstKeyAfterPaste(benchmark::State& state, std::size_t size, Key key)
{
    const std::string& text = ordinaryText(size);
    setClipboard(text);
    Bench->focusBox();
    BoxHoldsSettledText = false;
    std::vector<double> seconds;
    std::vector<double> pastes;
    for (auto _ : state) {
        Bench->paste("");
        Bench->waitUntilIdle();
        pastes.push_back(secondsUntilPainted(PasteWholeText));
        Bench->letTimePass(GapAfterCommandMs);
        seconds.push_back(secondsUntilPainted(key));
        state.SetIterationTime(seconds.back());
    }
    if (Bench->box()->TextLength() < static_cast<int>(text.size()))
        state.SkipWithError("Ctrl+V did not paste the text");
    QGuiApplication::clipboard()->clear();
    if (!pastes.empty())
        state.counters["paste_median_ms"] = 1e3 * median(pastes);
    RecordWaits(state, seconds);
}

void benchFirstKeyAfterButton1(benchmark::State& state, std::size_t size)
{
    std::vector<double> seconds;
    for (auto _ : state) {
        // Uncoloured and laid out every time, as when a person clicks for the first time.
        settledText(size);
        Bench->focusBox();
        Bench->clickButton1();
        BoxHoldsSettledText = false;
        Bench->waitUntilReadyToPaint();
        Bench->letTimePass(GapAfterCommandMs);
        seconds.push_back(secondsUntilPainted(Character));
        state.SetIterationTime(seconds.back());
    }
    RecordWaits(state, seconds);
}

template <typename Function> void add(const std::string& name, int iterations, Function run)
{
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(iterations);
}

} // namespace

void RegisterTypingBenchmarks(BenchForm* bench, std::size_t size)
{
    Bench = bench;
    const std::string suffix = "/" + std::to_string(size);
    for (const Place place : Places) {
        for (const Key& key : KeysAtPlaces) {
            add(std::string("typing/") + key.name + "/" + placeName(place) + suffix, iterationsAtPlaces(size),
                [=](benchmark::State& state) { benchKeyAtPlace(state, size, key, place); });
        }
        for (const bool timeCommit : { false, true }) {
            add(std::string("typing/") + (timeCommit ? "commit" : "compose") + "/" + placeName(place)
                    + suffix,
                iterationsAtPlaces(size),
                [=](benchmark::State& state) { benchComposingAtPlace(state, size, place, timeCommit); });
        }
    }
    for (const Key& key : FirstKeysAfterPaste) {
        add(std::string("typing/") + key.name + "/after_paste" + suffix, iterationsAfterCommands(size),
            [=](benchmark::State& state) { benchFirstKeyAfterPaste(state, size, key); });
    }
    add(std::string("typing/") + Character.name + "/after_button1" + suffix, iterationsAfterCommands(size),
        [=](benchmark::State& state) { benchFirstKeyAfterButton1(state, size); });
}

void ForgetTypingText()
{
    TypingText.clear();
    TypingText.shrink_to_fit();
    BoxHoldsSettledText = false;
    QGuiApplication::clipboard()->clear();
}

void RecordWaits(benchmark::State& state, const std::vector<double>& seconds)
{
    if (seconds.empty())
        return;
    state.counters["median_ms"] = 1e3 * median(seconds);
    state.counters["max_ms"] = 1e3 * *std::max_element(seconds.begin(), seconds.end());
}
