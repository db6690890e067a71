/*
 * Drives the main form and reads it back through Qt's accessibility interfaces, as a screen reader
 * would. Each test starts from a new FormFixture made in init; most put a text in the box, ask its
 * QAccessibleTextInterface about it and compare the answers with literal values or with a QString.
 * The box counts positions in UTF-8 bytes while the interface counts UTF-16 code units, so many
 * texts mix characters of different widths to tell the two apart. Two tests also install
 * recordReport as Qt's update handler, which collects the box's change events in the shared list
 * reports; it has to be cleared before each step that is checked.
 */
#include "FormFixture.h"
#include "richedit/RichEditLines.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <climits>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// Qt caches and owns the interface, so callers must not delete it.
QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Null when the widget has no accessible interface or the interface offers no text.
QAccessibleTextInterface* textOf(QWidget* widget)
{
    QAccessibleInterface* accessible = accessibleOf(widget);
    return accessible ? accessible->textInterface() : nullptr;
}

QString wholeText(QAccessibleTextInterface* text)
{
    // The count is in UTF-16 code units, the same unit as QString, so the result can be compared
    // with a QString directly.
    return text->text(0, text->characterCount());
}

// An item of text as a reader receives it: the text and its start and end offsets.
struct Item
{
    // The end offset is exclusive, so for a found item end - start is the length of text.
    QString text;
    int start;
    int end;
    bool operator==(const Item&) const = default;
};

// QCOMPARE finds this overload through argument-dependent lookup and prints its result when two
// items differ. QTest frees the returned string, so it has to come from QTest::toString and not
// from a local buffer.
char* toString(const Item& item)
{
    return QTest::toString(QStringLiteral("'%1' [%2,%3)").arg(item.text).arg(item.start).arg(item.end));
}

// Selects which of Qt's three functions itemOf calls, so that one data table can cover them all.
enum class Relation { At, Before, After };

Item itemOf(QAccessibleTextInterface* text, Relation relation, int offset, QAccessible::TextBoundaryType type)
{
    // -2 is neither an offset nor the -1 that stands for no item, so a query that leaves its
    // output arguments unwritten shows up as a mismatch.
    Item item { {}, -2, -2 };
    switch (relation) {
    case Relation::At:
        item.text = text->textAtOffset(offset, type, &item.start, &item.end);
        break;
    case Relation::Before:
        item.text = text->textBeforeOffset(offset, type, &item.start, &item.end);
        break;
    case Relation::After:
        item.text = text->textAfterOffset(offset, type, &item.start, &item.end);
        break;
    }
    return item;
}

// The colour attribute of a run, as Qt's own text edits name it.
QString colourOf(const QString& attributes)
{
    // Attributes arrive as "name:value" pairs joined by semicolons. "color:rgb(255,0,0)" gives
    // "rgb(255,0,0)", since "color:" is six characters long; "background-color:" does not match
    // because the name must begin the pair. Without a colour the result is empty.
    for (const QString& attribute : attributes.split(';', Qt::SkipEmptyParts)) {
        if (attribute.startsWith("color:"))
            return attribute.mid(6);
    }
    return {};
}

// What the box reported to assistive technologies, as they would receive it.
struct Report
{
    // One flat record for all event kinds, so that expected reports can be written as literals.
    // What offset and text mean depends on type: for a selection change, offset is its start and
    // text its end written as a decimal number.
    QAccessible::Event type;
    int offset;
    QString text;
    bool operator==(const Report&) const = default;
};

// Qt's update handler is a plain function pointer with no context argument, so the object to watch
// and the list to fill have to live outside the test class. A test sets reportedObject before it
// installs the handler.
QObject* reportedObject = nullptr;
QList<Report> reports;

void recordReport(QAccessibleEvent* event)
{
    // The handler sees the events of the whole application; those of other widgets are dropped
    // here.
    if (event->object() != reportedObject)
        return;
    // Kinds without a case below keep -1 and an empty text, which is how a TextAttributeChanged
    // report is expected later.
    Report report { event->type(), -1, {} };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        report.offset = inserted->changePosition();
        report.text = inserted->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        report.offset = removed->changePosition();
        report.text = removed->textRemoved();
        break;
    }
    case QAccessible::TextCaretMoved:
        report.offset = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        report.offset = selection->selectionStart();
        // The end goes into the text field: selecting offsets 1 to 3 is recorded as offset 1 and
        // text "3".
        report.text = QString::number(selection->selectionEnd());
        break;
    }
    default:
        break;
    }
    reports << report;
}

// 29 bytes with lines starting at 0, 5, 10, 17 and 23. It is all ASCII, so byte and UTF-16 offsets
// agree.
const QByteArray StartText = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
// Four bytes in UTF-8, so each one puts the box's offsets two further ahead of the interface's.
const QByteArray Emoji = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 code units

} // namespace

// Lets both types be columns of a data table and be read back with QFETCH. The macro has to stand
// at global scope, after the unnamed namespace.
Q_DECLARE_METATYPE(Item)
Q_DECLARE_METATYPE(Relation)

// What a screen reader or magnifier learns about the window through Qt's accessibility layer.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init and cleanup around every test function, and around every row of one with
    // data, so no text, colour or caret carries over.
    void init();
    void cleanup() { fixture.reset(); }

    // QTest calls a slot whose name ends in _data first, then runs the slot of the same name once
    // for each row it added.
    void everyControlHasANameAndARole_data();
    void everyControlHasANameAndARole();
    void theWindowIsAFrameWithNothingStrayInside();
    void theBoxReadsOutItsText_data();
    void theBoxReadsOutItsText();
    void textAroundAnOffset_data();
    void textAroundAnOffset();
    void linesAreTheLaidOutLines();
    void everyOffsetHasExtentsWhereItIsDrawn_data();
    void everyOffsetHasExtentsWhereItIsDrawn();
    void attributeRunsTileTheTextWithItsColours_data();
    void attributeRunsTileTheTextWithItsColours();
    void offsetsStayRightInLongLinesAcrossEdits();
    void noQueryFailsAnywhere_data();
    void noQueryFailsAnywhere();
    void tenMegabytesAnswerAtTheEnd();
    void editsAndMovesAreReported();
    void shiftEndSelectsTheRestOfTheLaidOutLine();
    void theBoxIsEditedThroughItsInterface();
    void theBoxReportsTheCommandsSelection();
    void theLineNumberBoxReadsOutItsNumber();
    void theErrorBoxNamesItsIcon();

private:
    // Valid for the current test only: cleanup destroys the form and the box with it.
    TRichEdit* box() const { return fixture->box(); }
    QAccessibleTextInterface* boxText() const { return textOf(fixture->box()); }
    // Null between cleanup and the next init.
    std::unique_ptr<FormFixture> fixture;
};

