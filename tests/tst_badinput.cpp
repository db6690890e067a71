// Input far outside the everyday: each case must give its defined result, lose none
// of the text and leave the program working.

#include "BoxLayout.h"
#include "FormFixture.h"
#include "TextModel.h"
#include "richedit/RichEditLines.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <ranges>

namespace {

const std::string InitialText = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
constexpr int Megabyte = 1 << 20;

QString conversionError(const QString& lineNumber)
{
    return Application->Title() + "|'" + lineNumber + "' is not a valid integer value.";
}

std::string repeatedTo(std::string_view piece, std::size_t size)
{
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

// Where laid-out line index starts and ends, worked out as the model does, from its own
// document lines and the box's fresh layout of each: a line has as many rows as its last
// position is drawn below its first. Megabyte lines are too long for the model's scan of
// every position, so a row is found by halving: it starts at the first position drawn
// that far down.
std::pair<int, int> laidOutLineOfLongLines(const TextModel& model, const TRichEdit* box, int index)
{
    const TextModel::LineLayout layout = BoxLayout(box);
    const int rowHeight = int(box->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    for (const TextModel::DocumentLine& line : model.documentLines()) {
        const int top = layout.rowTop(line.start);
        const int rows = (layout.rowTop(line.end) - top) / rowHeight + 1;
        if (index >= rows) {
            index -= rows;
            continue;
        }
        // The first position drawn on the row, found by halving: rows only go down.
        const auto positions = std::views::iota(line.start, line.end);
        const auto rowStart = [&](int row) {
            const auto first = std::ranges::partition_point(
                positions, [&](int position) { return layout.rowTop(position) < top + row * rowHeight; });
            return line.start + int(first - positions.begin());
        };
        return { rowStart(index), index + 1 < rows ? rowStart(index + 1) : line.end };
    }
    return { model.length(), model.length() };
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void init() { fixture = std::make_unique<FormFixture>(); }
    void cleanup() { fixture.reset(); }

    void megabyteLineNumberShowsAUsableErrorBox();
    void nulBytesInTheBoxAreKept();
    void nulBytesInTheLineNumberAreNoInteger_data();
    void nulBytesInTheLineNumberAreNoInteger();
    void tenMegabytePasteIsKeptWhole();
    void caretKeysWhileALargeTextWrapsWaitForNoneOfIt();
    void megabyteLinesWithoutBreaks_data();
    void megabyteLinesWithoutBreaks();
    void tenThousandClicksInARow_data();
    void tenThousandClicksInARow();

private:
    TRichEdit* box() const { return fixture->box(); }
    TEdit* edit() const { return fixture->form()->Edit1; }
    void click(TButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void clickSelectLine(const QString& lineNumber)
    {
        edit()->setText(lineNumber);
        click(fixture->form()->Button2);
    }
    // What text typed at the caret would look like, without typing it.
    TColor typingColor() const { return box()->SelAttributes()->Color(); }
    std::unique_ptr<FormFixture> fixture;
};

void TestBadInput::megabyteLineNumberShowsAUsableErrorBox()
{
    const QString lineNumber(Megabyte, QLatin1Char('7'));
    clickSelectLine(lineNumber);
    // The error carries the whole text, and the box is left as it was.
    QCOMPARE(fixture->errors, QStringList { conversionError(lineNumber) });
    QCOMPARE(box()->Text(), InitialText);
    QCOMPARE(box()->Colors(), std::vector<TColor>(InitialText.size(), clWindowText));

    // The real message box: it opens, fits the screen, says what is wrong and closes with OK.
    Application->SetErrorPresenter({});
    QString shown;
    QRect boxGeometry;
    QRect screen;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* messageBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!messageBox || !messageBox->isVisible())
            return;
        answer.stop();
        shown = messageBox->text();
        boxGeometry = messageBox->frameGeometry();
        screen = messageBox->screen()->availableGeometry();
        QTest::mouseClick(messageBox->button(QMessageBox::Ok), Qt::LeftButton);
    });
    answer.start(10);
    click(fixture->form()->Button2);
    QVERIFY2(!answer.isActive(), "the error box never showed");
    shown.remove(QChar(0x200B));
    QVERIFY(shown.size() < 1000);
    QVERIFY(shown.startsWith("'777"));
    QVERIFY(shown.endsWith("777' is not a valid integer value."));
    QVERIFY(screen.contains(boxGeometry));

    // The program carries on.
    clickSelectLine("1");
    QCOMPARE(box()->SelText(), std::string("two"));
}

void TestBadInput::nulBytesInTheBoxAreKept()
{
    const std::string text("on\0e one\r\nt\0wo\r\n\0\r\nthree\0", 26);
    box()->SetText(text);
    click(fixture->form()->Button1);
    TextModel model(text);
    model.colourKeywords();
    QCOMPARE(box()->Text(), text);
    QCOMPARE(box()->Colors(), model.colors());

    clickSelectLine("1");
    QCOMPARE(box()->SelStart(), 10);
    QCOMPARE(box()->SelText(), std::string("t\0wo", 4));
    QCOMPARE(box()->ColorAt(11), clFuchsia);

    // A NUL typed in the middle of a keyword is kept and breaks the keyword.
    box()->SetSelStart(21);
    box()->SetSelText(std::string(1, '\0'));
    QCOMPARE(box()->Text().substr(19, 8), std::string("th\0ree\0", 8));
    QCOMPARE(box()->TextLength(), 27);
}

void TestBadInput::nulBytesInTheLineNumberAreNoInteger_data()
{
    QTest::addColumn<QString>("lineNumber");
    QTest::newRow("after digits") << QString("4") + QChar(0);
    QTest::newRow("before digits") << QChar(0) + QString("4");
    QTest::newRow("alone") << QString(QChar(0));
    QTest::newRow("after a hex prefix") << QString("$") + QChar(0);
}

void TestBadInput::nulBytesInTheLineNumberAreNoInteger()
{
    QFETCH(QString, lineNumber);
    clickSelectLine(lineNumber);
    QCOMPARE(edit()->text(), lineNumber);
    QCOMPARE(fixture->errors, QStringList { conversionError(lineNumber) });
    QCOMPARE(box()->Text(), InitialText);
    QCOMPARE(box()->Colors(), std::vector<TColor>(InitialText.size(), clWindowText));
}

void TestBadInput::tenMegabytePasteIsKeptWhole()
{
    const std::string pasted = repeatedTo("one two three four five\n", 10 * Megabyte);
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    box()->SetSelStart(box()->TextLength());
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);

