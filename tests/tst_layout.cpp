// Where the box breaks its lines: at its width, after white space, and never where a
// colour changes; and its map of laid-out lines stays exact while it wraps in the
// background.

#include "BoxFixture.h"
#include "richedit/RichEditLines.h"
#include "richedit/TextAttributes.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace {

struct ColourRun
{
    int start;
    int length;
    TColor color;
};

// The laid-out lines as the box numbers them, each its start and its text.
QList<QPair<int, QByteArray>> laidOutLines(TRichEdit* box)
{
    QList<QPair<int, QByteArray>> lines;
    TRichEditLines* boxLines = box->Lines();
    const int count = boxLines->Count();
    for (int i = 0; i < count; ++i)
        lines.append({ boxLines->LineStart(i), QByteArray::fromStdString(boxLines->Strings(i)) });
    return lines;
}

// Changing the width and back makes the box lay out every line afresh, as any later
// resize or edit would.
QList<QPair<int, QByteArray>> freshlyLaidOutLines(TRichEdit* box)
{
    box->resize(box->width() + 7, box->height());
    box->resize(box->width() - 7, box->height());
    return laidOutLines(box);
}

void colour(TRichEdit* box, const std::vector<ColourRun>& runs)
{
    for (const ColourRun& run : runs) {
        box->SetSelStart(run.start);
        box->SetSelLength(run.length);
        box->SelAttributes()->SetColor(run.color);
    }
}

// Every "one", "two" and "three", as the colouring command finds them.
std::vector<ColourRun> keywordRuns(const QByteArray& text)
{
    std::vector<ColourRun> runs;
    const std::pair<QByteArray, TColor> keywords[]
        = { { "one", clRed }, { "two", clBlue }, { "three", clGreen } };
    for (const auto& [keyword, color] : keywords) {
        for (int at = int(text.indexOf(keyword)); at >= 0; at = int(text.indexOf(keyword, at + 1)))
            runs.push_back({ at, int(keyword.size()), color });
    }
    return runs;
}

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Places on the caret's text line, found from the box's map of laid-out lines.
enum class Place { Pressed, RowStart, RowEnd, LineStart, LineEnd };

// A text too large to wrap at once: lines of many widths, some wrapping to several
// rows, some not ASCII, with a Chinese word wider than the box that breaks inside.
std::string textWrappedInTheBackground()
{
    const QByteArray words[] = { "one", "caret", "déjà", "前三個", "moves", "a", "wrapped", "line",
        "前三個選擇前三個選擇前三個選擇" };
    QByteArray text;
    for (int line = 0; text.size() < 3 * ChangeTracker::LargeInsertion; ++line) {
        const int count = (line * 7) % 23;
        for (int word = 0; word < count; ++word)
            text += words[(line + word * 3) % std::size(words)] + ' ';
        text += "\r\n";
    }
    return text.toStdString();
}

// Presses the keys with the caret at position and the x it had there, as a click
// leaves it; says where each key left the anchor and the caret.
QList<QPair<long, long>> pressFrom(TRichEdit* box, int position, const QList<Key>& keys)
{
    box->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
    box->SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
    // The lines on screen are laid out before anyone can press a key.
    box->viewport()->repaint();
    QList<QPair<long, long>> selections;
    for (const Key& key : keys) {
        QTest::keyClick(box, key.key, key.modifiers);
        selections.append({ box->SendScintilla(QsciScintillaBase::SCI_GETANCHOR),
            box->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) });
    }
    return selections;
}

int laidOutRows(TRichEdit* box)
{
    const long lines = box->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    return int(box->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, lines));
}

// Ordinary text of about size bytes: words, with a line break every fifty words or so,
// so that every line wraps to several rows.
std::string wrappingParagraphs(int size)
{
    const QByteArray words[] = { "the", "caret", "stays", "in", "view", "after", "a", "large", "paste" };
    QByteArray text;
    for (int word = 0; text.size() < size; ++word)
        text += words[word % std::size(words)] + (word % 53 == 52 ? "\r\n" : " ");
    return text.toStdString();
}

// Whether the caret's row is drawn whole inside the box.
bool caretInView(TRichEdit* box)
{
    const long caret = box->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long y = box->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret);
    const long height = box->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    return y >= 0 && y + height <= box->viewport()->height();
}