void TestAccessibility::init()
{
    // Builds a new form and waits until it is exposed, so layout and character positions can be
    // queried at once.
    fixture = std::make_unique<FormFixture>();
    // As when a screen reader listens: Qt then reports changes, and so does the box.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
}

void TestAccessibility::everyControlHasANameAndARole_data()
{
    // The control column holds the object name used to find the widget; the name column holds what
    // a reader would speak.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::newRow("rich text box") << "RichEdit1"
                                   << "Text" << QAccessible::EditableText;
    QTest::newRow("colouring button") << "Button1"
                                      << "前三個" << QAccessible::PushButton;
    QTest::newRow("selecting button") << "Button2"
                                      << "選擇" << QAccessible::PushButton;
    QTest::newRow("line number box") << "Edit1"
                                     << "Line number" << QAccessible::EditableText;
}

void TestAccessibility::everyControlHasANameAndARole()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    // Searches by object name through all descendants and gives null when none matches, hence the
    // check before use.
    auto* widget = fixture->form()->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* accessible = accessibleOf(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), role);
    // Only the presence of a description is required; its wording is left free.
    QVERIFY(!accessible->text(QAccessible::Description).isEmpty());
    QVERIFY(accessible->state().focusable);
    QVERIFY(!accessible->state().invisible);
    // A reader walks down from the window, so the control must be one of its children.
    QAccessibleInterface* window = accessibleOf(fixture->form());
    QCOMPARE(window->text(QAccessible::Name), QString("Form1"));
    // indexOfChild answers -1 for an interface that is not a direct child of the window.
    QVERIFY(window->indexOfChild(accessible) >= 0);
}

void TestAccessibility::theWindowIsAFrameWithNothingStrayInside()
{
    QAccessibleInterface* window = accessibleOf(fixture->form());
    QCOMPARE(window->role(), QAccessible::Window);
    // One for each control in the rows of everyControlHasANameAndARole_data: the rich text box,
    // two buttons and the line number box.
    QCOMPARE(window->childCount(), 4);
    // The box's viewport and hidden scroll bars are no controls of their own.
    QAccessibleInterface* boxAccessible = accessibleOf(box());
    QCOMPARE(boxAccessible->childCount(), 0);
    QCOMPARE(boxAccessible->child(0), nullptr);
    const QPoint inside = box()->mapToGlobal(box()->rect().center());
    // Null under the centre of the box means that a reader pointing there stays on the box and
    // does not land on its viewport.
    QCOMPARE(boxAccessible->childAt(inside.x(), inside.y()), nullptr);
    box()->setFocus();
    // Focus may arrive through the event loop, so the test waits for it instead of reading it
    // once.
    QTRY_VERIFY(box()->hasFocus());
    int focused = 0;
    for (int i = 0; i < window->childCount(); ++i)
        focused += window->child(i)->state().focused ? 1 : 0;
    // Exactly one child may claim the focus; with two, a reader could not tell where typing goes.
    QCOMPARE(focused, 1);
    QVERIFY(boxAccessible->state().focused);
    QVERIFY(boxAccessible->state().editable);
    QVERIFY(boxAccessible->state().multiLine);
    QVERIFY(boxAccessible->editableTextInterface());
}

void TestAccessibility::theBoxReadsOutItsText_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("count");
    // The count includes both characters of every line break: 19 letters and 5 times 2 make 29.
    QTest::newRow("start-up lines") << StartText << QString(StartText) << 29;
    // Offsets count UTF-16 code units, however many bytes each character takes.
    QTest::newRow("Chinese and English")
        << QByteArray("前三個 one\r\n選擇") << QString("前三個 one\r\n選擇") << 11;
    // Six bytes but four code units: one for a, two for the emoji, one for z.
    QTest::newRow("beyond the basic plane") << "a" + Emoji + "z" << QString::fromUtf8("a" + Emoji + "z") << 4;
    QTest::newRow("line breaks only") << QByteArray("\r\n\r\n") << QString("\r\n\r\n") << 4;
    QTest::newRow("empty") << QByteArray() << QString() << 0;
}

void TestAccessibility::theBoxReadsOutItsText()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, read);
    QFETCH(int, count);
    box()->SetText(utf8.toStdString());
    QAccessibleTextInterface* text = boxText();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(wholeText(text), read);
    // An end of -1 stands for the end of the text.
    QCOMPARE(text->text(0, -1), read);
    // Every range is tried, including those that cut the emoji or a CR LF in two: for the 29 units
    // of the start-up text that is 30 + 29 + ... + 1 = 465 ranges. Only their lengths are compared
    // here.
    for (int start = 0; start <= count; ++start) {
        for (int end = start; end <= count; ++end)
            QCOMPARE(text->text(start, end).size(), read.mid(start, end - start).size());
    }
    // Compares content as well. In the emoji row the range is 2 to 4, so it begins with the second
    // half of the surrogate pair.
    if (count >= 2)
        QCOMPARE(text->text(count - 2, count), read.right(2));
}

