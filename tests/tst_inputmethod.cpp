// Text composed with an input method, sent to the box as fcitx5 with Chewing sends it:
// composing text is shown but is not the box's text until it is committed.

#include "BoxFixture.h"
#include "FormFixture.h"
#include "application/Accessibility.h"
#include "richedit/RichEditLines.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCharFormat>
#include <functional>

namespace {

const std::string Start = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";

// What fcitx5 sends while its daemon composes: the whole composing text each time,
// underlined, with the cursor where Chewing has it.
void compose(TRichEdit* box, const QString& preedit, int cursor)
{
    QTextCharFormat underlined;
    underlined.setUnderlineStyle(QTextCharFormat::DashUnderline);
    QInputMethodEvent event(preedit,
        { { QInputMethodEvent::TextFormat, 0, int(preedit.size()), underlined },
            { QInputMethodEvent::Cursor, cursor, 1, 0 } });
    QApplication::sendEvent(box, &event);
}

void commit(TRichEdit* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

// Chewing's keys s, u, 3: the consonant, the vowel, then the third tone gives 你.
void composeNi(TRichEdit* box)
{
    compose(box, QStringLiteral("ㄋ"), 0);
    compose(box, QStringLiteral("ㄋㄧ"), 0);
    compose(box, QStringLiteral("你"), 1);
}

void typeNi(TRichEdit* box)
{
    composeNi(box);
    commit(box, QStringLiteral("你"));
}

const std::string Ni = "\xE4\xBD\xA0";

// The bytes Scintilla holds, composing text included: what the screen shows.
std::string shown(TRichEdit* box)
{
    const int length = int(box->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH));
    std::string text(length + 1, '\0');
    box->SendScintilla(QsciScintillaBase::SCI_GETTEXT, long(length + 1), text.data());
    text.resize(length);
    return text;
}

void undo(TRichEdit* box)
{
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
}

} // namespace

class TestInputMethod : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallAccessibility(); }
    void init() { fixture = std::make_unique<BoxFixture>(Start); }
    void cleanup() { fixture.reset(); }

    void composingTextIsShownButIsNotText_data();
    void composingTextIsShownButIsNotText();
    void commandsLeaveComposingTextAlone();
    void commitTakesTheColourBeforeIt();
    void commitOverSelectionIsOneUndoStep();
    void droppedCompositionLeavesNoUndoStep();
    void caretKeyTakesComposingTextAlong();
    void clickCommitsWhereItStands();
    void focusLeavingCommits();
    void typedTextSurvivesInputMethodRestart();

private:
    std::unique_ptr<BoxFixture> fixture;
};

// Each reader, during composing, gets the text as it was before.
void TestInputMethod::composingTextIsShownButIsNotText_data()
{
    QTest::addColumn<std::function<std::string(TRichEdit*)>>("read");
    QTest::newRow("Text") << std::function([](TRichEdit* box) { return box->Text(); });
    QTest::newRow("select all, SelText") << std::function([](TRichEdit* box) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        return box->SelText();
    });
    QTest::newRow("select all, copy") << std::function([](TRichEdit* box) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text().toStdString();
    });
    QTest::newRow("lines") << std::function([](TRichEdit* box) {
        std::string text;
        for (int line = 0; line < 5; ++line)
            text += box->Lines()->Strings(line) + "\r\n";
        return text;
    });
    QTest::newRow("screen reader") << std::function([](TRichEdit* box) {
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box)->textInterface();
        return text->text(0, text->characterCount()).toStdString();
    });
}

void TestInputMethod::composingTextIsShownButIsNotText()
{
    QFETCH(std::function<std::string(TRichEdit*)>, read);
    TRichEdit* box = fixture->box();
    box->SetSelStart(box->TextLength() - 2);
    composeNi(box);
    QCOMPARE(shown(box), "one\r\ntwo\r\nthree\r\nfour\r\nfive" + Ni + "\r\n");
    QCOMPARE(box->TextLength(), int(Start.size()));
    // The clipboard's plain text has the system's line breaks.
    QCOMPARE(QString::fromStdString(read(box)).replace("\r\n", "\n"),
        QString::fromStdString(Start).replace("\r\n", "\n"));
    // Still composing, and shown again once the event loop runs.
    QTRY_COMPARE(shown(box).find(Ni) != std::string::npos, true);
    commit(box, QStringLiteral("你"));
    QVERIFY(box->Text().find(Ni) != std::string::npos);
}

// The commands never see composing text, and it stays composing through them.
void TestInputMethod::commandsLeaveComposingTextAlone()
{
    fixture.reset();
    FormFixture form;
    TRichEdit* box = form.box();
    box->setFocus();
    box->SetSelStart(3); // after "one"
    composeNi(box);
    form.form()->Button1Click(nullptr);
    QCOMPARE(form.colorLetters(), "rrr..bbb..ggggg..............");
    form.form()->Edit1->SetText("1");
    form.form()->Button2Click(nullptr);
    QCOMPARE(box->Text(), Start);
    QCOMPARE(box->SelText(), "two");
    QCOMPARE(form.colorLetters(), "rrr..fff..ggggg..............");
    // It moved with the caret the commands placed.
    commit(box, QStringLiteral("你"));
    QCOMPARE(box->Text(), "one\r\n" + Ni + "\r\nthree\r\nfour\r\nfive\r\n");
}

