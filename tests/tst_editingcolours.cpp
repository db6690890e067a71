// Colours are part of the text: undo and redo, cut, copy, paste and drag and drop keep
// every character's colour, in the box and on the clipboard.

#include "BoxFixture.h"
#include "interchange/ColorsFormat.h"
#include "richedit/StyleTable.h"
#include "richedit/TextAttributes.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

namespace {

QByteArray textOf(const TRichEdit* box)
{
    return QByteArray::fromStdString(box->Text());
}

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The keys a user presses for each named action.
const std::map<QString, Key>& keys()
{
    static const std::map<QString, Key> named = {
        { "undo", { Qt::Key_Z, Qt::ControlModifier } },
        { "redo", { Qt::Key_Y, Qt::ControlModifier } },
        { "redo-shift", { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier } },
        { "cut", { Qt::Key_X, Qt::ControlModifier } },
        { "copy", { Qt::Key_C, Qt::ControlModifier } },
        { "paste", { Qt::Key_V, Qt::ControlModifier } },
        { "select-all", { Qt::Key_A, Qt::ControlModifier } },
        { "backspace", { Qt::Key_Backspace, Qt::NoModifier } },
        { "delete", { Qt::Key_Delete, Qt::NoModifier } },
        { "return", { Qt::Key_Return, Qt::NoModifier } },
        { "end", { Qt::Key_End, Qt::ControlModifier } },
        // Keys other Scintilla-based editors bind, which Qt's text boxes leave alone.
        { "lower-case", { Qt::Key_U, Qt::ControlModifier } },
        { "upper-case", { Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier } },
        { "swap-lines", { Qt::Key_T, Qt::ControlModifier } },
        { "copy-line", { Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier } },
        { "duplicate", { Qt::Key_D, Qt::ControlModifier } },
        { "cut-line", { Qt::Key_L, Qt::ControlModifier } },
        { "delete-line", { Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier } },
        { "rectangle", { Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier } },
        { "delete-to-line-end", { Qt::Key_K, Qt::ControlModifier } },
    };
    return named;
}

struct Run
{
    int length;
    int colorIndexPlusOne;
};

// The box's own clipboard format as its description has it: "TPC1", the number of colours,
// each colour in four bytes low first, then each run's length and index; numbers in 7-bit
// groups, lowest first.
QByteArray ownFormat(const std::vector<TColor>& palette, const std::vector<Run>& runs)
{
    const auto number = [](QByteArray& out, unsigned value) {
        for (; value >= 0x80; value >>= 7)
            out += char(0x80 | (value & 0x7F));
        out += char(value);
    };
    QByteArray out("TPC1");
    number(out, unsigned(palette.size()));
    for (const TColor color : palette) {
        for (int byte = 0; byte < 4; ++byte)
            out += char((quint32(color) >> (8 * byte)) & 0xFF);
    }
    for (const Run& run : runs) {
        number(out, unsigned(run.length));
        number(out, unsigned(run.colorIndexPlusOne));
    }
    return out;
}

// Colours other than the named ones, none of them white.
std::vector<TColor> greys(int count)
{
    std::vector<TColor> shades;
    for (int grey = 1; grey <= count; ++grey)
        shades.push_back(TColor(grey | grey << 8 | grey << 16));
    return shades;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<TColor>)
Q_DECLARE_METATYPE(std::vector<Run>)

class TestEditingColours : public QObject
{
    Q_OBJECT

private slots:
    void init() { fixture = std::make_unique<BoxFixture>(); }
    void cleanup() { fixture.reset(); }