void TestAccessibility::textAroundAnOffset_data()
{
    // Each row names a text, a query and the item it must return. Offsets run from 0 to the
    // character count, where the count itself is the end and -1 is another way to write it;
    // anything else must give an empty text with -1 and -1.
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<Relation>("relation");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("type");
    QTest::addColumn<Item>("expected");

    // O0 n1 e2 _3 t4 w5 o6 .7 _8 T9 h10 r11 e12 e13 \r14 \n15 f16 o17 u18 r19, 20 in all
    const QByteArray ascii = "One two. Three\r\nfour";
    const auto at = Relation::At;
    QTest::newRow("ascii char") << ascii << at << 4 << QAccessible::CharBoundary << Item { "t", 4, 5 };
    // CR and LF count as two offsets but read as one item, so a reader that moves by character
    // does not stop between them.
    QTest::newRow("ascii CR LF is one character")
        << ascii << at << 14 << QAccessible::CharBoundary << Item { "\r\n", 14, 16 };
    // No character stands at the end, so the item is empty but still has a valid place. Word, line
    // and paragraph queries at the end return the last item instead.
    QTest::newRow("ascii char at the end")
        << ascii << at << 20 << QAccessible::CharBoundary << Item { "", 20, 20 };
    QTest::newRow("ascii -1 is the end")
        << ascii << at << -1 << QAccessible::CharBoundary << Item { "", 20, 20 };
    QTest::newRow("ascii char before the end")
        << ascii << Relation::Before << 20 << QAccessible::CharBoundary << Item { "r", 19, 20 };
    QTest::newRow("ascii char after")
        << ascii << Relation::After << 4 << QAccessible::CharBoundary << Item { "w", 5, 6 };
    // An item takes in what follows it up to the next start, here the full stop and the space, so
    // consecutive words cover the text without gaps.
    QTest::newRow("ascii word") << ascii << at << 5 << QAccessible::WordBoundary << Item { "two. ", 4, 9 };
    QTest::newRow("ascii word at its start")
        << ascii << at << 4 << QAccessible::WordBoundary << Item { "two. ", 4, 9 };
    QTest::newRow("ascii word before")
        << ascii << Relation::Before << 5 << QAccessible::WordBoundary << Item { "One ", 0, 4 };
    QTest::newRow("ascii word on the next line")
        << ascii << at << 18 << QAccessible::WordBoundary << Item { "four", 16, 20 };
    QTest::newRow("ascii sentence") << ascii << at << 2 << QAccessible::SentenceBoundary
                                    << Item { "One two. ", 0, 9 };
    // The line break ends this sentence and belongs to it; the full stop at 7 ended the one
    // before.
    QTest::newRow("ascii sentence to the line break")
        << ascii << at << 10 << QAccessible::SentenceBoundary << Item { "Three\r\n", 9, 16 };
    QTest::newRow("ascii sentence after")
        << ascii << Relation::After << 2 << QAccessible::SentenceBoundary << Item { "Three\r\n", 9, 16 };
    QTest::newRow("ascii paragraph") << ascii << at << 3 << QAccessible::ParagraphBoundary
                                     << Item { "One two. Three\r\n", 0, 16 };
    QTest::newRow("ascii paragraph at the end")
        << ascii << at << 20 << QAccessible::ParagraphBoundary << Item { "four", 16, 20 };
    QTest::newRow("ascii line at the end is the last line")
        << ascii << at << 20 << QAccessible::LineBoundary << Item { "four", 16, 20 };
    // Offset 17 is in the second line, so the line before is the first, break included.
    QTest::newRow("ascii line before the last")
        << ascii << Relation::Before << 17 << QAccessible::LineBoundary
        << Item { "One two. Three\r\n", 0, 16 };
    // Running off the end gives an empty item at the end, not the -1 pair kept for offsets outside
    // the text.
    QTest::newRow("ascii line after the last")
        << ascii << Relation::After << 17 << QAccessible::LineBoundary << Item { "", 20, 20 };
    // Without a boundary type the whole text is one item, whatever the offset.
    QTest::newRow("ascii no boundary")
        << ascii << at << 7 << QAccessible::NoBoundary << Item { "One two. Three\r\nfour", 0, 20 };
    // 20 is the last valid offset here, so 21 has no item at all.
    QTest::newRow("ascii past the end")
        << ascii << at << 21 << QAccessible::CharBoundary << Item { "", -1, -1 };
    QTest::newRow("ascii before the start")
        << ascii << at << -2 << QAccessible::LineBoundary << Item { "", -1, -1 };

    // 前0 三1 個2 _3 o4 n5 e6 \r7 \n8 選9 擇10, 11 in all; 21 bytes
    const QByteArray chinese = "前三個 one\r\n選擇";
    // Offset 1 is byte 3 in the box, so an answer counted in bytes would fail here.
    QTest::newRow("chinese char") << chinese << at << 1 << QAccessible::CharBoundary << Item { "三", 1, 2 };
    // Offset 8 is the LF, the second half of the break at 7 to 9, so the next character starts at
    // 9.
    QTest::newRow("chinese char after the line break")
        << chinese << Relation::After << 8 << QAccessible::CharBoundary << Item { "選", 9, 10 };
    QTest::newRow("chinese word after chinese")
        << chinese << at << 5 << QAccessible::WordBoundary << Item { "one\r\n", 4, 9 };
    QTest::newRow("chinese line") << chinese << at << 10 << QAccessible::LineBoundary
                                  << Item { "選擇", 9, 11 };
    QTest::newRow("chinese first line")
        << chinese << at << 2 << QAccessible::LineBoundary << Item { "前三個 one\r\n", 0, 9 };

    // a0 😀1,2 z3 \r4 \n5 b6, 7 in all
    const QByteArray emoji = "a" + Emoji + "z\r\nb";
    const QString face = QString::fromUtf8(Emoji);
    QTest::newRow("emoji char") << emoji << at << 1 << QAccessible::CharBoundary << Item { face, 1, 3 };
    // Offset 2 falls on the low surrogate; the answer has to go back to the start of the pair and
    // return both halves.
    QTest::newRow("emoji char from its second half")
        << emoji << at << 2 << QAccessible::CharBoundary << Item { face, 1, 3 };
    QTest::newRow("emoji char after it")
        << emoji << Relation::After << 1 << QAccessible::CharBoundary << Item { "z", 3, 4 };
    QTest::newRow("emoji char before z")
        << emoji << Relation::Before << 3 << QAccessible::CharBoundary << Item { face, 1, 3 };
    QTest::newRow("emoji paragraph") << emoji << at << 6 << QAccessible::ParagraphBoundary
                                     << Item { "b", 6, 7 };
    QTest::newRow("emoji paragraph before")
        << emoji << Relation::Before << 6 << QAccessible::ParagraphBoundary
        << Item { "a" + face + "z\r\n", 0, 6 };

    // Words as readers take them: from a word's start to the next word's start. A word
    // starts with a letter or a digit; each Chinese character is one.
    const auto word = QAccessible::WordBoundary;
    // a0 l1 p2 h3 a4 _5 b6 e7 t8 a9, 10 in all
    const QByteArray alphaBeta = "alpha beta";
    QTest::newRow("words from the first") << alphaBeta << at << 0 << word << Item { "alpha ", 0, 6 };
    QTest::newRow("words inside the first") << alphaBeta << at << 3 << word << Item { "alpha ", 0, 6 };
    // The space at 5 belongs to the word before it, so the same item comes back as for offset 0.
    QTest::newRow("words at the space after the first")
        << alphaBeta << at << 5 << word << Item { "alpha ", 0, 6 };
    QTest::newRow("words at the second") << alphaBeta << at << 6 << word << Item { "beta", 6, 10 };
    QTest::newRow("words at the end") << alphaBeta << at << 10 << word << Item { "beta", 6, 10 };
    QTest::newRow("words -1 is the end") << alphaBeta << at << -1 << word << Item { "beta", 6, 10 };
    QTest::newRow("words after the first")
        << alphaBeta << Relation::After << 0 << word << Item { "beta", 6, 10 };
    QTest::newRow("words after the space")
        << alphaBeta << Relation::After << 5 << word << Item { "beta", 6, 10 };
    // Nothing follows the last word, so the item is empty and stands at the end, 10.
    QTest::newRow("words after the last") << alphaBeta << Relation::After << 6 << word << Item { "", 10, 10 };
    QTest::newRow("words before the second")
        << alphaBeta << Relation::Before << 7 << word << Item { "alpha ", 0, 6 };
    // The same at the other side: nothing comes before the first word, so the item is empty at 0.
    QTest::newRow("words before the first")
        << alphaBeta << Relation::Before << 3 << word << Item { "", 0, 0 };
    // _0 _1 a2 l3 p4 h5 a6 _7 _8 _9 b10 e11 t12 a13 _14 _15, 16 in all
    const QByteArray spaced = "  alpha   beta  ";
    // Leading spaces have no word to belong to and form an item of their own.
    QTest::newRow("words: spaces before the first read as one")
        << spaced << at << 1 << word << Item { "  ", 0, 2 };
    QTest::newRow("words: several spaces after a word")
        << spaced << at << 8 << word << Item { "alpha   ", 2, 10 };
    QTest::newRow("words: spaces at the end") << spaced << at << 16 << word << Item { "beta  ", 10, 16 };
    QTest::newRow("words: the spaces before the first")
        << spaced << Relation::Before << 2 << word << Item { "  ", 0, 2 };
    // H0 e1 l2 l3 o4 ,5 _6 w7 o8 r9 l10 d11 .12 _13 I14 t15 '16 s17 _18 3 19 .20 1 21 4 22 _23 o24 k25
    const QByteArray punctuated = "Hello, world. It's 3.14 ok";
    QTest::newRow("words: a comma") << punctuated << at << 5 << word << Item { "Hello, ", 0, 7 };
    QTest::newRow("words: a full stop") << punctuated << at << 12 << word << Item { "world. ", 7, 14 };
    // The s after the apostrophe does not start a new word, or the item would end at 17.
    QTest::newRow("words: an apostrophe") << punctuated << at << 16 << word << Item { "It's ", 14, 19 };
    // Likewise the digits after the point stay with the 3, so the number is read as a whole.
    QTest::newRow("words: a number") << punctuated << at << 20 << word << Item { "3.14 ", 19, 24 };
    QTest::newRow("words: after a number")
        << punctuated << Relation::After << 19 << word << Item { "ok", 24, 26 };
    // 前0 三1 個2 _3 選4 擇5 a6 b7 c8, 9 in all
    const QByteArray cjk = "前三個 選擇abc";
    QTest::newRow("words: a Chinese character") << cjk << at << 1 << word << Item { "三", 1, 2 };
    // Each Chinese character is its own word, and the space joins the last of them: 個 and the
    // space are 2 to 4.
    QTest::newRow("words: a Chinese character and a space") << cjk << at << 3 << word << Item { "個 ", 2, 4 };
    // The change of script starts a word even without a space between 擇 and a.
    QTest::newRow("words: Latin after Chinese") << cjk << at << 7 << word << Item { "abc", 6, 9 };
    QTest::newRow("words: the Chinese before Latin")
        << cjk << Relation::Before << 6 << word << Item { "擇", 5, 6 };
    // o0 n1 e2 \r3 \n4 t5 w6 o7 \r8 \n9 \r10 \n11 t12 h13 r14 e15 e16, 17 in all
    const QByteArray lines = "one\r\ntwo\r\n\r\nthree";
    QTest::newRow("words: a line break") << lines << at << 3 << word << Item { "one\r\n", 0, 5 };
    // Offset 10 is on the empty line, which has no word start of its own, so both breaks go with
    // "two": 5 to 12.
    QTest::newRow("words: an empty line") << lines << at << 10 << word << Item { "two\r\n\r\n", 5, 12 };
    QTest::newRow("words: on the next line")
        << lines << Relation::After << 4 << word << Item { "two\r\n\r\n", 5, 12 };
    QTest::newRow("words: before the last line")
        << lines << Relation::Before << 12 << word << Item { "two\r\n\r\n", 5, 12 };
    // With no word start anywhere the whole text is one item.
    QTest::newRow("words: only spaces") << QByteArray("   ") << at << 1 << word << Item { "   ", 0, 3 };
    QTest::newRow("words: empty") << QByteArray() << at << 0 << word << Item { "", 0, 0 };

    const QByteArray breaks = "\r\n\r\n";
    QTest::newRow("breaks first line")
        << breaks << at << 0 << QAccessible::LineBoundary << Item { "\r\n", 0, 2 };
    // Offset 3 is the LF of the second break, so its line runs from 2 to 4.
    QTest::newRow("breaks second line")
        << breaks << at << 3 << QAccessible::LineBoundary << Item { "\r\n", 2, 4 };
    // A text that ends in a break has one more line, empty, at its end.
    QTest::newRow("breaks empty last line")
        << breaks << at << 4 << QAccessible::LineBoundary << Item { "", 4, 4 };
    QTest::newRow("breaks line before the empty last")
        << breaks << Relation::Before << 4 << QAccessible::LineBoundary << Item { "\r\n", 2, 4 };
    QTest::newRow("start-up text at its end")
        << StartText << at << 29 << QAccessible::LineBoundary << Item { "", 29, 29 };
    // 28 is the LF after "five" and still on that line; 29, in the row above, is already the empty
    // last line.
    QTest::newRow("start-up text last line")
        << StartText << at << 28 << QAccessible::LineBoundary << Item { "five\r\n", 23, 29 };

    QTest::newRow("empty char") << QByteArray() << at << 0 << QAccessible::CharBoundary << Item { "", 0, 0 };
    QTest::newRow("empty line") << QByteArray() << at << 0 << QAccessible::LineBoundary << Item { "", 0, 0 };
    QTest::newRow("empty line before")
        << QByteArray() << Relation::Before << 0 << QAccessible::LineBoundary << Item { "", 0, 0 };
    // In an empty text -1 and 0 name the same place, and asking after it gives an empty item at 0.
    QTest::newRow("empty paragraph after")
        << QByteArray() << Relation::After << -1 << QAccessible::ParagraphBoundary << Item { "", 0, 0 };
    QTest::newRow("empty past the end")
        << QByteArray() << at << 1 << QAccessible::WordBoundary << Item { "", -1, -1 };
}

