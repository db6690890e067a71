/*
 * Drives a single TRichEdit in a small window and checks its text, selection, colours, laid-out
 * lines, input method answers, context menu and focus behaviour. Qt Test runs init() before each
 * test row and cleanup() after it, so each row begins with the same five-line, 29-byte text.
 * Positions passed to the box are byte offsets into UTF-8 text in which a line break takes two
 * bytes, and most expected numbers follow from that. Tests act through the box's own methods,
 * Windows-style messages and simulated keys, then read the result back through the box. A plain
 * QLineEdit sits beside it as a place for the focus to go and as the model for the context menu.
 */
#include "core/Messages.h"
#include "richedit/RichEdit.h"
#include "richedit/RichEditLines.h"
#include "richedit/TextAttributes.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// QCOMPARE can print a QByteArray when a comparison fails, with the line break bytes visible,
// which it does not do for a std::string.
QByteArray bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// What an input method learns when it asks the focused widget.
QVariant askAsAnInputMethod(QWidget* widget, Qt::InputMethodQuery query)
{
    // sendEvent() delivers synchronously, so the event can live on the stack and holds the
    // widget's answer as soon as the call returns.
    QInputMethodQueryEvent event(query);
    QApplication::sendEvent(widget, &event);
    return event.value(query);
}
} // namespace

// The rich text box alone, at the designed size, beside a second control to take the focus.
class TestRichEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Deleting the window deletes its child widgets too, so box and other dangle from here until
    // the next init() sets them again.
    void cleanup() { window.reset(); }

    void selectionOperations_data();
    void selectionOperations();
    void colourOnEmptySelectionColoursTheNextTypedText();
    void colourOnEmptySelectionIsForgottenWhenTheCaretMoves();
    void typedTextTakesTheColourBeforeIt();
    void coloursStayWithTheirCharactersWhileEditing();
    void positionsCountBytesOfNonAsciiText();
    void lineBreaksAreCrLf();
    void lineBreaksOfAnyKindBecomeCrLf_data();
    void lineBreaksOfAnyKindBecomeCrLf();
    void linesAreTheLaidOutLines();
    void linesBelowTheViewAreFoundBeforeTheBoxHasWrappedThem();
    void inputMethodsSeeTheCaretsLine_data();
    void inputMethodsSeeTheCaretsLine();
    void contextMenuIsQtsOwn_data();
    void contextMenuIsQtsOwn();
    void caretScrolledIntoViewBeforeTheBoxShowsIsInView();
    void tabMovesTheFocus();
    void selectionIsHiddenWithoutTheFocus();

private:
    // Owns both controls below through Qt's parent-child tree; they must not be deleted
    // separately.
    std::unique_ptr<QWidget> window;
    TRichEdit* box = nullptr;
    QLineEdit* other = nullptr;
};

void TestRichEdit::init()
{
    window = std::make_unique<QWidget>();
    box = new TRichEdit(window.get());
    box->SetFontHeight(-19);
    box->setGeometry(10, 10, 185, 137);
    other = new QLineEdit(window.get());
    other->setGeometry(200, 10, 100, 30);
    // The words start at bytes 0, 5, 10, 17 and 23. The last break ends the text at 29, where a
    // sixth, empty line starts. Changing this text changes the expected numbers in many of the
    // tests.
    box->SetText("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
    window->resize(320, 160);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The focus may arrive only once the window is active, so tests that depend on it wait with
    // QTRY_VERIFY(box->hasFocus()).
    box->setFocus();
}

void TestRichEdit::selectionOperations_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedLength");

    QTest::newRow("inside") << 5 << 3 << 5 << 3;
    QTest::newRow("empty") << 17 << 0 << 17 << 0;
    // 23 + 100 runs past the end at 29, so the length is cut to 29 - 23 = 6.
    QTest::newRow("cut at the end") << 23 << 100 << 23 << 6;
    // The start is cut to 29 first, which leaves nothing to select.
    QTest::newRow("start past the end") << 1000 << 2 << 29 << 0;
    QTest::newRow("whole text") << 0 << 29 << 0 << 29;
    // 3 + 2147483647 does not fit in an int, so an end computed by plain addition would overflow;
    // the expected length is 29 - 3 = 26.
    QTest::newRow("huge length") << 3 << 2147483647 << 3 << 26;
}