    TextModel model(InitialText);
    model.select(model.length(), model.length());
    model.replaceSelection(pasted);
    QCOMPARE(box()->TextLength(), model.length());
    QVERIFY(box()->Text() == model.text());
    QCOMPARE(box()->CaretPosition(), model.caret());

    click(fixture->form()->Button1);
    model.colourKeywords();
    QVERIFY(box()->Colors() == model.colors());
    QCOMPARE(box()->CaretPosition(), 0);

    // The pasted lines have the same text and colours, so the box lays each out in the
    // same rows as the first: laid-out line 100000 is one of those rows.
    constexpr int LaidOutLine = 100000;
    const std::vector<TextModel::DocumentLine> lines = model.documentLines();
    const TextModel::LineLayout layout = BoxLayout(box());
    int rowsBefore = 0;
    for (int line = 0; line < 5; ++line)
        rowsBefore += int(model.rowStarts(lines[line], layout).size());
    const TextModel::DocumentLine& firstPasted = lines[5];
    const std::vector<int> rows = model.rowStarts(firstPasted, layout);
    const int rowsPerLine = int(rows.size());
    const TextModel::DocumentLine& line = lines[5 + (LaidOutLine - rowsBefore) / rowsPerLine];
    const int row = (LaidOutLine - rowsBefore) % rowsPerLine;
    const int start = line.start + rows[row] - firstPasted.start;
    const int end = row + 1 < rowsPerLine ? line.start + rows[row + 1] - firstPasted.start : line.end;

    clickSelectLine(QString::number(LaidOutLine));
    QCOMPARE(box()->SelStart(), start);
    QCOMPARE(box()->SelLength(), end - start);
    QVERIFY(!box()->SelText().empty());
    QCOMPARE(box()->ColorAt(box()->SelStart()), clFuchsia);
    QCOMPARE(box()->TextLength(), model.length());
    QVERIFY(fixture->errors.isEmpty());
}

