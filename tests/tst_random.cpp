// Random sequences of what a user can do to the main form, each applied to the real
// form and to TextModel; after every step the two must agree on the text, every byte's
// colour, the selection, the caret and the colour of typed text, and every few steps on
// the box's laid-out lines, which the model works out itself. Sessions come in two
// repertoires: editing and the two commands, and the same with cut, copy, paste from the
// box itself, undo and redo. Each session ends by undoing everything and redoing it.
//
// TINTPAD_RANDOM_SEED=<n> replays one seed in both repertoires; TINTPAD_RANDOM_STEPS=<n>
// sets the length of each sequence. scripts/random-sessions runs fresh seeds.

#include "BoxLayout.h"
#include "ColorLetters.h"
#include "FormFixture.h"
#include "IntegerGrammar.h"
#include "TextModel.h"
#include "richedit/RichEditLines.h"

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <deque>

namespace {

constexpr int DefaultSteps = 2000;
// Longer texts make each comparison slower without reaching new rules.
constexpr int TextLengthToShrinkAt = 1500;
// Every this many steps the box's laid-out lines are looked up and compared.
constexpr int LinesLookedUpEvery = 4;

const std::string InitialText = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";

int environmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Bytes as C would write them, so that a failure shows NULs and line breaks.
QString printable(std::string_view bytes)
{
    constexpr std::size_t Shown = 80;
    QString result;
    for (const unsigned char c : bytes.substr(0, Shown))
        result += c >= 0x20 && c < 0x7F ? QString(QChar(c)) : QString::asprintf("\\x%02X", c);
    if (bytes.size() > Shown)
        result += QString::asprintf("... (%zu bytes)", bytes.size());
    return result;
}

QString describeColors(const std::vector<TColor>& colors)
{
    return printable(ColorLetters::lettersOf(colors));
}

// Where two texts with their colours differ, or an empty text. Long texts are shown from
// a little before the first difference.
QString contentMismatch(const TextModel::ColoredText& box, const TextModel::ColoredText& expected)
{
    const auto from = [](std::size_t at) {
        return at < 20 ? 0 : at - 20;
    };
    if (box.text != expected.text) {
        const std::size_t at = from(
            std::mismatch(box.text.begin(), box.text.end(), expected.text.begin(), expected.text.end()).first
            - box.text.begin());
        return QString("text, from %1\n   box: %2\n model: %3")
            .arg(at)
            .arg(printable(std::string_view(box.text).substr(at)),
                printable(std::string_view(expected.text).substr(at)));
    }
    if (box.colors != expected.colors) {
        const std::size_t at
            = from(std::mismatch(box.colors.begin(), box.colors.end(), expected.colors.begin()).first
                - box.colors.begin());
        const std::string_view text = std::string_view(box.text).substr(at);
        return QString("colours, from %1, of \"%2\"\n   box: %3\n model: %4")
            .arg(at)
            .arg(printable(text), describeColors({ box.colors.begin() + at, box.colors.end() }),
                describeColors({ expected.colors.begin() + at, expected.colors.end() }));
    }
    return {};
}

} // namespace

enum class Repertoire {
    Editing,
    EditingWithHistory,
};
Q_DECLARE_METATYPE(Repertoire)

class RandomSession
{
public:
    RandomSession(FormFixture& fixture, quint32 seed, Repertoire repertoire)
        : fixture_(fixture)
        , random_(seed)
        , repertoire_(repertoire)
        , model_(InitialText)
    {
    }

    // One random action on both; returns what it did.
    QString step();
    // Where the box and the model disagree, or an empty text.
    QString mismatch() const;
    // Undoes everything back to the text the form started with, then redoes it all;
    // returns where the box went wrong, or an empty text.
    QString undoAllThenRedoAll();

private:
    // An action that Scintilla keeps as one undo step, and what undoing and redoing it
    // must give back. A caret of nullopt: the selection stays where it is.
    struct UndoStep
    {
        TextModel::ColoredText before;
        TextModel::ColoredText after;
        std::optional<int> caretAfterUndo;
        std::optional<int> caretAfterRedo;
    };

