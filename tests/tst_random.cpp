// Random sequences of what a user can do to the main form, each applied to the real
// form and to TextModel; after every step the two must agree on the text, every
// byte's colour, the selection, the caret and the colour of typed text.
//
// TINTPAD_RANDOM_SEED=<n> replays one sequence; TINTPAD_RANDOM_STEPS=<n> sets the
// length of each sequence.

#include "FormFixture.h"
#include "IntegerGrammar.h"
#include "RichEditLines.h"
#include "TextModel.h"

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QTest>
#include <deque>

namespace {

constexpr int DefaultSteps = 2000;
// Longer texts make each comparison slower without reaching new rules.
constexpr int TextLengthToShrinkAt = 1500;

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
    std::string letters;
    for (const TColor color : colors)
        letters += ColorLetters::letterOf(color);
    return printable(letters);
}

} // namespace

class RandomSession
{
public:
    RandomSession(FormFixture& fixture, quint32 seed)
        : fixture_(fixture)
        , random_(seed)
        , model_(InitialText)
    {
    }

    // One random action on both; returns what it did.
    QString step();
    // Where the box and the model disagree, or an empty text.
    QString mismatch() const;

private:
    TRichEdit* box() const { return fixture_.box(); }
    int bounded(int limit) { return limit <= 0 ? 0 : static_cast<int>(random_.bounded(limit)); }
    template <typename T> const T& pick(const std::vector<T>& choices)
    {
        return choices[bounded(static_cast<int>(choices.size()))];
    }
    int caretStop();
    std::string randomText();
    std::string randomTypedText();
    std::string randomLineNumber();

    QString insert();
    QString typeAt();
    QString deleteRange();
    QString colourThenType();
    QString selectThenType();
    QString paste();
    QString clickKeywords();
    QString clickSelectLine();