void TestAccessibility::textAroundAnOffset()
{
    QFETCH(QByteArray, utf8);
    QFETCH(Relation, relation);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, type);
    QFETCH(Item, expected);
    box()->SetText(utf8.toStdString());
    // The text and both offsets are compared together, so a right word with a wrong range fails
    // too.
    QCOMPARE(itemOf(boxText(), relation, offset, type), expected);
}

void TestAccessibility::linesAreTheLaidOutLines()
{
    // Wider than the box: laid out in parts, each a line of its own.
    const QByteArray wide
        = "the quick brown fox jumps over the lazy 前三個 dog " + Emoji + " again and again";
    const QByteArray text = wide + "\r\nend";
    box()->SetText(text.toStdString());
    QAccessibleTextInterface* accessible = boxText();
    TRichEditLines* lines = box()->Lines();
    // At least two rows from the wide line and one for "end". With fewer, nothing was wrapped and
    // the loop would prove little.
    QVERIFY(lines->Count() >= 3);
    // Every line a reader is given is one the box lays out, in order, covering the text.
    int offset = 0;
    for (int line = 0; line < lines->Count(); ++line) {
        // Strings gives a line without its break, while the interface includes it. The break
        // belongs to the last part of the wide line, which is the last line but one of all.
        QString expected = QString::fromStdString(lines->Strings(line));
        if (line == lines->Count() - 2)
            expected += "\r\n";
        int start = -1;
        int end = -1;
        const QString read = accessible->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(read, expected);
        // The item has to start where the previous one ended; together with the final count this
        // shows that the lines leave no gap and do not overlap.
        QCOMPARE(start, offset);
        QCOMPARE(end, offset + expected.size());
        // Every character of a line is drawn on it, below the line before.
        const int top = accessible->characterRect(start).top();
        for (int inside = start; inside < end; ++inside) {
            // Writes start and end again on each pass. While the same line comes back they keep
            // their values, so the loop bound holds.
            QCOMPARE(accessible->textAtOffset(inside, QAccessible::LineBoundary, &start, &end), expected);
            QCOMPARE(accessible->characterRect(inside).top(), top);
        }
        // offset is still the start of this line, so offset - 1 is the last character of the line
        // before.
        if (line > 0)
            QVERIFY(top > accessible->characterRect(offset - 1).top());
        offset += expected.size();
    }
    QCOMPARE(offset, accessible->characterCount());
}