void TestBadInput::caretKeysWhileALargeTextWrapsWaitForNoneOfIt()
{
    // While the box wraps a large text in the background, the event loop running between
    // keys as it does for a person, a caret key at the end of the text lays out the rows
    // it shows and no more. Long lines come first: having learnt that a line takes long,
    // the engine wraps the empty ones after them in slices far shorter than usual.
    const std::string text = repeatedTo(repeatedTo("wrap ", 2000) + "\r\n", 2 * Megabyte)
        + repeatedTo("\r\n", Megabyte)
        + repeatedTo("wrap wrap wrap wrap wrap wrap wrap wrap\r\n", 2 * Megabyte);
    const auto rows = [this] {
        return box()->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE,
            box()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    };
    box()->SetText(text);
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
    for (int key = 0; key < 30; ++key) {
        QEventLoop betweenKeys;
        QTimer::singleShot(15, &betweenKeys, &QEventLoop::quit);
        betweenKeys.exec();
        const long rowsBefore = rows();
        QTest::keyClick(box(), key % 2 == 0 ? Qt::Key_Up : Qt::Key_Left);
        QVERIFY2(rows() - rowsBefore < 1000,
            qPrintable(QString("key %1 laid out %2 more rows").arg(key).arg(rows() - rowsBefore)));
    }
    QCOMPARE(box()->Text(), text);
}

void TestBadInput::megabyteLinesWithoutBreaks_data()
{
    QTest::addColumn<QString>("lineNumber");
    QTest::newRow("first") << "0";
    QTest::newRow("inside the first long line") << "40000";
    QTest::newRow("inside the second long line") << "100000";
    QTest::newRow("smallest integer") << "-2147483648";
    QTest::newRow("largest integer") << "2147483647";
}

void TestBadInput::megabyteLinesWithoutBreaks()
{
    QFETCH(QString, lineNumber);
    const std::string text
        = std::string(Megabyte, 'x') + "\r\n" + repeatedTo("onetwothree", Megabyte) + "\r\nend";
    box()->SetText(text);
    click(fixture->form()->Button1);
    TextModel model(text);
    model.colourKeywords();
    QVERIFY(box()->Colors() == model.colors());

    const int n = lineNumber.toInt();
    // Before the first line: nothing at 0; past the last: nothing at the end.
    const auto [start, end] = n < 0 ? std::pair(0, 0) : laidOutLineOfLongLines(model, box(), n);
    clickSelectLine(lineNumber);
    QCOMPARE(box()->SelStart(), start);
    QCOMPARE(box()->SelLength(), end - start);
    if (end > start) {
        model.selectRange(start, end - start);
        model.setSelectionColor(clFuchsia);
    } else {
        QCOMPARE(typingColor(), clFuchsia);
    }
    QVERIFY(box()->Text() == text);
    QVERIFY(box()->Colors() == model.colors());
    QVERIFY(fixture->errors.isEmpty());
}

void TestBadInput::tenThousandClicksInARow_data()
{
    QTest::addColumn<bool>("selectLine");
    QTest::addColumn<QString>("lineNumber");
    QTest::addColumn<int>("errorBoxes");
    QTest::newRow("前三個") << false << "4" << 0;
    QTest::newRow("選擇") << true << "4" << 0;
    QTest::newRow("選擇 with no integer") << true << "abc" << 10000;
}

// Repeating a command changes nothing after its first time, and nothing piles up.
void TestBadInput::tenThousandClicksInARow()
{
    QFETCH(bool, selectLine);
    QFETCH(QString, lineNumber);
    QFETCH(int, errorBoxes);
    TButton* button = selectLine ? fixture->form()->Button2 : fixture->form()->Button1;
    edit()->setText(lineNumber);
    click(button);
    const std::vector<TColor> colorsAfterOne = box()->Colors();
    const int selStart = box()->SelStart();
    const int selLength = box()->SelLength();

    for (int i = 1; i < 10000; ++i)
        click(button);

    QCOMPARE(box()->Text(), InitialText);
    QVERIFY(box()->Colors() == colorsAfterOne);
    QCOMPARE(box()->SelStart(), selStart);
    QCOMPARE(box()->SelLength(), selLength);
    QCOMPARE(fixture->errors.size(), errorBoxes);
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
