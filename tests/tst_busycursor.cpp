/*
 * Checks that the override cursor is the wait cursor while a command or a large paste is at work
 * and is given back afterwards, even when the command throws. Each test gets a new application and
 * form from init(); the form's command and the error presenter record the pointer they see, and
 * the test compares those records once the click has returned. cleanup() then requires that no
 * override cursor is left.
 */
#include "application/Application.h"
#include "core/Exception.h"
#include "richedit/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// The pointer as the application shows it over its windows: the override cursor's
// shape, or nothing when none is set.
std::optional<Qt::CursorShape> overridePointer()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

} // namespace

// A form with one command that notes the pointer it runs under and one that fails.
class TBusyForm : public TForm
{
    Q_OBJECT

public:
    explicit TBusyForm(TComponent* owner)
        : TForm(owner)
    {
    }

    Q_INVOKABLE void Work(TObject* /*Sender*/) { pointerDuringWork = overridePointer(); }
    Q_INVOKABLE void Fail(TObject* /*Sender*/) { throw Exception("The command failed"); }

    // Empty until Work runs, and also empty if Work runs with no override cursor set, so comparing
    // it with the wait cursor proves both that the click arrived and that the pointer was busy.
    std::optional<Qt::CursorShape> pointerDuringWork;
};

class TestBusyCursor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandRunsUnderTheBusyPointer();
    void failingCommandGivesThePointerBackBeforeTheErrorBox();
    void guardsNest();
    void largePasteShowsTheBusyPointerUntilIdle_data();
    void largePasteShowsTheBusyPointerUntilIdle();

private:
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(name); }

    std::unique_ptr<TApplication> application;
    std::unique_ptr<TBusyForm> form;
    QList<std::optional<Qt::CursorShape>> pointerDuringErrorBox;
};

void TestBusyCursor::init()
{
    // Static, so that the argument count and strings outlive init(); the application made from
    // them lives until cleanup().
    static int argc = 1;
    static char name[] = "tintpad";
    static char* argv[] = { name, nullptr };
    application = std::make_unique<TApplication>(argc, argv);
    // One test object serves all the tests, so records from an earlier one would otherwise remain.
    pointerDuringErrorBox.clear();
    // Stands in for the error box: it notes the pointer at the moment the error is presented and
    // returns at once, so no box waits for an answer.
    Application->SetErrorPresenter(
        [this](const QString&, const QString&) { pointerDuringErrorBox << overridePointer(); });
    form = std::make_unique<TBusyForm>(nullptr);
    form->ApplyLayout();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestBusyCursor::cleanup()
{
    // The form goes before the application, since widgets must not outlive it.
    form.reset();
    application.reset();
    // No test may leave a pointer behind for the next.
    QCOMPARE(overridePointer(), std::nullopt);
}

void TestBusyCursor::commandRunsUnderTheBusyPointer()
{
    QTest::mouseClick(button("WorkButton"), Qt::LeftButton);
    QCOMPARE(form->pointerDuringWork, std::optional(Qt::WaitCursor));
    QCOMPARE(overridePointer(), std::nullopt);
}

void TestBusyCursor::failingCommandGivesThePointerBackBeforeTheErrorBox()
{
    QTest::mouseClick(button("FailButton"), Qt::LeftButton);
    // The single empty entry says two things: the error was presented exactly once, and no
    // override cursor was set by then.
    QCOMPARE(pointerDuringErrorBox, (QList<std::optional<Qt::CursorShape>> { std::nullopt }));
    QCOMPARE(overridePointer(), std::nullopt);
    // The program carries on, and the next command is busy and then done as usual.
    QTest::mouseClick(button("WorkButton"), Qt::LeftButton);
    QCOMPARE(form->pointerDuringWork, std::optional(Qt::WaitCursor));
    QCOMPARE(overridePointer(), std::nullopt);
}

void TestBusyCursor::guardsNest()
{
    // An outer override cursor that both the failing and the working command must uncover again,
    // not clear.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    QTest::mouseClick(button("FailButton"), Qt::LeftButton);
    QTest::mouseClick(button("WorkButton"), Qt::LeftButton);
    QCOMPARE(form->pointerDuringWork, std::optional(Qt::WaitCursor));
    QCOMPARE(overridePointer(), std::optional(Qt::CrossCursor));
    // Takes off the test's own cursor, which cleanup() would otherwise report.
    QApplication::restoreOverrideCursor();
}

void TestBusyCursor::largePasteShowsTheBusyPointerUntilIdle_data()
{
    // Plain text, or HTML whose markup takes long to read though the text it holds is
    // short, with the length of the text it pastes.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("pasted");
    QTest::addColumn<bool>("busy");
    const QString words = QStringLiteral("one two\n");
    const QString span = QStringLiteral("<span style=\"color:red\">x</span> ");
    // Each line break is pasted as CR LF, so the 8 characters of "one two\n" count as 9: 3 repeats
    // give 27.
    QTest::newRow("a few words") << words.repeated(3) << QString() << 3 * 9 << false;
    QTest::newRow("ten megabytes") << words.repeated(1'000'000) << QString() << 1'000'000 * 9 << true;
    // Each span gives "x" and a space, and the last space is dropped: 3 * 2 - 1 = 5, for "x x x".
    // The plain text differs, so the length also shows that the HTML was taken.
    QTest::newRow("a few words of HTML") << QStringLiteral("plain") << span.repeated(3) << 3 * 2 - 1 << false;
    QTest::newRow("a megabyte of markup")
        << QStringLiteral("plain") << span.repeated(40'000) << 40'000 * 2 - 1 << true;
}

void TestBusyCursor::largePasteShowsTheBusyPointerUntilIdle()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(int, pasted);
    QFETCH(bool, busy);
    auto* mime = new QMimeData;
    mime->setText(text);
    if (!html.isEmpty())
        mime->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(mime);
    TRichEdit box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.TextLength(), pasted);
    // Compared before events are processed again, so the pointer set by the paste is still there;
    // the next line runs the event loop until it is gone.
    QCOMPARE(overridePointer(), busy ? std::optional(Qt::WaitCursor) : std::nullopt);
    QTRY_COMPARE(overridePointer(), std::nullopt);
}

QTEST_MAIN(TestBusyCursor)
#include "tst_busycursor.moc"