void TestAccessibility::everyOffsetHasExtentsWhereItIsDrawn_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("start-up lines") << StartText;
    QTest::newRow("Chinese and English") << QByteArray("前三個 one\r\n選擇");
    // Ends in an emoji, so the end of the text directly follows a surrogate pair.
    QTest::newRow("beyond the basic plane") << "a" + Emoji + "z" + Emoji;
    QTest::newRow("wrapped") << QByteArray("the quick brown fox jumps over the lazy dog again and again");
    QTest::newRow("line breaks only") << QByteArray("\r\n\r\n");
    QTest::newRow("empty") << QByteArray();
}

void TestAccessibility::everyOffsetHasExtentsWhereItIsDrawn()
{
    QFETCH(QByteArray, utf8);
    box()->SetText(utf8.toStdString());
    QAccessibleTextInterface* text = boxText();
    const QString read = QString::fromUtf8(utf8);
    // characterRect answers in screen coordinates, so the visible area has to be mapped to the
    // screen before the two can be compared.
    const QRect inside(box()->viewport()->mapToGlobal(QPoint(0, 0)), box()->viewport()->size());
    QRect previous;
    // Includes the character count itself, where the caret stands after the last character. An
    // empty text therefore still makes one pass, at offset 0.
    for (int offset = 0; offset <= text->characterCount(); ++offset) {
        const QRect rect = text->characterRect(offset);
        // Only the top-left corner has to lie inside the viewport. The message prints both
        // rectangles, since a failure depends on the font and the layout.
        QVERIFY2(inside.contains(rect.topLeft()),
            qPrintable(QStringLiteral("%1 at %2,%3 in %4,%5 %6x%7")
                           .arg(offset)
                           .arg(rect.x())
                           .arg(rect.y())
                           .arg(inside.x())
                           .arg(inside.y())
                           .arg(inside.width())
                           .arg(inside.height())));
        QVERIFY(rect.height() > 0);
        // Leaves out the end, line breaks and the second half of a pair. That half shares its
        // glyph with the first, and a point on the glyph can answer with one offset only. The size
        // check comes first, so read is not indexed at its end.
        const bool drawn = offset < read.size() && read[offset] != '\r' && read[offset] != '\n'
            && !read[offset].isLowSurrogate();
        if (drawn) {
            QVERIFY(rect.width() > 0);
            // The character under the middle of its box is the character itself.
            QCOMPARE(text->offsetAtPoint(rect.center()), offset);
        }
        // Along a line each character stands right of the one before.
        const bool secondHalf = offset > 0 && read[offset - 1].isHighSurrogate();
        // Neighbours are compared only within one row, as a new row starts again at the left.
        // left() + width() is the first column past the previous character; QRect::right() would
        // be one less.
        if (offset > 0 && rect.top() == previous.top() && !secondHalf)
            QVERIFY(rect.left() >= previous.left() + previous.width());
        // Keeps the rectangle of the first half of a pair, so the next character is compared with
        // the whole glyph.
        if (!secondHalf)
            previous = rect;
    }
    // After the last character: no width, where the caret would stand.
    const QRect end = text->characterRect(text->characterCount());
    QCOMPARE(end.width(), 0);
    // -1 means the end here as well, so both calls must give the same rectangle.
    QCOMPARE(text->characterRect(-1), end);
    // Ten pixels beyond the bottom right corner there is no text, and the answer is -1 and not the
    // nearest character.
    QCOMPARE(text->offsetAtPoint(inside.bottomRight() + QPoint(10, 10)), -1);
}

void TestAccessibility::attributeRunsTileTheTextWithItsColours_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<bool>("colourWords");
    // Byte ranges coloured red, then the runs expected: offsets and colour letter.
    QTest::addColumn<QList<int>>("redBytes");
    // Each run is written as start, end and a letter: "0-3r" is red from 0 up to but not including
    // 3, and a full stop is the default colour.
    QTest::addColumn<QString>("runs");
    QTest::newRow("start-up text, uncoloured") << StartText << false << QList<int>() << "0-29.";
    // The command colours "one" red, "two" blue and "three" green. The breaks between them keep
    // the default colour and form runs of their own, and everything from 15 on is one run.
    QTest::newRow("start-up text after the colouring command")
        << StartText << true << QList<int>() << "0-3r 3-5. 5-8b 8-10. 10-15g 15-29.";
    // Bytes 3 to 6 hold 三, which is offset 1 to 2 for the interface.
    QTest::newRow("Chinese") << QByteArray("前三個 one\r\n選擇") << false << QList<int> { 3, 6 }
                             << "0-1. 1-2r 2-11.";
    // Bytes 1 to 5 are the whole emoji, so the run has to span both of its code units, 1 to 3.
    QTest::newRow("beyond the basic plane")
        << "a" + Emoji + "z" << false << QList<int> { 1, 5 } << "0-1. 1-3r 3-4.";
    QTest::newRow("empty") << QByteArray() << false << QList<int>() << "";
}