    TRichEdit* box() const { return fixture_.box(); }
    int bounded(int limit) { return limit <= 0 ? 0 : static_cast<int>(random_.bounded(limit)); }
    template <typename T> const T& pick(const std::vector<T>& choices)
    {
        return choices[bounded(static_cast<int>(choices.size()))];
    }
    int caretStop();
    int caretStopAfter(int start, int distance);
    // Selects a few characters, now and then a few hundred, as one copies or cuts them.
    std::pair<int, int> selectSomeText();
    std::string randomText();
    std::string randomTypedText();
    std::string randomLineNumber(int lines);

    QString insert();
    QString typeAt();
    QString deleteRange();
    QString colourThenType();
    QString selectThenType();
    QString paste();
    QString clickKeywords();
    QString clickSelectLine();
    QString copy();
    QString cut();
    QString pasteCopied();
    QString undoThenRedo();
    QString undoJustDone();
    QString redoJustUndone();

    void select(int start, int length);
    void clickButton(TButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(box(), key, modifiers);
    }
    TextModel::ColoredText boxContent() const { return { box()->Text(), box()->Colors() }; }
    std::vector<int> laidOutLineStarts() const;
    QString linesMismatch() const;
    // Actions that are one undo step each whenever they change the text or a colour.
    // replacedEnd: where the text the action replaced ended.
    void textReplaced(const TextModel::ColoredText& before, int replacedEnd);
    void colorsChanged(const TextModel::ColoredText& before);
    void undoOrRedoAsTheBoxDid(Qt::KeyboardModifiers modifiers, Qt::Key key);
    // Undo or redo of a step known to be one: its text and colours, and the caret where
    // given, else the selection as it was.
    void restoreModel(const TextModel::ColoredText& content, std::optional<int> caret);

    FormFixture& fixture_;
    QRandomGenerator random_;
    Repertoire repertoire_;
    TextModel model_;
    QStringList expectedErrors_;
    std::optional<UndoStep> justDone_;
    bool redoDue_ = false;
    int steps_ = 0;
};

int RandomSession::caretStop()
{
    int position = bounded(model_.length() + 1);
    while (!model_.isCaretStop(position))
        --position;
    return position;
}

int RandomSession::caretStopAfter(int start, int distance)
{
    int end = std::min(model_.length(), start + distance);
    while (!model_.isCaretStop(end))
        ++end;
    return end;
}

std::string RandomSession::randomText()
{
    static const std::vector<std::string> pieces = { "one", "two", "three", "twone", "someone", "One", "TWO",
        "four", "x", "abc ", " ", "  ", "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89", // 一二三
        "\xe4\xb8\xad\xe6\x96\x87", // 中文
        "\xc3\xa9", "\xc3\xa0\xc3\xbc", // é àü
        "\r\n", "\n", "\r", std::string(1, '\0'), std::string("a\0b", 3), "\r\r\n\n" };
    std::string text;
    for (int count = 1 + bounded(4); count > 0; --count)
        text += pick(pieces);
    if (bounded(10) == 0)
        text += std::string(40 + bounded(120), 'w'); // long enough to wrap
    return text;
}

std::string RandomSession::randomTypedText()
{
    static const std::vector<std::string> pieces
        = { "one", "two", "three", "tw", "o", "ne", "x", "Ab1", " " };
    std::string text;
    for (int count = 1 + bounded(3); count > 0; --count)
        text += pick(pieces);
    return text;
}

std::string RandomSession::randomLineNumber(int lines)
{
    switch (bounded(8)) {
    case 0:
    case 1:
    case 2:
        return std::to_string(bounded(lines + 3));
    case 3: {
        const int n = bounded(lines + 1);
        const std::vector<std::string> forms
            = { " " + std::to_string(n), "+" + std::to_string(n), QString::asprintf("$%X", n).toStdString(),
                  QString::asprintf("0x%x", n).toStdString(), QString::asprintf("X%X", n).toStdString() };
        return pick(forms);
    }
    case 4:
        return pick(
            std::vector<std::string> { "-1", "-7", "-2147483648", "2147483647", "$7FFFFFFF", "$FFFFFFFF" });
    case 5:
        return pick(std::vector<std::string> { "abc", "1.5", "4 ", "", "\t4", "- 1", "0x", "$", "2147483648",
            "-2147483649", "$100000000", std::string("4\0", 2), "\xe5\x9b\x9b" /* 四 */ });
    case 6:
        return std::string(1 + bounded(3000), static_cast<char>('0' + bounded(10))); // huge
    default:
        return std::to_string(static_cast<int>(random_.generate()));
    }
}