    void select(int start, int length);
    void clickButton(TButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    std::vector<int> laidOutLineStarts() const;

    FormFixture& fixture_;
    QRandomGenerator random_;
    TextModel model_;
    QStringList expectedErrors_;
};

int RandomSession::caretStop()
{
    int position = bounded(model_.length() + 1);
    while (!model_.isCaretStop(position))
        --position;
    return position;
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

std::string RandomSession::randomLineNumber()
{
    const int lines = box()->Lines()->Count();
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

QString RandomSession::insert()
{
    const int position = caretStop();
    const std::string text = randomText();
    box()->SetSelStart(position);
    box()->SetSelText(text);
    model_.select(position, position);
    model_.replaceSelection(text);
    return QString("insert \"%1\" at %2").arg(printable(text)).arg(position);
}

QString RandomSession::typeAt()
{
    const int position = caretStop();
    box()->SetSelStart(position);
    model_.select(position, position);
    if (bounded(4) == 0) {
        QTest::keyClick(box(), Qt::Key_Return);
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
    const int start = caretStop();
    int end = std::min(model_.length(), start + 1 + bounded(bounded(8) == 0 ? 400 : 12));
    while (!model_.isCaretStop(end))
        ++end;
    select(start, end - start);
    const bool byKey = bounded(2) == 0;
    if (byKey)
        QTest::keyClick(box(), Qt::Key_Delete);
    else
        box()->SetSelText("");
    model_.replaceSelection("");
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
    int end = std::min(model_.length(), start + bounded(10));
    while (!model_.isCaretStop(end))
        ++end;
    select(start, end - start);
    const std::string text = randomTypedText();
    QTest::keyClicks(box(), QString::fromStdString(text));
    model_.replaceSelection(text);
    return QString("select %1..%2, type \"%3\"").arg(start).arg(end).arg(printable(text));
}

QString RandomSession::paste()
{
    // A NUL ends the clipboard's text for most programs; it reaches the box by SetSelText.
    std::string text = randomText();
    std::erase(text, '\0');
    const int position = caretStop();
    QApplication::clipboard()->setText(QString::fromStdString(text));
    box()->SetSelStart(position);
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    model_.select(position, position);
    model_.replaceSelection(text);
    return QString("paste \"%1\" at %2").arg(printable(text)).arg(position);
}

QString RandomSession::clickKeywords()
{
    clickButton(fixture_.form()->Button1);
    model_.colourKeywords();
    return "click 前三個";
}

std::vector<int> RandomSession::laidOutLineStarts() const
{
    std::vector<int> starts;
    const int count = box()->Lines()->Count();
    for (int line = 0; line < count; ++line)
        starts.push_back(box()->Lines()->LineStart(line));
    return starts;
}

QString RandomSession::clickSelectLine()
{
    const std::string lineNumber = randomLineNumber();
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
    const std::vector<int> startsBefore = laidOutLineStarts();
    clickButton(fixture_.form()->Button2);
    if (const std::optional<int> n = IntegerGrammar::parse(lineNumber))
        model_.selectLine(*n, startsBefore);
    else
        expectedErrors_ << Application->Title() + "|"
                + QString::fromStdString(IntegerGrammar::errorMessage(lineNumber)) + ".";
    return QString("%1 \"%2\" into Edit1, click 選擇").arg(typed ? "type" : "put").arg(printable(lineNumber));
}

QString RandomSession::step()
{
    const std::vector<std::pair<int, QString (RandomSession::*)()>> actions = {
        { 20, &RandomSession::insert },
        { 10, &RandomSession::typeAt },
        { 12, &RandomSession::deleteRange },
        { 10, &RandomSession::colourThenType },
        { 6, &RandomSession::selectThenType },
        { 5, &RandomSession::paste },
        { 10, &RandomSession::clickKeywords },
        { 15, &RandomSession::clickSelectLine },
    };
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
    const std::string text = box()->Text();
    if (text != model_.text())
        return QString("text\n   box: %1\n model: %2").arg(printable(text), printable(model_.text()));
    const std::vector<TColor> colors = box()->Colors();
    if (colors != model_.colors())
        return QString("colours of \"%1\"\n   box: %2\n model: %3")
            .arg(printable(text), describeColors(colors), describeColors(model_.colors()));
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
    return {};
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
    if (qEnvironmentVariableIsSet("TINTPAD_RANDOM_SEED")) {
        const quint32 seed = qEnvironmentVariable("TINTPAD_RANDOM_SEED").toUInt();
        QTest::addRow("seed %u", seed) << seed;
        return;
    }
    // Fixed seeds keep the usual run repeatable; one fresh seed a run explores further.
    // 142 and 155 once found lines left with a stale number of wrapped parts after
    // lines were inserted ahead of the box's background wrapping, 13 and 210 after
    // colouring moved where lines wrap.
    for (const quint32 seed : { 1u, 2u, 3u, 4u, 5u, 6u, 13u, 142u, 155u, 210u })
        QTest::addRow("seed %u", seed) << seed;
    const quint32 fresh = QRandomGenerator::global()->generate();
    QTest::addRow("seed %u", fresh) << fresh;
}

void TestRandom::userSessionsAgreeWithTheModel()
{
    QFETCH(quint32, seed);
    const int steps = environmentNumber("TINTPAD_RANDOM_STEPS", DefaultSteps);
    FormFixture fixture;
    RandomSession session(fixture, seed);
    std::deque<QString> recent;
    for (int step = 1; step <= steps; ++step) {
        recent.push_back(QString("%1: %2").arg(step).arg(session.step()));
        if (recent.size() > 8)
            recent.pop_front();
        const QString difference = session.mismatch();
        if (!difference.isEmpty()) {
            QStringList log(recent.begin(), recent.end());
            QFAIL(qPrintable(
                QString("seed %1 (replay: TINTPAD_RANDOM_SEED=%1), step %2: box and model differ in %3\n"
                        "last steps:\n  %4")
                    .arg(seed)
                    .arg(step)
                    .arg(difference, log.join("\n  "))));
        }
    }
}

QTEST_MAIN(TestRandom)
#include "tst_random.moc"