void TestAccessibility::attributeRunsTileTheTextWithItsColours()
{
    QFETCH(QByteArray, utf8);
    QFETCH(bool, colourWords);
    QFETCH(QList<int>, redBytes);
    QFETCH(QString, runs);
    box()->SetText(utf8.toStdString());
    // Colours through the real button, so the command and the interface are tested together.
    if (colourWords)
        QTest::mouseClick(fixture->form()->Button1, Qt::LeftButton);
    if (!redBytes.isEmpty()) {
        box()->SetSelStart(redBytes[0]);
        // The list holds a start and an end in bytes, while the box takes a length.
        box()->SetSelLength(redBytes[1] - redBytes[0]);
        box()->SelAttributes()->SetColor(clRed);
    }
    // Maps the colours as the interface spells them to the letters used in the rows. A colour
    // outside this table shows up as '?' and fails the comparison.
    const QMap<QString, char> letters { { "rgb(255,0,0)", 'r' }, { "rgb(0,0,255)", 'b' },
        { "rgb(0,128,0)", 'g' }, { "rgb(0,0,0)", '.' } };
    QAccessibleTextInterface* text = boxText();
    QStringList found;
    for (int offset = 0; offset < text->characterCount();) {
        int start = -1;
        int end = -1;
        const QString attributes = text->attributes(offset, &start, &end);
        QCOMPARE(start, offset);
        // Also keeps the loop going forward: a run of length zero would leave offset where it is
        // for ever.
        QVERIFY(end > start);
        found << QStringLiteral("%1-%2%3").arg(start).arg(end).arg(letters.value(colourOf(attributes), '?'));
        // Every offset inside a run reads the same run.
        for (int inside = start; inside < end; ++inside) {
            int insideStart = -1;
            int insideEnd = -1;
            QCOMPARE(text->attributes(inside, &insideStart, &insideEnd), attributes);
            QCOMPARE(QPair(insideStart, insideEnd), QPair(start, end));
        }
        // Continues exactly where the run ended, so the runs found cover the text without gaps.
        offset = end;
    }
    QCOMPARE(found.join(' '), runs);
    // The end of the text, where a caret often stands, reads as its last character.
    int start = -1;
    int end = -1;
    const QString atEnd = text->attributes(text->characterCount(), &start, &end);
    // Only the row with the empty text expects no runs; there no character can lend its colour to
    // the end, and the answer is the -1 pair.
    if (runs.isEmpty()) {
        QCOMPARE(QPair(start, end), QPair(-1, -1));
    } else {
        // The run that holds the last character is the one that ends at the end of the text.
        QCOMPARE(end, text->characterCount());
        QCOMPARE(text->attributes(-1, &start, &end), atEnd);
    }
}

void TestAccessibility::offsetsStayRightInLongLinesAcrossEdits()
{
    // A line far longer than any walk within it, of characters of every width.
    const QByteArray piece = "ab前" + Emoji + "c 三";
    // A piece is 14 bytes but 8 code units. The loop stops at 21429 pieces, which is 300006 bytes
    // or 171432 code units, so byte and interface offsets are far apart by the end.
    QByteArray line;
    while (line.size() < 300000)
        line += piece;
    box()->SetText(("start\r\n" + line + "\r\nend").toStdString());
    QAccessibleTextInterface* text = boxText();
    // The same text as a QString, changed below in step with the box, gives the right answer for
    // any offset.
    QString model = QString::fromUtf8("start\r\n" + line + "\r\nend");
    const auto checkAround = [&](int offset) {
        // A failed check returns from the lambda only. QTest has recorded the failure by then, and
        // the loops simply go on to the next offset.
        QCOMPARE(text->text(offset, offset + 3), model.mid(offset, 3));
        int start = -1;
        int end = -1;
        const QString character = text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end);
        QCOMPARE(character, model.mid(start, end - start));
        // The item has to contain the offset, so the end of the text, which has no character, must
        // not be passed in.
        QVERIFY(start <= offset && offset < end);
    };
    QCOMPARE(text->characterCount(), model.size());
    // 9973 leaves 5 when divided by the 8 code units of a piece, so successive steps land on
    // different characters and also on second halves of pairs.
    for (int offset = 0; offset < model.size(); offset += 9973)
        checkAround(offset);
    // Five from the end is the CR before "end", past the whole long line.
    checkAround(model.size() - 5);

    // Edits in the middle of the line and before it move what follows.
    const qsizetype middle = line.size() / 2 / piece.size() * piece.size();
    // middle is half the line rounded down to whole pieces, 150003 / 14 * 14 = 149996, so the
    // insertion falls between characters. The 7 skips "start" and its break.
    box()->SetSelStart(int(7 + middle));
    box()->SetSelText(("x" + Emoji).toStdString());
    // The box was given a byte offset; here the text before the insertion is decoded to find the
    // same place in code units.
    model.insert(7 + QString::fromUtf8(line.left(middle)).size(), "x" + QString::fromUtf8(Emoji));
    // Deletes the a of "start". This close to the beginning bytes and code units agree, so the
    // model uses the same number.
    box()->SetSelStart(2);
    box()->SetSelLength(1);
    box()->SetSelText("");
    model.remove(2, 1);
    QCOMPARE(text->characterCount(), model.size());
    // Starts right behind the deletion. 7919 leaves 7 when divided by 8, so these steps vary their
    // place within a piece as well.
    for (int offset = 3; offset < model.size(); offset += 7919)
        checkAround(offset);
    checkAround(model.size() - 5);
}

void TestAccessibility::noQueryFailsAnywhere_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("start-up lines") << StartText;
    QTest::newRow("beyond the basic plane") << Emoji + Emoji;
    // A lead byte without its continuation, a four-byte character cut after three bytes, a stray
    // continuation byte and 0xFF, which UTF-8 never uses.
    QTest::newRow("malformed UTF-8") << QByteArray("a\xC3\xF0\x9F\x98z\x80\xFF");
    QTest::newRow("empty") << QByteArray();
}