void RandomSession::select(int start, int length)
{
    box()->SetSelStart(start);
    box()->SetSelLength(length);
    model_.selectRange(start, length);
}

void RandomSession::textReplaced(const TextModel::ColoredText& before, int replacedEnd)
{
    if (repertoire_ == Repertoire::Editing || model_.content() == before)
        return;
    // Undo puts the caret after the text it brings back, or where the text it takes away
    // stood; redo where the action left it.
    justDone_ = UndoStep { before, model_.content(), replacedEnd, model_.caret() };
}

void RandomSession::colorsChanged(const TextModel::ColoredText& before)
{
    if (repertoire_ == Repertoire::Editing || model_.content() == before)
        return;
    justDone_ = UndoStep { before, model_.content(), std::nullopt, std::nullopt };
}

QString RandomSession::insert()
{
    const TextModel::ColoredText before = model_.content();
    const int position = caretStop();
    const std::string text = randomText();
    box()->SetSelStart(position);
    box()->SetSelText(text);
    model_.select(position, position);
    model_.replaceSelection(text);
    textReplaced(before, position);
    return QString("insert \"%1\" at %2").arg(printable(text)).arg(position);
}

QString RandomSession::typeAt()
{
    const int position = caretStop();
    box()->SetSelStart(position);
    model_.select(position, position);
    if (bounded(4) == 0) {
        press(Qt::Key_Return);
        model_.replaceSelection("\r");
        return QString("press Return at %1").arg(position);
    }
    const std::string text = randomTypedText();
    QTest::keyClicks(box(), QString::fromStdString(text));
    model_.replaceSelection(text);
    return QString("type \"%1\" at %2").arg(printable(text)).arg(position);
}

QString RandomSession::deleteRange()
{
    const TextModel::ColoredText before = model_.content();
    const int start = caretStop();
    const int end = caretStopAfter(start, 1 + bounded(bounded(8) == 0 ? 400 : 12));
    select(start, end - start);
    const bool byKey = bounded(2) == 0;
    if (byKey)
        press(Qt::Key_Delete);
    else
        box()->SetSelText("");
    model_.replaceSelection("");
    textReplaced(before, end);
    return QString("delete %1..%2 %3").arg(start).arg(end).arg(byKey ? "with Delete" : "with SetSelText");
}

QString RandomSession::colourThenType()
{
    static const std::vector<TColor> colors = { clRed, clBlue, clGreen, clFuchsia, clWindowText };
    const int position = caretStop();
    const TColor color = pick(colors);
    const std::string text = randomTypedText();
    box()->SetSelStart(position);
    box()->SelAttributes()->SetColor(color);
    QTest::keyClicks(box(), QString::fromStdString(text));
    model_.select(position, position);
    model_.setSelectionColor(color);
    model_.replaceSelection(text);
    return QString("colour %1 at %2, type \"%3\"")
        .arg(ColorLetters::letterOf(color))
        .arg(position)
        .arg(printable(text));
}

QString RandomSession::selectThenType()
{
    const int start = caretStop();
    const int end = caretStopAfter(start, bounded(10));
    select(start, end - start);
    const std::string text = randomTypedText();
    QTest::keyClicks(box(), QString::fromStdString(text));
    model_.replaceSelection(text);
    return QString("select %1..%2, type \"%3\"").arg(start).arg(end).arg(printable(text));
}

QString RandomSession::paste()
{
    const TextModel::ColoredText before = model_.content();
    // A NUL ends the clipboard's text for most programs; it reaches the box by SetSelText.
    std::string text = randomText();
    std::erase(text, '\0');
    const int position = caretStop();
    QApplication::clipboard()->setText(QString::fromStdString(text));
    model_.setClipboard({ text, {} });
    box()->SetSelStart(position);
    press(Qt::Key_V, Qt::ControlModifier);
    model_.select(position, position);
    model_.paste();
    textReplaced(before, position);
    return QString("paste \"%1\" at %2").arg(printable(text)).arg(position);
}

QString RandomSession::clickKeywords()
{
    const TextModel::ColoredText before = model_.content();
    clickButton(fixture_.form()->Button1);
    model_.colourKeywords();
    colorsChanged(before);
    return "click 前三個";
}

