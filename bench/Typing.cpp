#include "Typing.h"

#include "BenchForm.h"
#include "BenchTexts.h"
#include "richedit/RichEdit.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qpa/qwindowsysteminterface.h>
#include <string>
#include <thread>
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

// Keys pressed while the box still wraps a whole text just pasted, with the caret after it.
struct KeyFromOutside
{
    Key key;
    // What the keyboard's key types, if anything.
    const char* text;
};
constexpr KeyFromOutside KeysWhileWrapping[] = {
    { Character, "x" },
    { Enter, "\r" },
    { { "backspace", Qt::Key_Backspace, Qt::NoModifier }, "\b" },
    { CaretLeft, "" },
    { { "up", Qt::Key_Up, Qt::NoModifier }, "" },
    { { "page_up", Qt::Key_PageUp, Qt::NoModifier }, "" },
};
// The same in prose of other scripts: a key that types, one that moves in the text and
// one that moves by laid-out line.
constexpr KeyFromOutside ProseKeysWhileWrapping[] = {
    KeysWhileWrapping[0],
    KeysWhileWrapping[3],
    KeysWhileWrapping[4],
};
// A key that is never painted would stall the run rather than fail it.
constexpr int PaintLimitMs = 10'000;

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

// The prose of one size and script, kept between the cases; the box holds it laid out
// and uncoloured while BoxHoldsSettledText is true.
std::string TypingText;
ProseScript TypingScript = ProseScript::Latin;
bool BoxHoldsSettledText = false;

const std::string& proseText(std::size_t size, ProseScript script)
{
    if (TypingText.size() != size || TypingScript != script) {
        TypingText.clear();
        TypingText.shrink_to_fit();
        BoxHoldsSettledText = false;
        TypingText = MakeProse(size, script);
        TypingScript = script;
    }
    return TypingText;
}