void TestInputMethod::commitTakesTheColourBeforeIt()
{
    TRichEdit* box = fixture->box();
    box->SetSelStart(0);
    box->SetSelLength(3);
    box->SelAttributes()->SetColor(clRed);
    box->SetSelStart(3);
    composeNi(box);
    // Shown in the colour it will take.
    QCOMPARE(box->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 3),
        box->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 2));
    commit(box, QStringLiteral("你"));
    QCOMPARE(fixture->colorLetters(), "rrrrrr..........................");
}

// Like a letter typed over a selection: one undo gives the selection back, colours
// included, and one redo the committed text.
void TestInputMethod::commitOverSelectionIsOneUndoStep()
{
    TRichEdit* box = fixture->box();
    box->SetSelStart(17); // "four"
    box->SetSelLength(4);
    box->SelAttributes()->SetColor(clBlue);
    composeNi(box);
    QCOMPARE(shown(box), "one\r\ntwo\r\nthree\r\n" + Ni + "\r\nfive\r\n");
    QCOMPARE(box->SelText(), "four");
    commit(box, QStringLiteral("你"));
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\n" + Ni + "\r\nfive\r\n");
    undo(box);
    QCOMPARE(box->Text(), Start);
    QCOMPARE(fixture->colorLetters(), ".................bbbb........");
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\n" + Ni + "\r\nfive\r\n");
}

// A composition the input method drops again leaves the text and its undo history as
// they were.
void TestInputMethod::droppedCompositionLeavesNoUndoStep()
{
    TRichEdit* box = fixture->box();
    box->SetSelStart(17);
    box->SetSelLength(4);
    composeNi(box);
    compose(box, QString(), 0);
    QCOMPARE(box->Text(), Start);
    QCOMPARE(box->SelText(), "four");
    QCOMPARE(box->SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0L);
}

void TestInputMethod::caretKeyTakesComposingTextAlong()
{
    TRichEdit* box = fixture->box();
    box->SetSelStart(21); // after "four"
    composeNi(box);
    QTest::keyClick(box, Qt::Key_Home);
    QCOMPARE(shown(box), "one\r\ntwo\r\nthree\r\n" + Ni + "four\r\nfive\r\n");
    QCOMPARE(box->CaretPosition(), 17);
    commit(box, QStringLiteral("你"));
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\n" + Ni + "four\r\nfive\r\n");
}

// As in Qt's own text boxes, a click commits what is being composed where it stands
// and then moves the caret.
void TestInputMethod::clickCommitsWhereItStands()
{
    TRichEdit* box = fixture->box();
    box->SetSelStart(27); // after "five"
    composeNi(box);
    const int x = int(box->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 1L));
    const int y = int(box->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, 1L)) + 4;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\nfour\r\nfive" + Ni + "\r\n");
    QCOMPARE(box->CaretPosition(), 1);
    QCOMPARE(shown(box), box->Text());
    // IBus with Chewing commits the same text again once reset; it lands nowhere.
    compose(box, QString(), 0);
    commit(box, QStringLiteral("你"));
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\nfour\r\nfive" + Ni + "\r\n");
    typeNi(box);
    QCOMPARE(box->Text(), "o" + Ni + "ne\r\ntwo\r\nthree\r\nfour\r\nfive" + Ni + "\r\n");
    undo(box);
    undo(box);
    QCOMPARE(box->Text(), Start);
}

// An input method that drops what it composed when the focus moves on leaves the box
// with what the user saw: committed where it stood.
void TestInputMethod::focusLeavingCommits()
{
    TRichEdit* box = fixture->box();
    QTRY_VERIFY(box->hasFocus());
    box->SetSelStart(27); // after "five"
    composeNi(box);
    fixture->other()->setFocus();
    QTRY_COMPARE(box->Text(), "one\r\ntwo\r\nthree\r\nfour\r\nfive" + Ni + "\r\n");
}

// The fcitx5 daemon stops while 你 is composed; its Qt plugin says nothing and passes
// the next keys straight to the box. The restarted daemon then begins a composition of
// its own. What the user saw and typed stays.
void TestInputMethod::typedTextSurvivesInputMethodRestart()
{
    TRichEdit* box = fixture->box();
    box->SetSelStart(21); // after "four"
    composeNi(box);
    QTest::keyClicks(box, "xy");
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\nfour" + Ni + "xy\r\nfive\r\n");
    typeNi(box);
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\nfour" + Ni + "xy" + Ni + "\r\nfive\r\n");
    undo(box);
    QCOMPARE(box->Text(), "one\r\ntwo\r\nthree\r\nfour" + Ni + "xy\r\nfive\r\n");
}

QTEST_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