void TestRichEdit::selectionOperations()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedLength);

    // Setting the start collapses the selection, as the zero length below confirms, so the length
    // has to be set after it.
    box->SetSelStart(selStart);
    QCOMPARE(box->SelStart(), std::min(selStart, 29));
    QCOMPARE(box->SelLength(), 0);
    box->SetSelLength(selLength);
    QCOMPARE(box->SelStart(), expectedStart);
    QCOMPARE(box->SelLength(), expectedLength);
    // The caret is at the selection's end.
    QCOMPARE(box->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), long(expectedStart + expectedLength));

    // With an empty selection the loop expects no byte to change colour; otherwise exactly the
    // bytes from expectedStart up to, but not including, the selection's end turn green.
    box->SelAttributes()->SetColor(clGreen);
    const std::vector<TColor> colors = box->Colors();
    for (int i = 0; i < 29; ++i) {
        const bool selected = i >= expectedStart && i < expectedStart + expectedLength;
        QCOMPARE(colors[i], selected ? clGreen : clWindowText);
    }

    // The message must move the same selection that SelStart() and SelLength() report.
    SendMessageA(box->Handle(), EM_SETSEL, 0, 0);
    QCOMPARE(box->SelStart(), 0);
    QCOMPARE(box->SelLength(), 0);
}

void TestRichEdit::colourOnEmptySelectionColoursTheNextTypedText()
{
    box->SetSelStart(3);
    box->SelAttributes()->SetColor(clRed);
    // The text already there keeps its colour, while the attributes at the caret report the
    // pending one.
    QCOMPARE(box->Colors(), std::vector<TColor>(29, clWindowText));
    QCOMPARE(box->SelAttributes()->Color(), clRed);

    // The letters land at 3 and 4, pushing the carriage return that was at 3 to 5, where it must
    // still have the default colour.
    QTest::keyClicks(box, "ab");
    QCOMPARE(bytes(box->Text()).left(7), QByteArray("oneab\r\n"));
    const std::vector<TColor> colors = box->Colors();
    QCOMPARE(colors[2], clWindowText);
    QCOMPARE(colors[3], clRed);
    QCOMPARE(colors[4], clRed);
    QCOMPARE(colors[5], clWindowText);
}

void TestRichEdit::colourOnEmptySelectionIsForgottenWhenTheCaretMoves()
{
    box->SetSelStart(3);
    box->SelAttributes()->SetColor(clRed);
    // Right and then Left bring the caret back to 3. The position is the same as when the colour
    // was set, so only the movement can have dropped the pending red.
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClicks(box, "x");
    QCOMPARE(box->ColorAt(3), clWindowText);
}

void TestRichEdit::typedTextTakesTheColourBeforeIt()
{
    box->SetSelStart(0);
    box->SetSelLength(3);
    box->SelAttributes()->SetColor(clBlue);
    // Collapses the selection to its end; otherwise the next key would replace "one" instead of
    // following it.
    box->SetSelStart(3);
    QTest::keyClicks(box, "s");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "t");
    QCOMPARE(bytes(box->Text()).left(9), QByteArray("ones\r\nt\r\n"));
    // Seven bytes are blue: "ones" at 0 to 3, the typed break at 4 and 5, and "t" at 6. Byte 7
    // belongs to the original break, which was never coloured.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(box->ColorAt(i), clBlue);
    QCOMPARE(box->ColorAt(7), clWindowText);
    // At the very start there is nothing before: the text takes the colour after it.
    box->SetSelStart(0);
    QTest::keyClicks(box, "a");
    QCOMPARE(box->ColorAt(0), clBlue);
}

