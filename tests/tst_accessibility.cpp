#include "FormFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>

namespace {

QAccessibleInterface* accessibleOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

QAccessibleTextInterface* textOf(QWidget* widget)
{
    QAccessibleInterface* accessible = accessibleOf(widget);
    return accessible ? accessible->textInterface() : nullptr;
}

QString wholeText(QAccessibleTextInterface* text)
{
    return text->text(0, text->characterCount());
}

} // namespace

// What a screen reader learns about the window through Qt's accessibility layer.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::setActive(true); }
    void init() { fixture = std::make_unique<FormFixture>(); }
    void cleanup() { fixture.reset(); }

    void everyControlHasANameAndARole_data();
    void everyControlHasANameAndARole();
    void theBoxReadsOutItsText_data();
    void theBoxReadsOutItsText();
    void theBoxReportsTheCommandsSelection();
    void theLineNumberBoxReadsOutItsNumber();

private:
    std::unique_ptr<FormFixture> fixture;
};

void TestAccessibility::everyControlHasANameAndARole_data()
{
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
    auto* widget = fixture->form()->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* accessible = accessibleOf(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), role);
    QVERIFY(!accessible->text(QAccessible::Description).isEmpty());
    QVERIFY(accessible->state().focusable);
    QVERIFY(!accessible->state().invisible);
    // A reader walks down from the window, so the control must be one of its children.
    QAccessibleInterface* window = accessibleOf(fixture->form());
    QCOMPARE(window->text(QAccessible::Name), QString("Form1"));
    QVERIFY(window->indexOfChild(accessible) >= 0);
}

void TestAccessibility::theBoxReadsOutItsText_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("read");
    QTest::newRow("initial lines") << QByteArray("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n")
                                   << "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
    // Offsets count characters (code points), however many bytes or UTF-16 units each takes.
    QTest::newRow("Chinese and English") << QByteArray("前三個 one\r\n選擇") << QString("前三個 one\r\n選擇");
    QTest::newRow("beyond the basic plane")
        << QByteArray("a\xF0\x9F\x98\x80z") << QString::fromUtf8("a\xF0\x9F\x98\x80z");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestAccessibility::theBoxReadsOutItsText()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, read);
    TRichEdit* box = fixture->box();
    box->SetText(utf8.toStdString());
    QAccessibleTextInterface* text = textOf(box);
    QVERIFY(text);
    const std::u32string characters = read.toStdU32String();
    const int count = static_cast<int>(characters.size());
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(wholeText(text), read);
    if (count >= 2)
        QCOMPARE(text->text(count - 2, count), QString::fromStdU32String(characters.substr(count - 2)));
}

void TestAccessibility::theBoxReportsTheCommandsSelection()
{
    TForm1* form = fixture->form();
    QAccessibleTextInterface* text = textOf(form->RichEdit1);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(text->cursorPosition(), 0);
    QCOMPARE(text->selectionCount(), 0);
    // Colouring leaves the words as they were.
    QCOMPARE(wholeText(text), QString("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"));

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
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
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    QCOMPARE(wholeText(accessible->textInterface()), QString("12"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