    void editingKeepsColours_data();
    void editingKeepsColours();
    void copyPutsColouredHtmlOnTheClipboard();
    void htmlFromAnotherProgramPastesWithItsColours();
    void droppedTextKeepsItsColours();
    void theBoxHoldsAFixedNumberOfColours();
    void ownFormatIsTakenOnlyAsABoxWritesIt_data();
    void ownFormatIsTakenOnlyAsABoxWritesIt();

private:
    void run(const QString& step);
    void dropClipboardAt(int position);
    std::unique_ptr<BoxFixture> fixture;
};

void TestEditingColours::editingKeepsColours_data()
{
    // Steps: "text T" replaces everything; "select S L"; "caret P"; "colour r|b|g|f|.";
    // "type T"; a key named in keys(); "menu ITEM" chooses the context menu's item of that
    // name; "drop P" drops the clipboard at P;
    // "expect TEXT LETTERS" checks the box (TEXT with \n for CR LF, "" for empty).
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("undo brings back deleted text with its colours")
        << QStringList { "text one two", "select 0 3", "colour r", "select 4 3", "colour b",
               "expect one_two rrr.bbb", "select-all", "backspace", "expect \"\" \"\"", "undo",
               "expect one_two rrr.bbb", "redo", "expect \"\" \"\"", "undo", "expect one_two rrr.bbb" };
    QTest::newRow("a colour change is an undo step of its own")
        << QStringList { "text one two", "select 0 3", "colour r", "select 4 3", "colour b",
               "expect one_two rrr.bbb", "undo", "expect one_two rrr....", "undo", "expect one_two .......",
               "redo", "expect one_two rrr....", "redo-shift", "expect one_two rrr.bbb" };
    QTest::newRow("colours over colours undo in turn")
        << QStringList { "text abcdef", "select 0 6", "colour r", "select 2 2", "colour g",
               "expect abcdef rrggrr", "undo", "expect abcdef rrrrrr", "redo", "expect abcdef rrggrr" };
    QTest::newRow("typed text is undone and redone in its colour") << QStringList { "text ab", "caret 1",
        "colour f", "type xyz", "expect axyzb .fff.", "undo", "expect ab ..", "redo", "expect axyzb .fff." };
    QTest::newRow("backspaces over coloured text undo with their colours")
        << QStringList { "text one two", "select 4 3", "colour b", "caret 7", "backspace", "backspace",
               "expect one_t ....b", "undo", "expect one_two ....bbb" };
    // At the very start the typed text takes the colour after it.
    QTest::newRow("typing over a coloured selection")
        << QStringList { "text one two", "select 0 3", "colour r", "select 0 3", "type X",
               "expect X_two .....", "undo", "expect one_two rrr....", "redo", "expect X_two ....." };
    QTest::newRow("cut and paste move the colours") << QStringList { "text one two", "select 0 3", "colour r",
        "select 0 4", "cut", "expect two ...", "end", "paste", "expect twoone_ ...rrr.", "undo",
        "expect two ...", "undo", "expect one_two rrr....", "redo", "redo", "expect twoone_ ...rrr." };
    QTest::newRow("copied colours paste anywhere, even after other colours")
        << QStringList { "text ab", "select 0 1", "colour g", "select 1 1", "colour r", "select 0 2", "copy",
               "caret 2", "paste", "expect abab grgr", "caret 1", "paste", "expect aabbab ggrrgr" };
    QTest::newRow("copied default colour stays default after coloured text") << QStringList { "text ab",
        "select 0 1", "colour r", "select 1 1", "copy", "caret 1", "paste", "expect abb r.." };
    QTest::newRow("line breaks keep their place and colour")
        << QStringList { "text one\r\ntwo", "select 0 5", "colour b", "select 0 5", "cut", "caret 3", "paste",
               "expect twoone\r\n ...bbbbb", "undo", "undo", "expect one\r\ntwo bbbbb..." };
    QTest::newRow("keys that would rewrite coloured text do nothing")
        << QStringList { "text one\r\ntwo", "select 0 3", "colour r", "select 5 1", "copy", "select 0 2",
               "upper-case", "lower-case", "caret 6", "swap-lines", "duplicate", "cut-line", "delete-line",
               "copy-line", "paste", "rectangle", "type x", "expect one\r\nttxwo rrr......." };
    QTest::newRow("Ctrl+K deletes to the line's end, as in Qt's text boxes")
        << QStringList { "text one two\r\nthree", "select 4 3", "colour b", "caret 2", "delete-to-line-end",
               "expect on\r\nthree .........", "undo", "expect one_two\r\nthree ....bbb......." };
    QTest::newRow("the context menu's items act as their keys") << QStringList { "text one two", "select 0 3",
        "colour r", "menu select-all", "menu edit-cut", "expect \"\" \"\"", "menu edit-undo",
        "expect one_two rrr....", "menu edit-redo", "expect \"\" \"\"", "menu edit-paste",
        "expect one_two rrr....", "select 0 4", "menu edit-copy", "caret 7", "menu edit-paste",
        "expect one_twoone_ rrr....rrr.", "select 3 4", "menu edit-delete", "expect oneone_ rrrrrr." };
    QTest::newRow("dropped text keeps its colours and undoes")
        << QStringList { "text one two", "select 4 3", "colour b", "select 4 3", "copy", "drop 0",
               "expect twoone_two bbb....bbb", "undo", "expect one_two ....bbb" };
}

void TestEditingColours::editingKeepsColours()
{
    QFETCH(QStringList, steps);
    for (const QString& step : steps)
        run(step);
}

void TestEditingColours::run(const QString& step)
{
    TRichEdit* box = fixture->box();
    const QString verb = step.section(' ', 0, 0);
    const QString rest = step.section(' ', 1);
    const auto number = [&](int index) {
        return step.section(' ', index, index).toInt();
    };
    if (keys().count(verb)) {
        const Key key = keys().at(verb);
        QTest::keyClick(box, key.key, key.modifiers);
    } else if (verb == "text") {
        box->SetText(rest.toStdString());
    } else if (verb == "select") {
        box->SetSelStart(number(1));
        box->SetSelLength(number(2));
    } else if (verb == "caret") {
        box->SetSelStart(number(1));
    } else if (verb == "colour") {
        box->SelAttributes()->SetColor(ColorLetters::colorOf(rest.at(0).toLatin1()));
    } else if (verb == "type") {
        QTest::keyClicks(box, rest);
    } else if (verb == "menu") {
        // Opened from the keyboard, as Shift+F10 opens it; the item chosen by its name.
        QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY2(menu, "the context menu opens");
        auto* item = menu->findChild<QAction*>(rest);
        QVERIFY2(item && item->isEnabled(), qPrintable(rest + " is there to choose"));
        menu->close();
        item->trigger();
    } else if (verb == "drop") {
        dropClipboardAt(number(1));
    } else if (verb == "expect") {
        const auto field = [&](int index) {
            QString value = step.section(' ', index, index);
            return value == "\"\"" ? QString() : value.replace('_', ' ');
        };
        QCOMPARE(textOf(box), field(1).toUtf8());
        QCOMPARE(QByteArray::fromStdString(fixture->colorLetters()), field(2).toUtf8());
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
}

void TestEditingColours::dropClipboardAt(int position)
{
    const QMimeData* source = QApplication::clipboard()->mimeData();
    QMimeData dragged;
    for (const QString& format : source->formats())
        dragged.setData(format, source->data(format));
    fixture->drop(dragged, position);
}

void TestEditingColours::copyPutsColouredHtmlOnTheClipboard()
{
    TRichEdit* box = fixture->box();
    box->SetText("one <two>\r\nsix");
    box->SetSelStart(0);
    box->SetSelLength(3);
    box->SelAttributes()->SetColor(clRed);
    box->SetSelStart(5);
    box->SetSelLength(3);
    box->SelAttributes()->SetColor(clBlue);
    box->SetSelStart(0);
    box->SetSelLength(box->TextLength());
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);

    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime->hasText());
    QVERIFY(mime->hasHtml());
    // Other programs here end lines with LF; Qt's clipboard on Windows makes CR LF of it.
    QCOMPARE(mime->text(), QString("one <two>\nsix"));
    // What a word processor reads: the coloured runs in spans, the rest plain, markup escaped.
    QString html = mime->html();
    html.remove(QRegularExpression("^.*<!--StartFragment-->|<!--EndFragment-->.*$"));
    QCOMPARE(html,
        QString("<div style=\"white-space:pre-wrap\"><span style=\"color:#ff0000\">one</span> &lt;<span "
                "style=\"color:#0000ff\">two</span>&gt;<br>six</div>"));
}

