/*
 * Clicks the two buttons of the main form and checks the text, colours, selection, focus and error
 * messages that result. Button1 colours the keywords one, two and three; Button2 reads a line
 * number, counted from zero, out of Edit1, selects that line of the box and turns it fuchsia. Many
 * expected positions are offsets into InitialText, and colours are compared as a string with one
 * letter per byte of text. Each test function and each data row gets a new form, so nothing
 * carries over.
 */
#include "FormFixture.h"
#include "richedit/RichEditLines.h"
#include "richedit/TextAttributes.h"

#include <QApplication>
#include <QTest>

namespace {
// The lines start at 0, 5, 10, 17 and 23, as each break takes two bytes; the last break ends at
// 29, where an empty sixth line begins. Changing this text shifts the literal positions in the
// tests below.
const QByteArray InitialText = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";

QByteArray textOf(const TRichEdit* box)
{
    return QByteArray::fromStdString(box->Text());
}
// A dot stands for text without one of the tested colours; r, b, g and f stand for red, blue,
// green and fuchsia.
QByteArray lettersOf(const FormFixture& fixture)
{
    return QByteArray::fromStdString(fixture.colorLetters());
}
} // namespace

class TestForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row as well, so a row never sees the
    // colours or errors of the one before.
    void init() { fixture = std::make_unique<FormFixture>(); }
    void cleanup() { fixture.reset(); }

    void startsWithTheDesignedContent();
    void controlsFollowTheDesign();

    void keywordsAreColoured_data();
    void keywordsAreColoured();
    void keywordColouringIsIdempotent();

    void lineIsSelected_data();
    void lineIsSelected();
    void linePastTheEndOrBeforeTheStartColoursTypedText_data();
    void linePastTheEndOrBeforeTheStartColoursTypedText();
    void lineNumberThatIsNoIntegerChangesNothing_data();
    void lineNumberThatIsNoIntegerChangesNothing();
    void wrappedLineIsSelectedExactly();
    void selectedLineIsInView_data();
    void selectedLineIsInView();
    void focusStaysOnTheButton();

private:
    // A real mouse click also moves the focus to the button, which calling the click handler
    // directly would not do.
    void clickButton(TButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    std::unique_ptr<FormFixture> fixture;
};

void TestForm::startsWithTheDesignedContent()
{
    TRichEdit* box = fixture->box();
    QCOMPARE(textOf(box), InitialText);
    QCOMPARE(box->TextLength(), 29);
    // The empty last entry is the line after the final break.
    const char* words[] = { "one", "two", "three", "four", "five", "" };
    for (int line = 0; line < 6; ++line)
        QCOMPARE(QByteArray::fromStdString(box->Lines()->Strings(line)), QByteArray(words[line]));
    QCOMPARE(box->SelStart(), 0);
    QCOMPARE(box->SelLength(), 0);
    QCOMPARE(lettersOf(*fixture), QByteArray(29, '.'));
    QCOMPARE(fixture->form()->Edit1->Text(), std::string("4"));
    QCOMPARE(fixture->form()->Edit1->Color(), clFuchsia);
    // The window gets its focus through the event loop, so the check has to poll.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
}

void TestForm::controlsFollowTheDesign()
{
    TForm1* form = fixture->form();
    QCOMPARE(form->windowTitle(), QString("Form1"));
    QCOMPARE(form->Button1->text(), QString("前三個"));
    QCOMPARE(form->Button2->text(), QString("選擇"));
    // Tab visits the box, the two buttons and the edit box in that order.
    QList<QWidget*> order;
    form->RichEdit1->setFocus();
    QTRY_VERIFY(form->RichEdit1->hasFocus());
    // The widget is noted before Tab is pressed, so four rounds record four stops, and the fourth
    // Tab must lead back to the box. This also shows that the box does not keep Tab as text.
    for (int i = 0; i < 4; ++i) {
        order << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QList<QWidget*> { form->RichEdit1, form->Button1, form->Button2, form->Edit1 }));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->RichEdit1));
    // The controls keep the designed proportions, scaled by the one factor the fonts give.
    const double scale = double(form->MeasuredTextHeight()) / form->DesignedTextHeight();
    // With a scale of 1.25, for example, the designed 80 becomes 100 and 75 becomes qRound(93.75)
    // = 94.
    QCOMPARE(form->RichEdit1->x(), qRound(80 * scale));
    QCOMPARE(form->Button1->width(), qRound(75 * scale));
    QCOMPARE(form->Edit1->x(), qRound(368 * scale));
}