void TestRichEdit::coloursStayWithTheirCharactersWhileEditing()
{
    // Colours "two", at bytes 5 to 7. The two letters typed at the start then move it to 7 to 9,
    // and deleting three bytes before it moves it back to 4 to 6.
    box->SetSelStart(5);
    box->SetSelLength(3);
    box->SelAttributes()->SetColor(clBlue);
    box->SetSelStart(0);
    QTest::keyClicks(box, "xx");
    box->SetSelStart(4);
    box->SetSelLength(3);
    box->SetSelText("");
    // "xxon" + "e\r\n" deleted: "two" now starts at 4.
    QCOMPARE(bytes(box->Text()).left(7), QByteArray("xxontwo"));
    QCOMPARE(box->ColorAt(3), clWindowText);
    QCOMPARE(box->ColorAt(4), clBlue);
    QCOMPARE(box->ColorAt(6), clBlue);
    QCOMPARE(box->ColorAt(7), clWindowText);
}

void TestRichEdit::positionsCountBytesOfNonAsciiText()
{
    // "一" is three bytes in UTF-8, "é" two: text positions and selection positions agree.
    box->SetText("\xe4\xb8\x80one \xc3\xa9two");
    // The bytes run: the Chinese character at 0 to 2, "one " at 3 to 6, "é" at 7 and 8, "two" at 9
    // to 11. Counted in characters, "two" would start at 6 instead.
    box->SetSelStart(3);
    box->SetSelLength(3);
    QCOMPARE(bytes(box->SelText()), QByteArray("one"));
    box->SetSelStart(9);
    box->SetSelLength(3);
    QCOMPARE(bytes(box->SelText()), QByteArray("two"));
    box->SelAttributes()->SetColor(clBlue);
    // Byte 8 is the second half of "é", so the colour must not spread back into the character
    // before the selection.
    QCOMPARE(box->ColorAt(8), clWindowText);
    QCOMPARE(box->ColorAt(9), clBlue);
}

void TestRichEdit::lineBreaksAreCrLf()
{
    // One break of each kind: a lone line feed, a lone carriage return, and a pair that must stay
    // one break rather than become two.
    box->SetText("a\nb\rc\r\nd");
    QCOMPARE(bytes(box->Text()), QByteArray("a\r\nb\r\nc\r\nd"));

    box->SetSelStart(box->TextLength());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(bytes(box->Text()), QByteArray("a\r\nb\r\nc\r\nd\r\n"));

    // The clipboard outlives the window that cleanup() deletes, so a test that pastes must set its
    // contents first.
    QApplication::clipboard()->setText("x\ny");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(bytes(box->Text()), QByteArray("a\r\nb\r\nc\r\nd\r\nx\r\ny"));

    box->SetSelStart(0);
    box->SetSelText("p\nq");
    // Six bytes reach just past the inserted text: "p", the converted break, "q", then the old "a"
    // and the carriage return after it.
    QCOMPARE(bytes(box->Text()).left(6), QByteArray("p\r\nqa\r"));
}

void TestRichEdit::lineBreaksOfAnyKindBecomeCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("next line") << QStringLiteral("a\u0085b") << QByteArray("a\r\nb");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\r\nb");
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << QByteArray("a\r\nb");
    QTest::newRow("vertical tab") << QString("a\vb") << QByteArray("a\r\nb");
    QTest::newRow("form feed") << QString("a\fb") << QByteArray("a\r\nb");
    // Five breaks in a row, each of which must give one pair. Only the final "\r\n" is already a
    // pair; the earlier carriage return and line feed are kept apart by the line separator and so
    // count separately.
    QTest::newRow("each its own") << QStringLiteral("\r\u2028\n\u0085\r\n")
                                  << QByteArray("\r\n\r\n\r\n\r\n\r\n");
    // The same first bytes in UTF-8, other characters.
    QTest::newRow("neighbours") << QStringLiteral("\u00a9\u2026\u202a\u2027")
                                << QStringLiteral("\u00a9\u2026\u202a\u2027").toUtf8();
}