const std::string& ordinaryText(std::size_t size)
{
    return proseText(size, ProseScript::Latin);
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

// Each key needs a paste of its own; enough of them for a median that one slow key
// does not decide.
int iterationsWhileWrapping(std::size_t size)
{
    return size >= 10 * MB ? 7 : 9;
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
QInputMethodEvent* composedEvent(const QString& text)
{
    QTextCharFormat underlined;
    underlined.setUnderlineStyle(QTextCharFormat::DashUnderline);
    return new QInputMethodEvent(text,
        { { QInputMethodEvent::TextFormat, 0, int(text.size()), underlined },
            { QInputMethodEvent::Cursor, int(text.size()), 1, 0 } });
}

QInputMethodEvent* committedEvent(const QString& text)
{
    auto* event = new QInputMethodEvent;
    event->setCommitString(text);
    return event;
}

void sendComposed(const QString& text)
{
    const std::unique_ptr<QInputMethodEvent> event(composedEvent(text));
    QCoreApplication::sendEvent(Bench->box(), event.get());
    answerInputMethod();
}

void sendCommitted(const QString& text)
{
    const std::unique_ptr<QInputMethodEvent> event(committedEvent(text));
    QCoreApplication::sendEvent(Bench->box(), event.get());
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

int laidOutRows(TRichEdit* box)
{
    const long lines = box->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    return int(box->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, lines - 1)
        + box->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, lines - 1));
}

using Clock = std::chrono::steady_clock;

// The wait for one event sent to the box from outside, as a keyboard or an input method
// sends it: from the moment it is sent, by a thread of its own at a moment of its own
// (in the middle of whatever the box is doing), until the box has handled it and then
// painted, while the event loop runs as it does for a person, timers and background
// work included. The timed event and the paints after it are delivered from here, so
// that the moment each has been handled is known.
class WaitFromOutside : public QObject
{
public:
    using IsTimed = std::function<bool(QEvent*)>;
    // Sends the events from its own thread; stores the moment it sends the timed one.
    using Send = std::function<void(std::atomic<Clock::rep>& sentAt)>;

    WaitFromOutside(TRichEdit* box, IsTimed isTimed)
        : box_(box)
        , isTimed_(std::move(isTimed))
    {
        box_->installEventFilter(this);
        box_->viewport()->installEventFilter(this);
    }
    ~WaitFromOutside() override
    {
        box_->viewport()->removeEventFilter(this);
        box_->removeEventFilter(this);
    }

    // The seconds from sending until painted; nothing if it was never painted.
    std::optional<double> run(const Send& send)
    {
        std::atomic<Clock::rep> sentAt { 0 };
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop_, &QEventLoop::quit);
        limit.start(PaintLimitMs);
        std::thread sender([&] { send(sentAt); });
        loop_.exec();
        sender.join();
        if (!paintedAt_)
            return std::nullopt;
        return std::chrono::duration<double>(*paintedAt_ - Clock::time_point(Clock::duration(sentAt.load())))
            .count();
    }

    // The box still had lines to wrap when the event arrived, many more than the event
    // itself adds.
    bool arrivedWhileWrapping() const { return rowsWhenHandled_ + 1 < laidOutRows(box_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (delivering_)
            return false;
        if (watched == box_ && !handled_ && isTimed_(event)) {
            rowsWhenHandled_ = laidOutRows(box_);
            deliver(watched, event);
            handled_ = true;
            return true;
        }
        if (watched == box_->viewport() && handled_ && !paintedAt_ && event->type() == QEvent::Paint) {
            deliver(watched, event);
            paintedAt_ = Clock::now();
            loop_.quit();
            return true;
        }
        return false;
    }

private:
    void deliver(QObject* watched, QEvent* event)
    {
        delivering_ = true;
        QCoreApplication::sendEvent(watched, event);
        delivering_ = false;
    }

    TRichEdit* box_;
    IsTimed isTimed_;
    QEventLoop loop_;
    bool delivering_ = false;
    bool handled_ = false;
    int rowsWhenHandled_ = 0;
    std::optional<Clock::time_point> paintedAt_;
};

// Replaces the text with a paste of the whole ordinary text from the keyboard (Ctrl+V),
// with the caret after it and the box wrapping it in the background.
void pasteWholeText()
{
    Bench->paste("");
    Bench->waitUntilIdle();
    secondsUntilPainted(PasteWholeText);
}

// GapAfterCommandMs after the paste, and a little later key by key: a person's key
// falls anywhere in a slice of background work.
Clock::time_point momentAfterPaste(int iteration)
{
    return Clock::now() + std::chrono::milliseconds(GapAfterCommandMs)
        + std::chrono::microseconds(370 * (iteration % 11));
}

// Runs one timed event from outside; false (and the benchmark skipped) if it was never painted.
bool timeFromOutside(benchmark::State& state, const WaitFromOutside::IsTimed& isTimed,
    const WaitFromOutside::Send& send, std::vector<double>& seconds, int& whileWrapping)
{
    WaitFromOutside wait(Bench->box(), isTimed);
    const std::optional<double> waited = wait.run(send);
    if (!waited) {
        state.SkipWithError("the box never painted after the key");
        return false;
    }
    seconds.push_back(*waited);
    state.SetIterationTime(*waited);
    Bench->waitUntilIdle();
    whileWrapping += wait.arrivedWhileWrapping() ? 1 : 0;
    return true;
}

void recordWhileWrapping(benchmark::State& state, const std::vector<double>& seconds, int whileWrapping)
{
    QGuiApplication::clipboard()->clear();
    state.counters["keys"] = double(seconds.size());
    state.counters["while_wrapping"] = whileWrapping;
    RecordWaits(state, seconds);
}

void benchKeyWhileWrapping(benchmark::State& state, std::size_t size, KeyFromOutside pressed,
    ProseScript script = ProseScript::Latin)
{
    setClipboard(proseText(size, script));
    Bench->focusBox();
    BoxHoldsSettledText = false;
    QWindow* window = Bench->form()->windowHandle();
    const QString text = QString::fromLatin1(pressed.text);
    std::vector<double> seconds;
    int whileWrapping = 0;
    for (auto _ : state) {
        pasteWholeText();
        const Clock::time_point at = momentAfterPaste(int(seconds.size()));
        const auto isKey = [](QEvent* event) {
            return event->type() == QEvent::KeyPress;
        };
        const auto press = [&](std::atomic<Clock::rep>& sentAt) {
            std::this_thread::sleep_until(at);
            sentAt = Clock::now().time_since_epoch().count();
            // As a keyboard's keys reach the program: queued for the event loop to deliver.
            using Interface = QWindowSystemInterface;
            Interface::handleKeyEvent<Interface::AsynchronousDelivery>(
                window, QEvent::KeyPress, pressed.key.key, pressed.key.modifiers, text);
            Interface::handleKeyEvent<Interface::AsynchronousDelivery>(
                window, QEvent::KeyRelease, pressed.key.key, pressed.key.modifiers, text);
        };
        if (!timeFromOutside(state, isKey, press, seconds, whileWrapping))
            break;
    }
    recordWhileWrapping(state, seconds, whileWrapping);
}

// An input method's composing key, or its commit, while the box wraps: posted from
// outside as an input method's messages arrive, each followed by its questions.
void benchInputMethodWhileWrapping(benchmark::State& state, std::size_t size, bool timeCommit)
{
    setClipboard(ordinaryText(size));
    Bench->focusBox();
    BoxHoldsSettledText = false;
    const QString ni = QStringLiteral("你");
    TRichEdit* box = Bench->box();
    std::vector<double> seconds;
    int whileWrapping = 0;
    for (auto _ : state) {
        pasteWholeText();
        const Clock::time_point at = momentAfterPaste(int(seconds.size()));
        const auto isTimed = [timeCommit](QEvent* event) {
            return event->type() == QEvent::InputMethod
                && static_cast<QInputMethodEvent*>(event)->commitString().isEmpty() != timeCommit;
        };
        const auto sendFromInputMethod = [&](std::atomic<Clock::rep>& sentAt) {
            const auto post = [box](QEvent* event) {
                QCoreApplication::postEvent(box, event);
                QCoreApplication::postEvent(box, new QInputMethodQueryEvent(Qt::ImQueryAll));
            };
            std::this_thread::sleep_until(timeCommit ? at - std::chrono::milliseconds(GapBetweenKeysMs) : at);
            if (!timeCommit)
                sentAt = Clock::now().time_since_epoch().count();
            post(composedEvent(ni));
            if (!timeCommit)
                return;
            std::this_thread::sleep_until(at);
            sentAt = Clock::now().time_since_epoch().count();
            post(committedEvent(ni));
        };
        if (!timeFromOutside(state, isTimed, sendFromInputMethod, seconds, whileWrapping))
            break;
        if (!timeCommit)
            sendCommitted(ni);
    }
    recordWhileWrapping(state, seconds, whileWrapping);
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
    for (const KeyFromOutside& pressed : KeysWhileWrapping) {
        add(std::string("typing/") + pressed.key.name + "/while_wrapping" + suffix,
            iterationsWhileWrapping(size),
            [=](benchmark::State& state) { benchKeyWhileWrapping(state, size, pressed); });
    }
    for (const bool timeCommit : { false, true }) {
        add(std::string("typing/") + (timeCommit ? "commit" : "compose") + "/while_wrapping" + suffix,
            iterationsWhileWrapping(size),
            [=](benchmark::State& state) { benchInputMethodWhileWrapping(state, size, timeCommit); });
    }
}

void RegisterProseTypingBenchmarks(BenchForm* bench, std::size_t size)
{
    Bench = bench;
    const std::string suffix = "/" + std::to_string(size);
    // Latin prose is the ordinary text of the rows above.
    for (const ProseScript script :
        { ProseScript::Hebrew, ProseScript::Arabic, ProseScript::Chinese, ProseScript::Mixed }) {
        for (const KeyFromOutside& pressed : ProseKeysWhileWrapping) {
            add(std::string("typing/") + pressed.key.name + "/while_wrapping_"
                    + std::string(ProseScriptName(script)) + suffix,
                iterationsWhileWrapping(size),
                [=](benchmark::State& state) { benchKeyWhileWrapping(state, size, pressed, script); });
        }
    }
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