void TestAccessibility::noQueryFailsAnywhere()
{
    QFETCH(QByteArray, utf8);
    box()->SetText(utf8.toStdString());
    QAccessibleTextInterface* text = boxText();
    const int count = text->characterCount();
    // Offsets on both sides of the valid range, with the extremes of int to catch overflow when an
    // offset is added to or subtracted from. Of these only -1 is valid, as the end.
    QList<int> offsets { INT_MIN, -1000, -2, -1, count + 1, count + 2, count + 1000, INT_MAX };
    for (int offset = 0; offset <= count; ++offset)
        offsets << offset;
    for (const int offset : offsets) {
        for (const auto type :
            { QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary }) {
            for (const auto relation : { Relation::At, Relation::Before, Relation::After }) {
                const Item item = itemOf(text, relation, offset, type);
                const bool none = item.start == -1 && item.end == -1;
                // Either there is no item, or its range lies in order within the text. The -2 that
                // itemOf starts from satisfies neither, so unset offsets fail.
                QVERIFY(none || (0 <= item.start && item.start <= item.end && item.end <= count));
            }
        }
        int start = -2;
        int end = -2;
        text->attributes(offset, &start, &end);
        // Stricter than for items: a run of attributes may not be empty, so start has to be less
        // than end.
        QVERIFY((start == -1 && end == -1) || (0 <= start && start < end && end <= count));
        // The end has a rectangle too, without a width; only offsets outside the text have none.
        const bool valid = offset >= -1 && offset <= count;
        QCOMPARE(text->characterRect(offset).height() > 0, valid);
        // The limit keeps the test's own addition from overflowing at INT_MAX. The results of
        // these three calls are not looked at; they only have to return.
        text->text(offset, std::min(offset, INT_MAX - 3) + 3);
        text->text(INT_MIN, offset);
        text->text(offset, -1);
    }
    // Halved extremes lie far off the screen but leave room for the arithmetic of mapping a point
    // to the widget.
    QCOMPARE(text->offsetAtPoint(QPoint(INT_MIN / 2, INT_MAX / 2)), -1);
    // Both ends are clamped, so the whole text is selected. The length is checked in bytes, which
    // malformed text has to keep as well.
    text->setSelection(0, INT_MIN, INT_MAX);
    QCOMPARE(box()->SelLength(), int(utf8.size()));
    text->setCursorPosition(0);
    // An offset past the end is ignored and the caret stays at 0; it is not moved to the end.
    text->setCursorPosition(INT_MAX);
    QCOMPARE(text->cursorPosition(), 0);
    // -1 does move the caret to the end.
    text->setCursorPosition(-1);
    QCOMPARE(text->cursorPosition(), count);
    text->scrollToSubstring(INT_MAX, INT_MIN);
    // None of the queries changed the text. Malformed bytes have to decode as QString::fromUtf8
    // decodes them, or the offsets would not match.
    QCOMPARE(wholeText(text), QString::fromUtf8(utf8));
}

void TestAccessibility::tenMegabytesAnswerAtTheEnd()
{
    QByteArray text;
    text.reserve(10 << 20);
    // 10 << 20 is 10485760 bytes. Every query below is at the end, where counting from the start
    // would cost the most.
    while (text.size() < (10 << 20))
        text += "one two three four five six seven eight nine ten eleven\r\n";
    text += "last 前 line";
    box()->SetText(text.toStdString());
    box()->SetSelStart(int(text.size()));
    QAccessibleTextInterface* accessible = boxText();
    const int count = accessible->characterCount();
    // 前 takes three bytes and one code unit, and the rest is ASCII, so the count is two less than
    // the size.
    QCOMPARE(count, int(text.size()) - 2);
    QCOMPARE(accessible->cursorPosition(), count);
    int start = -1;
    int end = -1;
    QCOMPARE(
        accessible->textAtOffset(count, QAccessible::LineBoundary, &start, &end), QString("last 前 line"));
    // count - 2 is the n of "line", and the word found has to start two before it.
    QCOMPARE(accessible->textAtOffset(count - 2, QAccessible::WordBoundary, &start, &end), QString("line"));
    QCOMPARE(QPair(start, end), QPair(count - 4, count));
    QCOMPARE(accessible->characterRect(count).width(), 0);
    accessible->attributes(count, &start, &end);
    QCOMPARE(end, count);
}

void TestAccessibility::editsAndMovesAreReported()
{
    reportedObject = box();
    reports.clear();
    const auto previousHandler = QAccessible::installUpdateHandler(recordReport);
    // Puts the earlier handler back however the function ends; a failed QCOMPARE returns from the
    // middle of it.
    const auto restore
        = qScopeGuard([previousHandler] { QAccessible::installUpdateHandler(previousHandler); });
    // Depends on init having switched accessibility on. Checked here so that a missing report
    // later is not mistaken for a fault of the box.
    QVERIFY(QAccessible::isActive());

    box()->SetText(("a" + Emoji + "z").toStdString());
    QAccessibleTextInterface* text = boxText();
    box()->setFocus();
    // The text has six bytes, so 7 lies past its end; the caret goes to the end, and the first
    // report is expected at offset 4.
    box()->SetSelStart(7);
    // Drops what setting the text and moving the caret reported, so that only the typing is left.
    reports.clear();
    QTest::keyClicks(box(), "b");
    // Typed as an input method would: a key with text but no key code of its own.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, "前");
    QApplication::sendEvent(box(), &chinese);
    const Report typedB { QAccessible::TextInserted, 4, "b" };
    const Report typedChinese { QAccessible::TextInserted, 5, "前" };
    // The box's reports only: QScintilla sends its own for every insertion and removal,
    // counted from the start of the text, unless its notifications are held back.
    const auto ofType = [](QAccessible::Event type) {
        QList<Report> found;
        std::copy_if(reports.begin(), reports.end(), std::back_inserter(found),
            [type](const Report& report) { return report.type == type; });
        return found;
    };
    // Compares the whole list, so a second report of the same insertion would fail. The offsets 4
    // and 5 count the emoji as two.
    QCOMPARE(ofType(QAccessible::TextInserted), (QList<Report> { typedB, typedChinese }));
    // Caret reports may come later through the event loop, hence the wait. Others may come before
    // it, so only the presence of this one is checked.
    QTRY_VERIFY(reports.contains(Report { QAccessible::TextCaretMoved, 6, {} }));
    QCOMPARE(text->cursorPosition(), 6);

    reports.clear();
    QTest::keyClick(box(), Qt::Key_Backspace);
    // The report carries the removed text itself, which is no longer in the box when a reader
    // hears of it.
    QCOMPARE(ofType(QAccessible::TextRemoved), (QList<Report> { { QAccessible::TextRemoved, 5, "前" } }));
    QTRY_VERIFY(reports.contains(Report { QAccessible::TextCaretMoved, 5, {} }));

    // Selecting the emoji and deleting it: the selection, then the removed text.
    reports.clear();
    box()->SetSelStart(1);
    // Four bytes from byte 1, the whole emoji. The interface has to report it as 1 to 3.
    box()->SetSelLength(4);
    QTRY_VERIFY(reports.contains(Report { QAccessible::TextSelectionChanged, 1, "3" }));
    box()->SetSelText("");
    QVERIFY(reports.contains(Report { QAccessible::TextRemoved, 1, QString::fromUtf8(Emoji) }));
    QTRY_VERIFY(reports.contains(Report { QAccessible::TextCaretMoved, 1, {} }));

    // Both commands recolour text; so does colouring a selection.
    for (TButton* command : { fixture->form()->Button1, fixture->form()->Button2 }) {
        // Setting the text again gives each command an uncoloured start, and clearing the list
        // afterwards leaves only the reports of the click.
        box()->SetText(StartText.toStdString());
        reports.clear();
        QTest::mouseClick(command, Qt::LeftButton);
        QVERIFY(reports.contains(Report { QAccessible::TextAttributeChanged, -1, {} }));
    }
}