// Pasted plain text and text set from the program alike.
void TestRichEdit::lineBreaksOfAnyKindBecomeCrLf()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    box->SetText(std::string());
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(bytes(box->Text()), expected);
    // The caret must count converted bytes. "a", a line separator and "b" are five bytes in UTF-8,
    // but the caret ends at 4 because the three-byte separator became a two-byte break.
    QCOMPARE(box->SelStart(), expected.size());

    box->SetText(text.toStdString());
    QCOMPARE(bytes(box->Text()), expected);
}

void TestRichEdit::linesAreTheLaidOutLines()
{
    TRichEditLines* lines = box->Lines();
    // Five words plus the empty line after the last break.
    QCOMPARE(lines->Count(), 6);
    QCOMPARE(bytes(lines->Strings(2)), QByteArray("three"));
    QCOMPARE(bytes(lines->Strings(5)), QByteArray(""));
    // An index outside the lines gives an empty string, while LineStart() below is held within the
    // text: 29 past the end and 0 before the start.
    QCOMPARE(bytes(lines->Strings(6)), QByteArray(""));
    QCOMPARE(bytes(lines->Strings(-1)), QByteArray(""));
    QCOMPARE(lines->LineStart(4), 23);
    QCOMPARE(lines->LineStart(5), 29);
    QCOMPARE(lines->LineStart(6), 29);
    QCOMPARE(lines->LineStart(2147483647), 29);
    QCOMPARE(lines->LineStart(-5), 0);

    // A line wider than the box is laid out in parts, each a line without a break.
    const QByteArray wide = "the quick brown fox jumps over the lazy dog again and again";
    box->SetText((wide + "\r\nend").toStdString());
    const int count = lines->Count();
    // At least two parts of the wide line plus "end"; with fewer, the line would not have wrapped
    // and the loop would prove nothing about wrapping.
    QVERIFY(count >= 3);
    QByteArray joined;
    for (int i = 0; i < count - 1; ++i) {
        // Wrapping adds no bytes, so each part starts exactly where the parts before it end. Only
        // the real break before "end" adds two, as the last check shows.
        QCOMPARE(lines->LineStart(i), joined.size());
        joined += bytes(lines->Strings(i));
    }
    QCOMPARE(joined, wide);
    QCOMPARE(bytes(lines->Strings(count - 1)), QByteArray("end"));
    QCOMPARE(lines->LineStart(count - 1), wide.size() + 2);
}

void TestRichEdit::linesBelowTheViewAreFoundBeforeTheBoxHasWrappedThem()
{
    // Far more lines than the box shows, each wrapping: the box wraps those out of view
    // in the background, after the text is set and again after the box narrows.
    QByteArray text;
    for (int line = 0; line < 300; ++line)
        text += "line " + QByteArray::number(line) + " is wider than the box, so it wraps\r\n";
    box->SetText(text.toStdString());
    TRichEditLines* lines = box->Lines();
    // 185 is the width init() gave the box, so the first pass follows the setting of the text
    // alone; the second narrows the box and makes the earlier wrapping out of date.
    for (const int width : { 185, 120 }) {
        box->resize(width, box->height());
        // Asked for before Count() and the walk below, so the lookup itself has to cope with lines
        // not yet wrapped. Three hundred lines of at least two rows each give 600 or more, so 550
        // exists.
        const int far = 550;
        const int farStart = lines->LineStart(far);
        const QByteArray farText = bytes(lines->Strings(far));
        // Walking every laid-out line gives the text back, piece by piece.
        int position = 0;
        const int count = lines->Count();
        QVERIFY(count > far);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(lines->LineStart(i), position);
            const QByteArray line = bytes(lines->Strings(i));
            // Only the line after the final break may be empty; an empty one earlier would mean a
            // row without text.
            QVERIFY(!line.isEmpty() || i == count - 1);
            QCOMPARE(text.mid(position, line.size()), line);
            if (i == far)
                QCOMPARE(QPair(farStart, farText), QPair(position, line));
            position += line.size();
            // A row that ends at a real break is followed by two bytes belonging to no row; a row
            // that was only wrapped is followed directly by the next.
            if (text.mid(position, 2) == "\r\n")
                position += 2;
        }
        QCOMPARE(position, text.size());
    }
}