QString RandomSession::clickSelectLine()
{
    const TextModel::ColoredText before = model_.content();
    const std::vector<int> lineStarts = laidOutLineStarts();
    const std::string lineNumber = randomLineNumber(static_cast<int>(lineStarts.size()));
    TEdit* edit = fixture_.form()->Edit1;
    const bool typed = bounded(3) == 0 && lineNumber.size() < 20
        && std::all_of(lineNumber.begin(), lineNumber.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (typed) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromStdString(lineNumber));
    } else {
        edit->SetText(lineNumber);
    }
    clickButton(fixture_.form()->Button2);
    if (const std::optional<int> n = IntegerGrammar::parse(lineNumber))
        model_.selectLine(*n, lineStarts);
    else
        expectedErrors_ << Application->Title() + "|"
                + QString::fromStdString(IntegerGrammar::errorMessage(lineNumber)) + ".";
    colorsChanged(before);
    return QString("%1 \"%2\" into Edit1, click 選擇").arg(typed ? "type" : "put").arg(printable(lineNumber));
}

std::pair<int, int> RandomSession::selectSomeText()
{
    const int start = caretStop();
    const int end = caretStopAfter(start, bounded(bounded(8) == 0 ? 200 : 20));
    select(start, end - start);
    return { start, end };
}

QString RandomSession::copy()
{
    const auto [start, end] = selectSomeText();
    press(Qt::Key_C, Qt::ControlModifier);
    model_.copy();
    return QString("select %1..%2, Ctrl+C").arg(start).arg(end);
}

QString RandomSession::cut()
{
    const TextModel::ColoredText before = model_.content();
    const auto [start, end] = selectSomeText();
    press(Qt::Key_X, Qt::ControlModifier);
    model_.cut();
    textReplaced(before, end);
    return QString("select %1..%2, Ctrl+X").arg(start).arg(end);
}

QString RandomSession::pasteCopied()
{
    // An empty clipboard pastes nothing, not even over a selection.
    if (model_.clipboard().text.empty())
        return copy();
    const TextModel::ColoredText before = model_.content();
    const int start = caretStop();
    const int end = caretStopAfter(start, bounded(3) == 0 ? bounded(10) : 0);
    select(start, end - start);
    press(Qt::Key_V, Qt::ControlModifier);
    model_.paste();
    textReplaced(before, end);
    return QString("select %1..%2, Ctrl+V \"%3\"")
        .arg(start)
        .arg(end)
        .arg(printable(model_.clipboard().text));
}

// How far one undo reaches depends on how Scintilla grouped the typing before it, and
// so does where it leaves the caret: after each of these keys the model takes the text
// and the selection the box shows, and only what the model knew before the first key
// is checked, after the last.
void RandomSession::undoOrRedoAsTheBoxDid(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    press(key, modifiers);
    model_.restore(boxContent());
    const int start = box()->SelStart();
    const int caret = box()->CaretPosition();
    model_.select(caret == start ? start + box()->SelLength() : start, caret);
}