QString caretPlace(TRichEdit* box)
{
    const long caret = box->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    return QString("caret %1 drawn at y %2; rows %3 to %4 shown of %5")
        .arg(caret)
        .arg(box->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret))
        .arg(box->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE))
        .arg(box->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)
            + box->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN))
        .arg(laidOutRows(box));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The width the box wraps its text at: its viewport less its margins.
int wrapWidth(TRichEdit* box)
{
    long margins = box->SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT)
        + box->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT);
    for (int margin = 0; margin < 5; ++margin)
        margins += box->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin);
    return box->viewport()->width() - int(margins);
}

// How wide the box draws a piece of text in its default style.
int textWidth(TRichEdit* box, const QByteArray& text)
{
    return int(box->SendScintilla(
        QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT, text.constData()));
}

} // namespace

Q_DECLARE_METATYPE(std::vector<ColourRun>)
Q_DECLARE_METATYPE(QList<Key>)
Q_DECLARE_METATYPE(Place)

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void init() { fixture = std::make_unique<BoxFixture>(); }
    void cleanup() { fixture.reset(); }

    void colourNeverMovesALineBreak_data();
    void colourNeverMovesALineBreak();
    void colourAtTheVeryPlaceALineBreaks();
    void randomColouringsMoveNoLineBreak();
    void linesBreakAfterSpacesAndInsideOnlyWordsWiderThanTheBox_data();
    void linesBreakAfterSpacesAndInsideOnlyWordsWiderThanTheBox();
    void linesInsertedWhileWrappingWaitsKeepTheirParts_data();
    void linesInsertedWhileWrappingWaitsKeepTheirParts();
    void caretKeysWhileWrappingWaitsMoveAsOnceWrapped_data();
    void caretKeysWhileWrappingWaitsMoveAsOnceWrapped();
    void homeAndEndKeepToTheLaidOutLine_data();
    void homeAndEndKeepToTheLaidOutLine();
    void caretStaysInViewAfterAPaste_data();
    void caretStaysInViewAfterAPaste();

private:
    void checkBreaks(const QList<QPair<int, QByteArray>>& lines, const QByteArray& text);
    std::unique_ptr<BoxFixture> fixture;
};

void TestLayout::colourNeverMovesALineBreak_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::vector<ColourRun>>("runs");

    const QByteArray consectetur = "aaa bbb ccc consectetur ddd eee fff";
    QTest::newRow("part of a word") << consectetur << std::vector<ColourRun> { { 12, 3, clRed } };
    const QByteArray someone = QByteArray("someone network threeone ").repeated(6);
    QTest::newRow("the keywords in longer words") << someone << keywordRuns(someone);
    const QByteArray kerned = "AVATAR WAVY Tyyo office affluent fjord LTAVYo AWAY";
    std::vector<ColourRun> everyOther;
    for (int i = 0; i < kerned.size(); i += 2)
        everyOther.push_back({ i, 1, i % 4 ? clBlue : clFuchsia });
    QTest::newRow("kerned pairs and ligatures split") << kerned << everyOther;
    const QByteArray chinese = "前三個選擇一二三四五六七八九十前三個選擇一二三四五六七八九十前三個";
    QTest::newRow("Chinese without spaces")
        << chinese << std::vector<ColourRun> { { 9, 12, clGreen }, { 45, 6, clRed } };
    const QByteArray longWord = "a " + QByteArray(70, 'w') + " b";
    QTest::newRow("a word wider than the box") << longWord << std::vector<ColourRun> { { 20, 3, clRed } };
    const QByteArray arabic = QStringLiteral("مرحبا بالعالم يا صديقي العزيز ").repeated(3).toUtf8();
    // Each run cuts the joins on both sides of it, in every word it is found in.
    std::vector<ColourRun> insideWords;
    for (const QByteArray& letters :
        { QStringLiteral("عال").toUtf8(), QStringLiteral("دي").toUtf8(), QStringLiteral("زي").toUtf8() }) {
        for (int at = int(arabic.indexOf(letters)); at >= 0; at = int(arabic.indexOf(letters, at + 1)))
            insideWords.push_back({ at, int(letters.size()), clRed });
    }
    QTest::newRow("letters inside Arabic words") << arabic << insideWords;
    const QByteArray lines = "one two three\r\nfour five six seven eight nine ten\r\n\r\nend";
    QTest::newRow("several lines, line breaks coloured")
        << lines << std::vector<ColourRun> { { 8, 10, clFuchsia } };
}