void TestRichEdit::inputMethodsSeeTheCaretsLine_data()
{
    QTest::addColumn<QByteArray>("text");
    // Anchor and caret are byte positions in the whole text, as EM_SETSEL takes them; cursor and
    // anchorOffset count UTF-16 units within the surrounding text, as Qt's input method queries
    // do.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("surrounding");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("anchorOffset");

    // No blank line anywhere: the line around the caret, not the paragraph (the whole text).
    QByteArray lines;
    for (int line = 0; line < 100; ++line)
        lines += "line " + QByteArray::number(line) + " \xe6\x97\xa5\xe6\x9c\xac\r\n"; // 日本
    const int line42 = lines.indexOf("line 42");
    QTest::newRow("caret inside a line")
        << lines << line42 + 11 << line42 + 11 << QString("line 42 日本") << 9 << 9;
    QTest::newRow("selection on a line")
        << lines << line42 + 5 << line42 + 14 << QString("line 42 日本") << 10 << 5;
    QTest::newRow("caret at the start") << lines << 0 << 0 << QString("line 0 日本") << 0 << 0;
    QTest::newRow("empty text") << QByteArray() << 0 << 0 << QString() << 0 << 0;
    // A megabyte without a break: a bounded stretch around the caret.
    const QByteArray wide = QByteArray("word ").repeated(200000);
    // 800 repeats of five letters are 4000 characters, with the caret in the middle at 2000. The
    // stretch therefore starts at 498000, a multiple of 5 and so the start of a "word ".
    QTest::newRow("megabyte line") << wide << 500000 << 500000 << QString("word ").repeated(800) << 2000
                                   << 2000;
}

void TestRichEdit::inputMethodsSeeTheCaretsLine()
{
    QFETCH(QByteArray, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, surrounding);
    QFETCH(int, cursor);
    QFETCH(int, anchorOffset);
    box->SetText(text.toStdString());
    SendMessageA(box->Handle(), EM_SETSEL, anchor, caret);
    QCOMPARE(askAsAnInputMethod(box, Qt::ImSurroundingText).toString(), surrounding);
    QCOMPARE(askAsAnInputMethod(box, Qt::ImCursorPosition).toInt(), cursor);
    QCOMPARE(askAsAnInputMethod(box, Qt::ImAnchorPosition).toInt(), anchorOffset);
    // The selection is taken from the surrounding text whichever end the caret is at; with both
    // offsets equal the expected string is empty.
    QCOMPARE(askAsAnInputMethod(box, Qt::ImCurrentSelection).toString(),
        surrounding.mid(std::min(cursor, anchorOffset), std::abs(cursor - anchorOffset)));
}

// The items of a menu, as "text|enabled" with the separators as "-".
QStringList itemsOf(const QMenu* menu)
{
    QStringList items;
    for (const QAction* action : menu->actions())
        items << (action->isSeparator() ? QString("-")
                                        : action->text() + '|' + (action->isEnabled() ? "on" : "off"));
    return items;
}