void TestEditingColours::htmlFromAnotherProgramPastesWithItsColours()
{
    TRichEdit* box = fixture->box();
    box->SetText("x");
    // As a browser or word processor puts it: colours by style and by attribute,
    // paragraphs, a line break, bold and a larger font that the box does not take over.
    auto* mime = new QMimeData;
    mime->setHtml("<html><body><p>plain <span style=\"color:#ff0000\">red</span><br>"
                  "<b><font color=\"#0000ff\" size=\"5\">blue</font></b></p><p>next</p></body></html>");
    mime->setText("plain red\nblue\n\nnext");
    QApplication::clipboard()->setMimeData(mime);
    box->SetSelStart(1);
    box->SelAttributes()->SetColor(clGreen);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(textOf(box), QByteArray("xplain red\r\nblue\r\nnext"));
    // Text without a colour takes the colour typed text would take.
    QCOMPARE(QByteArray::fromStdString(fixture->colorLetters()), QByteArray(".ggggggrrrggbbbbgggggg"));
}

void TestEditingColours::droppedTextKeepsItsColours()
{
    // Text dragged from another box of this program.
    BoxFixture other("abc");
    other.box()->SetSelStart(1);
    other.box()->SetSelLength(1);
    other.box()->SelAttributes()->SetColor(clFuchsia);
    other.box()->SetSelStart(0);
    other.box()->SetSelLength(3);
    QTest::keyClick(other.box(), Qt::Key_C, Qt::ControlModifier);
    fixture->box()->SetText("12");
    dropClipboardAt(1);
    QCOMPARE(textOf(fixture->box()), QByteArray("1abc2"));
    QCOMPARE(QByteArray::fromStdString(fixture->colorLetters()), QByteArray("..f.."));
}