void TestForm::keywordsAreColoured_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("initial text") << InitialText << QByteArray()
                                  << QByteArray("rrr..bbb..ggggg..............");
    QTest::newRow("no keyword") << QByteArray("four\r\nfive") << QByteArray() << QByteArray("..........");
    QTest::newRow("inside words, case matters")
        << QByteArray("someone One TWO") << QByteArray() << QByteArray("....rrr........");
    QTest::newRow("end of text") << QByteArray("x three") << QByteArray() << QByteArray("..ggggg");
    // "one" is coloured before "two", so the shared 'o' of "twone" is red first and ends up blue:
    // bbb, then rr.
    QTest::newRow("later pass wins") << QByteArray("twone") << QByteArray() << QByteArray("bbbrr");
    QTest::newRow("back to back") << QByteArray("oneone") << QByteArray() << QByteArray("rrrrrr");
    // Only the keywords are repainted; the 'n' before "one" and the space keep their fuchsia.
    QTest::newRow("earlier fuchsia kept")
        << QByteArray("none two") << QByteArray("ffffffff") << QByteArray("frrrfbbb");
    // Colours count bytes, not characters: 一 and 二 take three dots each and é takes two.
    QTest::newRow("after multi-byte characters")
        << QByteArray("\xe4\xb8\x80one\xe4\xba\x8ctwo\xc3\xa9three") // 一one二two éthree
        << QByteArray() << QByteArray("...rrr...bbb..ggggg");
    QTest::newRow("empty text") << QByteArray() << QByteArray() << QByteArray();
    // Far apart, the keywords reach the box one stretch at a time.
    const QByteArray gap(200, 'x');
    const QByteArray farApart = "one" + gap + "twone" + gap + "three";
    const QByteArray farApartColoured
        = "rrr" + QByteArray(200, '.') + "bbbrr" + QByteArray(200, '.') + "ggggg";
    // The gaps of 200 bytes must come out untouched, and "twone" in the middle checks that the
    // order of the passes also holds within a later stretch.
    QTest::newRow("far apart") << farApart << QByteArray() << farApartColoured;
    QTest::newRow("far apart, earlier fuchsia kept")
        << farApart << QByteArray(farApart.size(), 'f') << QByteArray(farApartColoured).replace('.', 'f');
}

void TestForm::keywordsAreColoured()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TRichEdit* box = fixture->box();
    box->SetText(text.toStdString());
    // Painting comes after SetText because the letters apply to the bytes of the text now in the
    // box.
    fixture->paint(before.toStdString());
    // Moves the caret off the start, so that finding it at 0 afterwards is the command's doing.
    box->SetSelStart(3);

    clickButton(fixture->form()->Button1);

    QCOMPARE(lettersOf(*fixture), after);
    QCOMPARE(textOf(box), text);
    QCOMPARE(box->SelStart(), 0);
    QCOMPARE(box->SelLength(), 0);
    QVERIFY(fixture->errors.isEmpty());
}

void TestForm::keywordColouringIsIdempotent()
{
    clickButton(fixture->form()->Button1);
    const QByteArray once = lettersOf(*fixture);
    clickButton(fixture->form()->Button1);
    QCOMPARE(lettersOf(*fixture), once);
}

