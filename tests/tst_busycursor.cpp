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
    void largeHtmlIsReadUnderTheBusyPointer_data();
    void largeHtmlIsReadUnderTheBusyPointer();

private:
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(name); }

    std::unique_ptr<TApplication> application;
    std::unique_ptr<TBusyForm> form;
    QList<std::optional<Qt::CursorShape>> pointerDuringErrorBox;
};

void TestBusyCursor::init()
{
    static int argc = 1;
    static char name[] = "tintpad";
    static char* argv[] = { name, nullptr };
    application = std::make_unique<TApplication>(argc, argv);
    pointerDuringErrorBox.clear();
    Application->SetErrorPresenter(
        [this](const QString&, const QString&) { pointerDuringErrorBox << overridePointer(); });
    form = std::make_unique<TBusyForm>(nullptr);
    form->ApplyLayout();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestBusyCursor::cleanup()
{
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
    QCOMPARE(pointerDuringErrorBox, (QList<std::optional<Qt::CursorShape>> { std::nullopt }));
    QCOMPARE(overridePointer(), std::nullopt);
    // The program carries on, and the next command is busy and then done as usual.
    QTest::mouseClick(button("WorkButton"), Qt::LeftButton);
    QCOMPARE(form->pointerDuringWork, std::optional(Qt::WaitCursor));
    QCOMPARE(overridePointer(), std::nullopt);
}

void TestBusyCursor::guardsNest()
{
    QApplication::setOverrideCursor(Qt::CrossCursor);
    QTest::mouseClick(button("FailButton"), Qt::LeftButton);
    QTest::mouseClick(button("WorkButton"), Qt::LeftButton);
    QCOMPARE(form->pointerDuringWork, std::optional(Qt::WaitCursor));
    QCOMPARE(overridePointer(), std::optional(Qt::CrossCursor));
    QApplication::restoreOverrideCursor();
}

void TestBusyCursor::largePasteShowsTheBusyPointerUntilIdle_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("busy");
    QTest::newRow("a few words") << 3 << false;
    QTest::newRow("ten megabytes") << 1'000'000 << true;
}

void TestBusyCursor::largePasteShowsTheBusyPointerUntilIdle()
{
    QFETCH(int, lines);
    QFETCH(bool, busy);
    QGuiApplication::clipboard()->setText(QStringLiteral("one two\n").repeated(lines));
    TRichEdit box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.TextLength(), lines * 9);
    QCOMPARE(overridePointer(), busy ? std::optional(Qt::WaitCursor) : std::nullopt);
    QTRY_COMPARE(overridePointer(), std::nullopt);
}

void TestBusyCursor::largeHtmlIsReadUnderTheBusyPointer_data()
{
    // Markup that takes long to read, though the text it holds is short.
    QTest::addColumn<int>("spans");
    QTest::addColumn<bool>("busy");
    QTest::newRow("a few words") << 3 << false;
    QTest::newRow("a megabyte of markup") << 40'000 << true;
}

void TestBusyCursor::largeHtmlIsReadUnderTheBusyPointer()
{
    QFETCH(int, spans);
    QFETCH(bool, busy);
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<span style=\"color:red\">x</span> ").repeated(spans));
    mime->setText(QStringLiteral("plain"));
    QGuiApplication::clipboard()->setMimeData(mime);
    TRichEdit box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.TextLength(), spans * 2 - 1);
    QCOMPARE(overridePointer(), busy ? std::optional(Qt::WaitCursor) : std::nullopt);
    QTRY_COMPARE(overridePointer(), std::nullopt);
}

QTEST_MAIN(TestBusyCursor)
#include "tst_busycursor.moc"