void TestEditingColours::theBoxHoldsAFixedNumberOfColours()
{
    // Shades of grey, each a colour the box does not hold yet, one per character; the
    // named colours (red, blue, green, fuchsia, black, white) and the default are held
    // from the start.
    constexpr int Shades = 255;
    constexpr int HeldFromTheStart = 7;
    TRichEdit* box = fixture->box();
    box->SetText(std::string(Shades, 'x'));
    std::vector<TColor> asked;
    for (int i = 0; i < Shades; ++i) {
        const int grey = i + 1 == 255 ? 254 : i + 1; // never white, which is held already
        asked.push_back(TColor(grey | grey << 8 | grey << 16));
        box->SetSelStart(i);
        box->SetSelLength(1);
        box->SelAttributes()->SetColor(asked.back());
    }
    const std::vector<TColor> colors = box->Colors();
    const int exact = StyleTable::Capacity - HeldFromTheStart;
    QCOMPARE(exact, 241);
    for (int i = 0; i < Shades; ++i) {
        if (i < exact) {
            QCOMPARE(colors[i], asked[i]);
        } else {
            // The nearest grey held is the last one that got a place of its own, or white,
            // which the box held first.
            const int grey = asked[i] & 0xFF;
            const TColor expected = 255 - grey <= grey - exact ? clWhite : asked[exact - 1];
            QCOMPARE(colors[i], expected);
        }
    }
}

void TestEditingColours::ownFormatIsTakenOnlyAsABoxWritesIt_data()
{
    // Pasted beside the plain text "abcd" and HTML that colours it all blue: the box's own
    // format gives the colours when a box could have written it, the HTML ("bbbb") otherwise.
    QTest::addColumn<std::vector<TColor>>("palette");
    QTest::addColumn<std::vector<Run>>("runs");
    QTest::addColumn<QByteArray>("colors");

    const std::vector<TColor> red = { clRed };
    std::vector<TColor> fullTable = greys(StyleTable::Capacity - 1);
    fullTable.insert(fullTable.begin(), clRed);
    std::vector<TColor> overfullTable = fullTable;
    overfullTable.push_back(0x0A0B0C);

    QTest::newRow("as a box writes it, the default colour included") << std::vector<TColor> { clRed,
        clWindowText } << std::vector<Run> { { 2, 1 }, { 2, 2 } } << QByteArray("rr..");
    QTest::newRow("a run without a colour")
        << red << std::vector<Run> { { 2, 1 }, { 2, 0 } } << QByteArray("rr..");
    QTest::newRow("the other system colours the program names") << std::vector<TColor> { clWindow,
        clBtnFace } << std::vector<Run> { { 2, 1 }, { 2, 2 } } << QByteArray("????");
    QTest::newRow("as many colours as the box holds")
        << fullTable << std::vector<Run> { { 4, 1 } } << QByteArray("rrrr");
    QTest::newRow("a system colour the program does not name")
        << std::vector<TColor> { clSystemColor | 0x01 } << std::vector<Run> { { 4, 1 } }
        << QByteArray("bbbb");
    QTest::newRow("a colour with its top byte set")
        << std::vector<TColor> { 0x010000FF } << std::vector<Run> { { 4, 1 } } << QByteArray("bbbb");
    QTest::newRow("more colours than the box holds")
        << overfullTable << std::vector<Run> { { 4, 1 } } << QByteArray("bbbb");
    QTest::newRow("a colour twice") << std::vector<TColor> { clRed, clRed }
                                    << std::vector<Run> { { 2, 1 }, { 2, 2 } } << QByteArray("bbbb");
    QTest::newRow("an empty run") << red << std::vector<Run> { { 0, 1 }, { 4, 1 } } << QByteArray("bbbb");
    QTest::newRow("runs shorter than the text") << red << std::vector<Run> { { 3, 1 } } << QByteArray("bbbb");
    QTest::newRow("runs longer than the text") << red << std::vector<Run> { { 5, 1 } } << QByteArray("bbbb");
    QTest::newRow("a colour past the palette") << red << std::vector<Run> { { 4, 2 } } << QByteArray("bbbb");
}

void TestEditingColours::ownFormatIsTakenOnlyAsABoxWritesIt()
{
    QFETCH(std::vector<TColor>, palette);
    QFETCH(std::vector<Run>, runs);
    QFETCH(QByteArray, colors);
    TRichEdit* box = fixture->box();
    box->SetText("");
    auto* mime = new QMimeData;
    mime->setText("abcd");
    mime->setHtml("<span style=\"color:blue\">abcd</span>");
    mime->setData(QString::fromLatin1(ColorsFormat::MimeType), ownFormat(palette, runs));
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(textOf(box), QByteArray("abcd"));
    QCOMPARE(QByteArray::fromStdString(fixture->colorLetters()), colors);
}

QTEST_MAIN(TestEditingColours)
#include "tst_editingcolours.moc"