void TestForm::lineIsSelected_data()
{
    QTest::addColumn<QString>("lineNumber");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");

    // Lines count from zero, so "4" is the fifth line, "five", which starts at 23 and is 4 long
    // without its break.
    QTest::newRow("4") << "4" << 23 << 4;
    QTest::newRow("0") << "0" << 0 << 3;
    // A leading space, a plus sign and the hexadecimal prefixes $ and 0x are all accepted as part
    // of an integer.
    QTest::newRow("space then 2") << " 2" << 10 << 5;
    QTest::newRow("+1") << "+1" << 5 << 3;
    QTest::newRow("$3") << "$3" << 17 << 4;
    QTest::newRow("0x3") << "0x3" << 17 << 4;
}

void TestForm::lineIsSelected()
{
    QFETCH(QString, lineNumber);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    fixture->form()->Edit1->setText(lineNumber);

    clickButton(fixture->form()->Button2);

    TRichEdit* box = fixture->box();
    QCOMPARE(box->SelStart(), selStart);
    QCOMPARE(box->SelLength(), selLength);
    QByteArray expected(29, '.');
    // Replaces as many bytes as it inserts, so the string stays at 29: for "4" it is 23 dots, ffff
    // and 2 dots for the last break.
    expected.replace(selStart, selLength, QByteArray(selLength, 'f'));
    QCOMPARE(lettersOf(*fixture), expected);
    QCOMPARE(textOf(box), InitialText);
    QVERIFY(fixture->errors.isEmpty());
}

void TestForm::linePastTheEndOrBeforeTheStartColoursTypedText_data()
{
    QTest::addColumn<QString>("lineNumber");
    QTest::addColumn<int>("caret");

    QTest::newRow("empty line after the last break") << "5" << 29;
    QTest::newRow("past the last line") << "6" << 29;
    QTest::newRow("largest integer") << "2147483647" << 29;
    QTest::newRow("largest hex integer") << "$7FFFFFFF" << 29;
    QTest::newRow("negative") << "-1" << 0;
    QTest::newRow("smallest integer") << "-2147483648" << 0;
}

void TestForm::linePastTheEndOrBeforeTheStartColoursTypedText()
{
    QFETCH(QString, lineNumber);
    QFETCH(int, caret);
    fixture->form()->Edit1->setText(lineNumber);

    clickButton(fixture->form()->Button2);

    TRichEdit* box = fixture->box();
    QCOMPARE(box->SelStart(), caret);
    QCOMPARE(box->SelLength(), 0);
    QCOMPARE(lettersOf(*fixture), QByteArray(29, '.'));
    // With an empty selection no existing text changes colour; the fuchsia is held for what is
    // typed next at the caret.
    QCOMPARE(box->SelAttributes()->Color(), clFuchsia);

    box->setFocus();
    QTest::keyClicks(box, "xy");
    // The two typed letters land at the caret and take the held colour, which makes the length 29
    // + 2 = 31.
    QCOMPARE(box->Colors().at(caret), clFuchsia);
    QCOMPARE(box->Colors().at(caret + 1), clFuchsia);
    QCOMPARE(box->TextLength(), 31);
}

void TestForm::lineNumberThatIsNoIntegerChangesNothing_data()
{
    QTest::addColumn<QString>("lineNumber");
    QTest::newRow("letters") << "abc";
    QTest::newRow("fraction") << "1.5";
    // A trailing space is refused, although a leading one is accepted.
    QTest::newRow("trailing space") << "4 ";
    QTest::newRow("empty") << "";
    // One more than the largest 32-bit integer, which is still accepted as a line number.
    QTest::newRow("too large") << "2147483648";
}