void TestLayout::colourNeverMovesALineBreak()
{
    QFETCH(QByteArray, text);
    QFETCH(std::vector<ColourRun>, runs);
    TRichEdit* box = fixture->box();
    box->SetText(text.toStdString());
    const auto before = freshlyLaidOutLines(box);
    QVERIFY(before.size() > 1);
    colour(box, runs);
    QCOMPARE(freshlyLaidOutLines(box), before);
}

void TestLayout::colourAtTheVeryPlaceALineBreaks()
{
    TRichEdit* box = fixture->box();
    const QByteArray text = QByteArray("lorem ipsum dolor sit amet consectetur adipiscing elit ").repeated(4);
    box->SetText(text.toStdString());
    const auto before = freshlyLaidOutLines(box);
    QVERIFY(before.size() > 3);
    for (int line = 1; line < before.size(); ++line) {
        const int breakAt = before[line].first;
        // Colour the last letters before the break and the first after it.
        colour(box, { { breakAt - 2, 4, line % 2 ? clRed : clBlue } });
        QCOMPARE(freshlyLaidOutLines(box), before);
    }
}

void TestLayout::randomColouringsMoveNoLineBreak()
{
    const std::vector<QByteArray> words = { "one", "two", "three", "someone", "AVAST", "office", "Tyyo", "a",
        "fjord", "前三個", "選擇", "é", "naïve", "wrapping", "consectetur", "\r\n" };
    const TColor colors[] = { clRed, clBlue, clGreen, clFuchsia, clWindowText };
    TRichEdit* box = fixture->box();
    // Fixed seeds, so that a failure can be replayed.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        QByteArray text;
        for (int count = 20 + random.bounded(40); count > 0; --count)
            text += words[random.bounded(int(words.size()))] + (random.bounded(3) ? " " : "");
        box->SetText(text.toStdString());
        const auto before = freshlyLaidOutLines(box);
        std::vector<ColourRun> runs;
        for (int count = 1 + random.bounded(12); count > 0; --count) {
            // Runs start and end between characters, as selections do.
            int start = random.bounded(int(text.size()));
            while (start > 0 && (text[start] & 0xC0) == 0x80)
                --start;
            int end = std::min(int(text.size()), start + 1 + random.bounded(8));
            while (end < text.size() && (text[end] & 0xC0) == 0x80)
                ++end;
            runs.push_back({ start, end - start, colors[random.bounded(5)] });
        }
        colour(box, runs);
        const auto after = freshlyLaidOutLines(box);
        QVERIFY2(after == before, qPrintable(QString("seed %1: %2").arg(seed).arg(QString::fromUtf8(text))));
    }
}

void TestLayout::linesBreakAfterSpacesAndInsideOnlyWordsWiderThanTheBox_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("words") << QByteArray("the quick brown fox jumps over the lazy dog ").repeated(5);
    // Words of every length from one letter to eight, in an order that leaves rows
    // ending close to the edge.
    QByteArray lengths;
    for (int word = 0; word < 60; ++word)
        lengths += QByteArray(1 + (word * 5) % 8, 'n') + ' ';
    QTest::newRow("words of many lengths") << lengths;
    QTest::newRow("several spaces") << QByteArray("word   another    and  more words   here ").repeated(5);
    QTest::newRow("a word wider than the box")
        << "short " + QByteArray(60, 'm') + " short " + QByteArray(200, 'n') + " end";
    QTest::newRow("Chinese") << QByteArray("前三個選擇一二三四五六七八九十").repeated(4);
}

void TestLayout::linesBreakAfterSpacesAndInsideOnlyWordsWiderThanTheBox()
{
    QFETCH(QByteArray, text);
    fixture->box()->SetText(text.toStdString());
    checkBreaks(freshlyLaidOutLines(fixture->box()), text);
}