void TestAccessibility::shiftEndSelectsTheRestOfTheLaidOutLine()
{
    reportedObject = box();
    const auto previousHandler = QAccessible::installUpdateHandler(recordReport);
    const auto restore
        = qScopeGuard([previousHandler] { QAccessible::installUpdateHandler(previousHandler); });
    const QString line = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi";
    box()->SetText((line + "\r\nnext").toStdString());
    box()->setFocus();
    // LineStart counts bytes, but the line is ASCII, so its results serve as interface offsets
    // too.
    const int secondRow = box()->Lines()->LineStart(1);
    const int thirdRow = box()->Lines()->LineStart(2);
    // The third row still belongs to the long line, so the second row ends by wrapping and not at
    // a line break.
    QVERIFY(thirdRow < line.size());
    // Starts two characters into the row, so that a selection of the whole row would not pass.
    box()->SetSelStart(secondRow + 2);
    reports.clear();
    QTest::keyClick(box(), Qt::Key_End, Qt::ShiftModifier);
    // To the end of the row's last word, before the space it breaks after.
    const Report selected { QAccessible::TextSelectionChanged, secondRow + 2, QString::number(thirdRow - 1) };
    // The space before the third row is at thirdRow - 1, and as an exclusive end that offset
    // leaves it out.
    QTRY_VERIFY(reports.contains(selected));
    QAccessibleTextInterface* text = boxText();
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), line.mid(secondRow + 2, thirdRow - 1 - (secondRow + 2)));
    // The line a reader reads at the caret is that row.
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
        line.mid(secondRow, thirdRow - secondRow));
}

void TestAccessibility::theBoxIsEditedThroughItsInterface()
{
    box()->SetText(("a" + Emoji + "z\r\nb").toStdString());
    box()->SetSelStart(1);
    // Bytes 1 to 5 are the emoji, which becomes blue.
    box()->SetSelLength(4);
    box()->SelAttributes()->SetColor(clBlue);
    QAccessibleEditableTextInterface* editable = accessibleOf(box())->editableTextInterface();
    QAccessibleTextInterface* text = boxText();
    // Inserted after the emoji, typed text takes the colour before it.
    editable->insertText(3, "x\ny");
    // Offset 3 is byte 5, behind the emoji. The LF that was passed in has become CR LF.
    QCOMPARE(box()->Text(), "a" + Emoji.toStdString() + "x\r\nyz\r\nb");
    // One letter per byte: a, then eight blue bytes, four of the emoji and four of x, CR, LF and
    // y, then four uncoloured ones.
    QCOMPARE(fixture->colorLetters(), std::string(".bbbbbbbb...."));
    // Offsets 1 to 3 are two code units but four bytes; removing two bytes would leave half an
    // emoji.
    editable->deleteText(1, 3);
    QCOMPARE(box()->Text(), std::string("ax\r\nyz\r\nb"));
    // From z at 5 to the end, given as -1. The break and the b after z go as well.
    editable->replaceText(5, -1, "前");
    QCOMPARE(wholeText(text), QString("ax\r\ny前"));

    text->setSelection(0, 1, 3);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(1, 3));
    // A selection set through the interface may end between CR and LF; it is not widened to take
    // in the LF.
    QCOMPARE(box()->SelText(), std::string("x\r"));
    // Removes the selection and not the text in it, as the positions used below depend on that
    // text.
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    text->selection(0, &start, &end);
    // Without a selection both ends read 0, wherever the caret is.
    QCOMPARE(QPair(start, end), QPair(0, 0));
    text->setCursorPosition(5);
    QCOMPARE(box()->SelStart(), 5);
    QCOMPARE(text->cursorPosition(), 5);
    // Given from 6 back to 4, the selection is reported in order, but the caret stands at the
    // second offset, 4.
    text->addSelection(6, 4);
    text->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(4, 6));
    QCOMPARE(text->cursorPosition(), 4);
}

void TestAccessibility::theBoxReportsTheCommandsSelection()
{
    TForm1* form = fixture->form();
    QAccessibleTextInterface* text = textOf(form->RichEdit1);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The command selects words to colour them, but afterwards leaves the caret at the start with
    // nothing selected.
    QCOMPARE(text->cursorPosition(), 0);
    QCOMPARE(text->selectionCount(), 0);
    // Colouring leaves the words as they were.
    QCOMPARE(wholeText(text), QString(StartText));

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    // The line number box starts with 4, and lines count from 0, so this is the fifth line. It
    // starts at 5 + 5 + 7 + 6 = 23 and is selected without its break.
    QCOMPARE(start, 23);
    QCOMPARE(end, 27);
    QCOMPARE(text->text(start, end), QString("five"));
}

void TestAccessibility::theLineNumberBoxReadsOutItsNumber()
{
    TEdit* edit = fixture->form()->Edit1;
    QAccessibleInterface* accessible = accessibleOf(edit);
    QCOMPARE(accessible->text(QAccessible::Value), QString("4"));
    edit->setFocus();
    // Selects the old number so that the typed one replaces it; otherwise the digits would be
    // added to the 4.
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    QCOMPARE(wholeText(accessible->textInterface()), QString("12"));
}

void TestAccessibility::theErrorBoxNamesItsIcon()
{
    // The fixture collects errors in a list instead of showing them. Clearing that presenter
    // brings back the real message box this test needs.
    Application->SetErrorPresenter({});
    // Stays as it is if no box opens or no child has the Graphic role, so the final comparison
    // fails with a readable value.
    QString iconName = "(no icon)";
    // Has to be queued before the click below: the modal box runs its own event loop inside
    // mouseClick, and the timer fires there while the box is open.
    QTimer::singleShot(0, [&iconName] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QObject* child : box->children()) {
            QAccessibleInterface* accessible = accessibleOf(child);
            if (accessible && accessible->role() == QAccessible::Graphic)
                iconName = accessible->text(QAccessible::Name);
        }
        // Closes the box, which lets mouseClick return; without it the test would hang.
        box->accept();
    });
    // "x" announces hexadecimal digits, but none follow, so the command's conversion fails and
    // raises the error box.
    fixture->form()->Edit1->setText("x");
    QTest::mouseClick(fixture->form()->Button2, Qt::LeftButton);
    QCOMPARE(iconName, QString("Error"));
}

// Provides main, which creates the application and runs the private slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