QString RandomSession::undoThenRedo()
{
    const int times = 1 + bounded(6);
    const bool shiftZ = bounded(2) == 0;
    const TextModel::ColoredText before = model_.content();
    for (int i = 0; i < times; ++i)
        undoOrRedoAsTheBoxDid(Qt::ControlModifier, Qt::Key_Z);
    for (int i = 0; i < times; ++i) {
        if (shiftZ)
            undoOrRedoAsTheBoxDid(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        else
            undoOrRedoAsTheBoxDid(Qt::ControlModifier, Qt::Key_Y);
    }
    model_.restore(before);
    return QString("Ctrl+Z %1 times, then %2 as often").arg(times).arg(shiftZ ? "Ctrl+Shift+Z" : "Ctrl+Y");
}

void RandomSession::restoreModel(const TextModel::ColoredText& content, std::optional<int> caret)
{
    model_.restore(content);
    if (caret)
        model_.select(*caret, *caret);
}

QString RandomSession::undoJustDone()
{
    press(Qt::Key_Z, Qt::ControlModifier);
    restoreModel(justDone_->before, justDone_->caretAfterUndo);
    redoDue_ = true;
    return "Ctrl+Z right after it";
}

QString RandomSession::redoJustUndone()
{
    press(Qt::Key_Y, Qt::ControlModifier);
    restoreModel(justDone_->after, justDone_->caretAfterRedo);
    redoDue_ = false;
    justDone_.reset();
    return "Ctrl+Y right after that";
}

QString RandomSession::step()
{
    ++steps_;
    if (redoDue_) {
        if (bounded(2) == 0)
            return redoJustUndone();
        // A new edit where the undone step was: the box forgets what it could redo.
        redoDue_ = false;
        justDone_.reset();
        return "then " + insert();
    }
    // Only sessions with undo in their repertoire note a step just done.
    if (justDone_ && bounded(3) == 0)
        return undoJustDone();
    justDone_.reset();
    std::vector<std::pair<int, QString (RandomSession::*)()>> actions = {
        { 20, &RandomSession::insert },
        { 10, &RandomSession::typeAt },
        { 12, &RandomSession::deleteRange },
        { 10, &RandomSession::colourThenType },
        { 6, &RandomSession::selectThenType },
        { 5, &RandomSession::paste },
        { 10, &RandomSession::clickKeywords },
        { 15, &RandomSession::clickSelectLine },
    };
    if (repertoire_ == Repertoire::EditingWithHistory) {
        actions.insert(actions.end(),
            {
                { 5, &RandomSession::copy },
                { 5, &RandomSession::cut },
                { 6, &RandomSession::pasteCopied },
                { 6, &RandomSession::undoThenRedo },
            });
    }
    if (model_.length() > TextLengthToShrinkAt) {
        int half = model_.length() / 2;
        while (!model_.isCaretStop(half))
            ++half;
        select(0, half);
        box()->SetSelText("");
        model_.replaceSelection("");
    }
    int total = 0;
    for (const auto& action : actions)
        total += action.first;
    int chosen = bounded(total);
    for (const auto& [weight, action] : actions) {
        if (chosen < weight)
            return (this->*action)();
        chosen -= weight;
    }
    return {};
}

QString RandomSession::mismatch() const
{
    if (const QString difference = contentMismatch(boxContent(), model_.content()); !difference.isEmpty())
        return difference;
    if (box()->SelStart() != model_.selStart() || box()->SelLength() != model_.selLength()
        || box()->CaretPosition() != model_.caret())
        return QString("selection (start, length, caret)\n   box: %1 %2 %3\n model: %4 %5 %6")
            .arg(box()->SelStart())
            .arg(box()->SelLength())
            .arg(box()->CaretPosition())
            .arg(model_.selStart())
            .arg(model_.selLength())
            .arg(model_.caret());
    if (box()->SelAttributes()->Color() != model_.selectionColor())
        return QString("colour of the selection or of typed text\n   box: %1\n model: %2")
            .arg(ColorLetters::letterOf(box()->SelAttributes()->Color()))
            .arg(ColorLetters::letterOf(model_.selectionColor()));
    if (fixture_.errors != expectedErrors_)
        return QString("error boxes\n   box: %1\n model: %2")
            .arg(printable(fixture_.errors.join('\n').toStdString()),
                printable(expectedErrors_.join('\n').toStdString()));
    return steps_ % LinesLookedUpEvery == 0 ? linesMismatch() : QString();
}

// The model's own line starts: its document lines, each in the rows that the box's
// fresh layout of that line alone gives it.
std::vector<int> RandomSession::laidOutLineStarts() const
{
    return model_.laidOutLineStarts(BoxLayout(box()));
}

// Looking lines up has the box finish wrapping what it wraps in the background: done
// after every step, it would leave the box no time to fall behind, as it can between
// two commands.
QString RandomSession::linesMismatch() const
{
    const std::vector<int> starts = laidOutLineStarts();
    TRichEditLines* lines = box()->Lines();
    const int count = lines->Count();
    if (count != static_cast<int>(starts.size())) {
        QStringList modelStarts;
        for (const int start : starts)
            modelStarts << QString::number(start);
        return QString("number of laid-out lines\n   box: %1\n model: %2, starting at %3")
            .arg(count)
            .arg(starts.size())
            .arg(modelStarts.join(' '));
    }
    for (int line = 0; line <= count; ++line) {
        const auto [start, length] = model_.laidOutLine(line, starts);
        const std::string expected = model_.text().substr(start, length);
        const int boxStart = lines->LineStart(line);
        const std::string boxLine = lines->Strings(line);
        if (boxStart != start || boxLine != expected)
            return QString("laid-out line %1 (start, text)\n   box: %2 \"%3\"\n model: %4 \"%5\"")
                .arg(line)
                .arg(boxStart)
                .arg(printable(boxLine))
                .arg(start)
                .arg(printable(expected));
    }
    return {};
}

QString RandomSession::undoAllThenRedoAll()
{
    // However many steps the session took, this many keys undo them all, or undo is stuck.
    constexpr int MostSteps = 1000000;
    // A redo due right after an undo is the last state the box can reach again.
    const TextModel::ColoredText last = redoDue_ ? justDone_->after : model_.content();
    int undone = 0;
    while (box()->SendScintilla(QsciScintillaBase::SCI_CANUNDO) && undone < MostSteps) {
        undoOrRedoAsTheBoxDid(Qt::ControlModifier, Qt::Key_Z);
        ++undone;
    }
    const TextModel::ColoredText first { InitialText, std::vector<TColor>(InitialText.size(), clWindowText) };
    if (const QString difference = contentMismatch(boxContent(), first); !difference.isEmpty())
        return QString("after undoing all %1 steps, the %2").arg(undone).arg(difference);
    int redone = 0;
    while (box()->SendScintilla(QsciScintillaBase::SCI_CANREDO) && redone < MostSteps) {
        undoOrRedoAsTheBoxDid(Qt::ControlModifier, Qt::Key_Y);
        ++redone;
    }
    if (const QString difference = contentMismatch(boxContent(), last); !difference.isEmpty())
        return QString("after redoing all %1 steps, the %2").arg(redone).arg(difference);
    if (const QString difference = mismatch(); !difference.isEmpty())
        return difference;
    return linesMismatch();
}

class TestRandom : public QObject
{
    Q_OBJECT

private slots:
    void userSessionsAgreeWithTheModel_data();
    void userSessionsAgreeWithTheModel();
};

void TestRandom::userSessionsAgreeWithTheModel_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<Repertoire>("repertoire");
    const auto addEditing = [](quint32 seed) {
        QTest::addRow("editing, seed %u", seed) << seed << Repertoire::Editing;
    };
    const auto addWithHistory = [](quint32 seed) {
        QTest::addRow("with undo and the clipboard, seed %u", seed) << seed << Repertoire::EditingWithHistory;
    };
    if (qEnvironmentVariableIsSet("TINTPAD_RANDOM_SEED")) {
        const quint32 seed = qEnvironmentVariable("TINTPAD_RANDOM_SEED").toUInt();
        addEditing(seed);
        addWithHistory(seed);
        return;
    }
    // Fixed seeds, so that every run is the same; scripts/random-sessions tries fresh ones.
    // Sessions of editing alone keep the seeds that found faults replaying what they did:
    // 142 and 155 found lines left with a stale number of wrapped parts after lines were
    // inserted ahead of the box's background wrapping, 13 and 210 after colouring moved
    // where lines wrap.
    for (const quint32 seed : { 1u, 2u, 3u, 4u, 5u, 6u, 13u, 142u, 155u, 210u })
        addEditing(seed);
    for (const quint32 seed : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u })
        addWithHistory(seed);
}