void TestLayout::checkBreaks(const QList<QPair<int, QByteArray>>& lines, const QByteArray& text)
{
    QVERIFY(lines.size() > 2);
    for (int i = 1; i < lines.size(); ++i) {
        const int at = lines[i].first;
        if (at == 0 || at >= text.size() || text.mid(at - 2, 2) == "\r\n")
            continue;
        // A row never starts with the space that separated two words.
        QVERIFY2(!isSpace(text[at]), qPrintable(QString("row %1 starts with a space").arg(i)));
        // Nor does it take a word that fits after the row before, where the spaces
        // that end that row may hang past the edge.
        qsizetype wordEnd = at;
        while (wordEnd < text.size() && !isSpace(text[wordEnd]) && text[wordEnd] != '\r')
            ++wordEnd;
        const QByteArray joined = text.mid(lines[i - 1].first, wordEnd - lines[i - 1].first);
        QVERIFY2(textWidth(fixture->box(), joined) >= wrapWidth(fixture->box()) - 1,
            qPrintable(QString("row %1 starts with \"%2\", which fits after row %3 (\"%4\", %5 of %6 px)")
                           .arg(i)
                           .arg(QString::fromUtf8(text.mid(at, wordEnd - at)))
                           .arg(i - 1)
                           .arg(QString::fromUtf8(lines[i - 1].second))
                           .arg(textWidth(fixture->box(), joined))
                           .arg(wrapWidth(fixture->box()))));
        if (isSpace(text[at - 1]) || (text[at] & 0x80))
            continue;
        // Inside a word the line breaks only where the word began its row and still
        // did not fit.
        int wordStart = at;
        while (wordStart > 0 && !isSpace(text[wordStart - 1]) && text.mid(wordStart - 2, 2) != "\r\n")
            --wordStart;
        QVERIFY2(wordStart == lines[i - 1].first || wordStart < lines[i - 1].first,
            qPrintable(QString("row %1 breaks a word that would fit").arg(i)));
    }
}

void TestLayout::linesInsertedWhileWrappingWaitsKeepTheirParts_data()
{
    QTest::addColumn<int>("pastedLines");
    // Below and above the size from which the box moves the caret itself while they wait.
    QTest::newRow("a few lines") << 40;
    QTest::newRow("more than a large paste") << 1500;
}

void TestLayout::linesInsertedWhileWrappingWaitsKeepTheirParts()
{
    QFETCH(int, pastedLines);
    // Lines of the box's text are pasted below the view, each wide enough to wrap, and
    // before the box has wrapped them, lines are inserted above: those pasted last must
    // still have all their parts, as a fresh layout gives them.
    TRichEdit* box = fixture->box();
    QByteArray text;
    for (int line = 0; line < 300; ++line)
        text += "line " + QByteArray::number(line) + "\r\n";
    box->SetText(text.toStdString());
    QCOMPARE(box->Lines()->Count(), 301);
    QByteArray pasted;
    for (int line = 0; line < pastedLines; ++line)
        pasted += "pasted line " + QByteArray::number(line) + " is wider than the box so it wraps\r\n";
    box->SetSelStart(text.indexOf("line 200"));
    box->SetSelText(pasted.toStdString());
    box->SetSelStart(0);
    box->SetSelText("above\r\nand above\r\n");
    const auto found = laidOutLines(box);
    QCOMPARE(found, freshlyLaidOutLines(box));
    QVERIFY(found.size() > 301 + 2 * pastedLines);
}