void TestForm::lineNumberThatIsNoIntegerChangesNothing()
{
    QFETCH(QString, lineNumber);
    TRichEdit* box = fixture->box();
    // Colours the keywords first, so that a command which wrongly cleared or repainted anything
    // would show in the comparison.
    clickButton(fixture->form()->Button1);
    // Selects the 'o' of "two" and the line break after it, a range that Button2 would not choose
    // itself.
    box->SetSelStart(7);
    box->SetSelLength(3);
    const QByteArray colours = lettersOf(*fixture);
    fixture->form()->Edit1->setText(lineNumber);

    clickButton(fixture->form()->Button2);

    QCOMPARE(fixture->errors,
        QStringList { Application->Title() + "|'" + lineNumber + "' is not a valid integer value." });
    QCOMPARE(textOf(box), InitialText);
    QCOMPARE(lettersOf(*fixture), colours);
    QCOMPARE(box->SelStart(), 7);
    QCOMPARE(box->SelLength(), 3);
    // The program goes on: the next command works.
    fixture->form()->Edit1->setText("1");
    clickButton(fixture->form()->Button2);
    QCOMPARE(box->SelStart(), 5);
    // Still the one error from before: the valid number added none.
    QCOMPARE(fixture->errors.size(), 1);
}

void TestForm::wrappedLineIsSelectedExactly()
{
    // The first line is far wider than the box, so the box lays it out as several lines.
    TRichEdit* box = fixture->box();
    const QByteArray longLine = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
    box->SetText((longLine + "\r\nnext\r\n").toStdString());
    int parts = 0;
    // Counts the rows before "next"; the test for an empty row ends the loop if "next" is never
    // found.
    while (!box->Lines()->Strings(parts).empty() && box->Lines()->Strings(parts) != "next")
        ++parts;
    QVERIFY2(parts >= 2, "the long line must wrap");
    QByteArray joined;
    for (int i = 0; i < parts; ++i)
        joined += QByteArray::fromStdString(box->Lines()->Strings(i));
    // Wrapping neither adds nor drops characters, so the rows joined give back the 66 characters,
    // spaces included.
    QCOMPARE(joined, longLine);

    // Rows 0 to parts - 1 belong to the long line, so row number parts is "next". It starts at 66
    // + 2 = 68, after the line break.
    fixture->form()->Edit1->setText(QString::number(parts));
    clickButton(fixture->form()->Button2);
    QCOMPARE(QByteArray::fromStdString(box->SelText()), QByteArray("next"));
    QCOMPARE(box->SelStart(), longLine.size() + 2);

    fixture->form()->Edit1->setText("1");
    clickButton(fixture->form()->Button2);
    QCOMPARE(box->SelText(), box->Lines()->Strings(1));
    // No break characters stand between wrapped rows, so row 1 starts right where row 0 ends.
    QCOMPARE(box->SelStart(), int(box->Lines()->Strings(0).size()));
}

void TestForm::selectedLineIsInView_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("lineNumber");

    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    QTest::newRow("a line ending in a line break") << lines << "10";
    // Its line 10 is a row of a word wider than the box, which ends where row 11 begins.
    QTest::newRow("a wrapped part of a long word") << QByteArray(5000, 'a') << "10";
}

// Whatever the box showed before, the line the command selects is in view, fuchsia.
void TestForm::selectedLineIsInView()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, lineNumber);
    TRichEdit* box = fixture->box();
    box->SetText(text.toStdString());
    box->setFocus();
    // Scrolls to the end of the text first, so that row 10 is out of view and the command has to
    // bring it back.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    fixture->form()->Edit1->setText(lineNumber);

    clickButton(fixture->form()->Button2);

    QCOMPARE(box->SelLength(), int(box->Lines()->Strings(lineNumber.toInt()).size()));
    const QImage shown = box->grab().toImage();
    int fuchsiaPixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            // Smoothed glyph edges blend with the background, so a pixel counts when it is near
            // fuchsia: strong red and blue, little green. The comparison adds 1 or 0.
            fuchsiaPixels += pixel.red() > 170 && pixel.blue() > 170 && pixel.green() < 90;
        }
    }
    QVERIFY2(fuchsiaPixels > 20, qPrintable(QString::number(fuchsiaPixels) + " fuchsia pixels in view"));
}

// Selecting a line must not pull the focus into the box.
void TestForm::focusStaysOnTheButton()
{
    clickButton(fixture->form()->Button2);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fixture->form()->Button2));
}

QTEST_MAIN(TestForm)
#include "tst_form.moc"