void TestRandom::userSessionsAgreeWithTheModel()
{
    QFETCH(quint32, seed);
    QFETCH(Repertoire, repertoire);
    const int steps = environmentNumber("TINTPAD_RANDOM_STEPS", DefaultSteps);
    FormFixture fixture;
    RandomSession session(fixture, seed, repertoire);
    std::deque<QString> recent;
    const auto fail = [&](int step, const QString& difference) {
        QStringList log(recent.begin(), recent.end());
        return QString("seed %1 (replay: TINTPAD_RANDOM_SEED=%1), %2: box and model differ in %3\n"
                       "last steps:\n  %4")
            .arg(seed)
            .arg(step > steps ? QString("undoing and redoing everything at the end")
                              : QString("step %1").arg(step))
            .arg(difference, log.join("\n  "));
    };
    for (int step = 1; step <= steps; ++step) {
        recent.push_back(QString("%1: %2").arg(step).arg(session.step()));
        if (recent.size() > 8)
            recent.pop_front();
        const QString difference = session.mismatch();
        if (!difference.isEmpty())
            QFAIL(qPrintable(fail(step, difference)));
    }
    const QString difference = session.undoAllThenRedoAll();
    if (!difference.isEmpty())
        QFAIL(qPrintable(fail(steps + 1, difference)));
}

QTEST_MAIN(TestRandom)
#include "tst_random.moc"