void TestLayout::caretKeysWhileWrappingWaitsMoveAsOnceWrapped_data()
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // The caret starts where this text is first found after the middle.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QList<Key>>("keys");
    QTest::newRow("characters and words")
        << QByteArray("ves")
        << QList<Key> { { Qt::Key_Left }, { Qt::Key_Left }, { Qt::Key_Left, ctrl }, { Qt::Key_Right, shift },
               { Qt::Key_Right, ctrl | shift }, { Qt::Key_Right }, { Qt::Key_Right, ctrl },
               { Qt::Key_Right, ctrl } };
    QTest::newRow("line ends") << QByteArray("ves")
                               << QList<Key> { { Qt::Key_End }, { Qt::Key_Home }, { Qt::Key_Home },
                                      { Qt::Key_End, shift }, { Qt::Key_Right }, { Qt::Key_Home, shift } };
    QTest::newRow("laid-out rows") << QByteArray("ves")
                                   << QList<Key> { { Qt::Key_Down }, { Qt::Key_Down }, { Qt::Key_Down },
                                          { Qt::Key_Down }, { Qt::Key_Up }, { Qt::Key_Down, shift },
                                          { Qt::Key_Up, shift }, { Qt::Key_Up }, { Qt::Key_Up },
                                          { Qt::Key_Up }, { Qt::Key_Up } };
    QTest::newRow("rows keep the column of the last move along one")
        << QByteArray("ves")
        << QList<Key> { { Qt::Key_End }, { Qt::Key_Down }, { Qt::Key_Down }, { Qt::Key_Up }, { Qt::Key_Left },
               { Qt::Key_Down } };
    QTest::newRow("rows past the foot of the view") << QByteArray("ves")
                                                    << QList<Key>(12, Key { Qt::Key_Down })
            + QList<Key> { { Qt::Key_PageDown }, { Qt::Key_Down }, { Qt::Key_Down, shift } }
            + QList<Key>(9, Key { Qt::Key_Up });
    QTest::newRow("pages") << QByteArray("ves")
                           << QList<Key> { { Qt::Key_PageDown }, { Qt::Key_PageDown },
                                  { Qt::Key_PageUp, shift }, { Qt::Key_PageUp } };
    QTest::newRow("laid-out line ends")
        << QByteArray("ves")
        << QList<Key> { { Qt::Key_Down }, { Qt::Key_End }, { Qt::Key_End }, { Qt::Key_Home },
               { Qt::Key_Home }, { Qt::Key_Home }, { Qt::Key_Down }, { Qt::Key_Down }, { Qt::Key_Home },
               { Qt::Key_Home }, { Qt::Key_End }, { Qt::Key_Up }, { Qt::Key_End }, { Qt::Key_Down } };
    QTest::newRow("laid-out line ends with Shift")
        << QByteArray("ves")
        << QList<Key> { { Qt::Key_Down }, { Qt::Key_End, shift }, { Qt::Key_End, shift },
               { Qt::Key_Home, shift }, { Qt::Key_Home, shift }, { Qt::Key_Down }, { Qt::Key_Home, shift },
               { Qt::Key_Home, shift }, { Qt::Key_End, shift }, { Qt::Key_Up, shift }, { Qt::Key_End, shift },
               { Qt::Key_Right } };
    QTest::newRow("laid-out line ends inside a Chinese word")
        << QByteArray("三個選擇前三個選擇前三個選擇")
        << QList<Key> { { Qt::Key_End }, { Qt::Key_End }, { Qt::Key_Home }, { Qt::Key_Home },
               { Qt::Key_End, shift }, { Qt::Key_Down }, { Qt::Key_End }, { Qt::Key_Up },
               { Qt::Key_Home, shift } };
    QTest::newRow("the text's ends") << QByteArray("ves")
                                     << QList<Key> { { Qt::Key_End, ctrl }, { Qt::Key_Up },
                                            { Qt::Key_Home, ctrl | shift }, { Qt::Key_Down },
                                            { Qt::Key_End, ctrl | shift } };
}

void TestLayout::caretKeysWhileWrappingWaitsMoveAsOnceWrapped()
{
    QFETCH(QByteArray, from);
    QFETCH(QList<Key>, keys);
    // Right after a large text arrives most of it still waits to be wrapped; caret keys
    // then must not wait for all of it, and must move the caret where they move it once
    // everything is wrapped.
    const std::string text = textWrappedInTheBackground();
    const int start = int(text.find(from.toStdString(), text.size() / 2));
    TRichEdit* waiting = fixture->box();
    waiting->SetText(text);
    const QList<QPair<long, long>> whileWaiting = pressFrom(waiting, start, keys);
    const int rowsAfterKeys = laidOutRows(waiting);
    waiting->FinishWrapping(waiting->Lines()->Count());
    QVERIFY2(laidOutRows(waiting) > rowsAfterKeys, "the keys waited for every line to be wrapped");

    BoxFixture wrapped(text);
    wrapped.box()->FinishWrapping(wrapped.box()->Lines()->Count());
    QTest::qWait(100);
    QCOMPARE(whileWaiting, pressFrom(wrapped.box(), start, keys));
}