void TestRichEdit::contextMenuIsQtsOwn_data()
{
    // The same text, selection and clipboard in the box and in Qt's line edit; what each
    // can undo is made the same by one typed letter, or none.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("as it starts") << "one two" << 0 << 0 << false << "";
    QTest::newRow("something selected") << "one two" << 4 << 3 << false << "";
    // A typed row puts the caret at selStart and ignores selLength, so that both controls have one
    // letter to undo.
    QTest::newRow("after typing, with text to paste") << "one two" << 1 << 0 << true << "pasted";
    QTest::newRow("empty") << "" << 0 << 0 << false << "pasted";
}

// Item for item, the words, the shortcuts beside them and which are enabled are those of
// the menu Qt gives its line edit in the same state.
void TestRichEdit::contextMenuIsQtsOwn()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, typed);
    QFETCH(QString, clipboard);
    if (clipboard.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(clipboard);
    // Clipboard, text and selection must all be in place before either menu is made, since which
    // items are enabled depends on them.
    box->SetText(text.toStdString());
    other->setText(text);
    if (typed) {
        box->SetSelStart(selStart);
        QTest::keyClick(box, Qt::Key_X);
        other->setCursorPosition(selStart);
        QTest::keyClick(other, Qt::Key_X);
    } else {
        box->SetSelStart(selStart);
        box->SetSelLength(selLength);
        other->setSelection(selStart, selLength);
    }

    // Built but never shown; the caller owns the menu. Its standard part is nine entries: Undo,
    // Redo, a separator, Cut, Copy, Paste, Delete, a separator and Select All.
    const std::unique_ptr<QMenu> qts(other->createStandardContextMenu());
    QStringList expected = itemsOf(qts.get());
    // The line edit's own additions where a style or a locale asks for them.
    while (expected.size() > 9)
        expected.removeLast();
    // The menu has to open without blocking: keyClick() must return before the popup can be looked
    // up.
    QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY2(menu, "Shift+F10 opens the menu");
    // The items are copied before the menu closes, and compared after it, so that a failed
    // comparison, which returns at once, leaves no popup open for the next row.
    const QStringList items = itemsOf(menu);
    menu->close();
    QCOMPARE(items, expected);
}

// As the form does it: the caret put at the start and scrolled into view while the
// window is still hidden, in a font whose lines are taller than Qt's default widget size.
void TestRichEdit::caretScrolledIntoViewBeforeTheBoxShowsIsInView()
{
    // A window of its own, because init() has already shown the shared one. The box is its child
    // and goes with it at the end of the test.
    QWidget hidden;
    auto* tall = new TRichEdit(&hidden);
    tall->SetFontHeight(-40);
    tall->setGeometry(10, 10, 185, 137);
    tall->SetText("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
    tall->Perform(EM_SETSEL, 0, 0);
    tall->Perform(EM_SCROLLCARET, 0, 0);
    hidden.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden));
    QCOMPARE(tall->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0L);
}

void TestRichEdit::tabMovesTheFocus()
{
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    // The Tab key must only move the focus; a tab character put into the text would make it 30
    // bytes long.
    QCOMPARE(box->TextLength(), 29);
}

void TestRichEdit::selectionIsHiddenWithoutTheFocus()
{
    // Drawn with and without the focus: the selection's highlight shows only with it.
    box->SetSelStart(0);
    box->SetSelLength(3);
    QTRY_VERIFY(box->hasFocus());
    const QColor highlight = box->palette().color(QPalette::Active, QPalette::Highlight);
    // Looks for one pixel of exactly the highlight colour in the top left 40 by 30 pixels of the
    // box, where the selected "one" is drawn.
    const auto highlightShown = [&] {
        const QImage image = box->grab().toImage();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.pixelColor(x, y) == highlight)
                    return true;
        return false;
    };
    // The highlight has to be seen once with the focus; otherwise its absence below could merely
    // mean that the search never finds it.
    QTRY_VERIFY(highlightShown());
    other->setFocus();
    QTRY_VERIFY(!highlightShown());
}

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