void TestLayout::homeAndEndKeepToTheLaidOutLine_data()
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<Place>("anchor");
    QTest::addColumn<Place>("caret");
    // Rows of the first text line; -1 is its last.
    QTest::newRow("Home") << 1 << QList<Key> { { Qt::Key_Home } } << Place::RowStart << Place::RowStart;
    QTest::newRow("Home twice goes on to the line's start")
        << 1 << QList<Key> { { Qt::Key_Home }, { Qt::Key_Home } } << Place::LineStart << Place::LineStart;
    QTest::newRow("End stops before the space the row breaks after")
        << 1 << QList<Key> { { Qt::Key_End } } << Place::RowEnd << Place::RowEnd;
    QTest::newRow("End twice goes on to the line's end")
        << 1 << QList<Key> { { Qt::Key_End }, { Qt::Key_End } } << Place::LineEnd << Place::LineEnd;
    QTest::newRow("Shift+End selects the rest of the row")
        << 1 << QList<Key> { { Qt::Key_End, shift } } << Place::Pressed << Place::RowEnd;
    QTest::newRow("Shift+Home selects the row before the caret")
        << 1 << QList<Key> { { Qt::Key_Home, shift } } << Place::Pressed << Place::RowStart;
    QTest::newRow("Shift+End twice selects the rest of the line")
        << 1 << QList<Key> { { Qt::Key_End, shift }, { Qt::Key_End, shift } } << Place::Pressed
        << Place::LineEnd;
    QTest::newRow("Home on the first row")
        << 0 << QList<Key> { { Qt::Key_Home }, { Qt::Key_Home } } << Place::LineStart << Place::LineStart;
    QTest::newRow("End on the last row")
        << -1 << QList<Key> { { Qt::Key_End }, { Qt::Key_End } } << Place::LineEnd << Place::LineEnd;
}

void TestLayout::homeAndEndKeepToTheLaidOutLine()
{
    QFETCH(int, row);
    QFETCH(QList<Key>, keys);
    QFETCH(Place, anchor);
    QFETCH(Place, caret);
    const QByteArray line = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi";
    TRichEdit* box = fixture->box();
    box->SetText((line + "\r\nnext\r\n").toStdString());
    TRichEditLines* rows = box->Lines();
    int rowCount = 1;
    while (rows->LineStart(rowCount) < line.size())
        ++rowCount;
    QVERIFY2(rowCount >= 3, "the line wraps to three rows at least");
    const int shownRow = row < 0 ? rowCount - 1 : row;
    const int rowStart = rows->LineStart(shownRow);
    const int nextRowStart = shownRow + 1 < rowCount ? rows->LineStart(shownRow + 1) : int(line.size()) + 1;
    const int pressed = rowStart + 2;
    const auto at = [&](Place place) {
        switch (place) {
        case Place::Pressed:
            return pressed;
        case Place::RowStart:
            return rowStart;
        case Place::RowEnd:
            return nextRowStart - 1;
        case Place::LineStart:
            return 0;
        case Place::LineEnd:
            return int(line.size());
        }
        return -1;
    };
    const QList<QPair<long, long>> selections = pressFrom(box, pressed, keys);
    QCOMPARE(selections.last(), (QPair<long, long>(at(anchor), at(caret))));
}

void TestLayout::caretStaysInViewAfterAPaste_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("replaceAll");
    // Wrapped at once, and left to the background.
    QTest::newRow("30 KB over everything") << 30'000 << true;
    QTest::newRow("100 KB over everything") << 100'000 << true;
    QTest::newRow("1 MB over everything") << 1'000'000 << true;
    QTest::newRow("100 KB after the text") << 100'000 << false;
}

void TestLayout::caretStaysInViewAfterAPaste()
{
    QFETCH(int, size);
    QFETCH(bool, replaceAll);
    const std::string pasted = wrappingParagraphs(size);
    TRichEdit* box = fixture->box();
    BoxFixture wrapped(replaceAll ? pasted : box->Text() + pasted);
    wrapped.box()->FinishWrapping(wrapped.box()->Lines()->Count());
    const int rowsOnceWrapped = laidOutRows(wrapped.box());

    box->setFocus();
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    QTest::keyClick(box, replaceAll ? Qt::Key_A : Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->CaretPosition(), box->TextLength());
    // As the box wraps in the background, and once it has finished.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QTest::qWait(1);
        QVERIFY2(caretInView(box), qPrintable(caretPlace(box)));
        if (laidOutRows(box) == rowsOnceWrapped)
            break;
        QVERIFY2(waited.elapsed() < 120'000, "the box never finished wrapping");
    }
    QTest::qWait(100);
    QVERIFY2(caretInView(box), qPrintable(caretPlace(box)));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
