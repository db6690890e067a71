// SIGTERM, SIGINT and SIGHUP while the application runs its message loop: the main form
// gets the close its close box would give it, may refuse it as it may refuse that one,
// and an open error box does not keep the loop running. tests/user/signal_test.py checks the
// real program's exit code.
#include "Unit1.h"
#include "application/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Counts the main form's close events and refuses them on request, as a form with
// unsaved work would.
class CloseWatcher : public QObject
{
public:
    int closes = 0;
    bool refuse = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        ++closes;
        if (refuse)
            event->ignore();
        return refuse;
    }
};

using Handler = void (*)(int);

Handler currentHandler(int signal)
{
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signalClosesTheMainForm_data();
    void signalClosesTheMainForm();
    void refusedCloseKeepsTheFormOpen();
    void openErrorBoxDoesNotKeepTheProgramOpen();
    void ignoredSignalStaysIgnored();

private:
    // Runs the message loop as the program does, with steps scheduled in it at the given
    // milliseconds. False when a watchdog had to end it because nothing else did.
    bool run(const std::vector<std::pair<int, std::function<void()>>>& steps);

    std::unique_ptr<TApplication> application_;
    CloseWatcher watcher_;
};

void TestTerminationSignals::init()
{
    static int argc = 1;
    static char name[] = "tintpad";
    static char* argv[] = { name, nullptr };
    application_ = std::make_unique<TApplication>(argc, argv);
    Application->CreateForm(Form1);
    watcher_.closes = 0;
    watcher_.refuse = false;
    Form1->installEventFilter(&watcher_);
}

void TestTerminationSignals::cleanup()
{
    application_.reset();
    Form1 = nullptr;
}

bool TestTerminationSignals::run(const std::vector<std::pair<int, std::function<void()>>>& steps)
{
    std::vector<std::unique_ptr<QTimer>> timers;
    for (const auto& [milliseconds, step] : steps) {
        timers.push_back(std::make_unique<QTimer>());
        timers.back()->setSingleShot(true);
        connect(timers.back().get(), &QTimer::timeout, step);
        timers.back()->start(milliseconds);
    }
    bool stopped = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [&stopped] {
        stopped = true;
        QCoreApplication::exit(0);
    });
    watchdog.start(5000);
    Application->Run();
    return !stopped;
}

void TestTerminationSignals::signalClosesTheMainForm_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as at logout") << SIGTERM;
    QTest::newRow("SIGINT, as Ctrl+C") << SIGINT;
    QTest::newRow("SIGHUP, as a closed terminal") << SIGHUP;
}

void TestTerminationSignals::signalClosesTheMainForm()
{
    QFETCH(int, signal);
    const Handler before = currentHandler(signal);
    bool shown = false;
    QVERIFY(run({ { 200, [&] {
                       shown = Form1->isVisible();
                       std::raise(signal);
                   } } }));
    QVERIFY(shown);
    QCOMPARE(watcher_.closes, 1);
    QVERIFY(!Form1->isVisible());
    // Once the loop is over the signal has its earlier handler back (QtTest's own here).
    QVERIFY(currentHandler(signal) == before);
}

void TestTerminationSignals::refusedCloseKeepsTheFormOpen()
{
    watcher_.refuse = true;
    bool openAfterRefusal = false;
    QVERIFY(run({ { 200,
                      [] {
                          std::raise(SIGTERM);
                      } },
        { 500, [&] {
             openAfterRefusal = Form1->isVisible() && watcher_.closes == 1;
             watcher_.refuse = false;
             std::raise(SIGTERM);
         } } }));
    QVERIFY(openAfterRefusal);
    QCOMPARE(watcher_.closes, 2);
    QVERIFY(!Form1->isVisible());
}

void TestTerminationSignals::openErrorBoxDoesNotKeepTheProgramOpen()
{
    bool boxWasOpen = false;
    QVERIFY(run({ { 200,
                      [] {
                          Form1->Edit1->setText(QStringLiteral("abc"));
                          Form1->Button2->click();
                      } },
        { 500, [&] {
             boxWasOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
             std::raise(SIGTERM);
         } } }));
    QVERIFY(boxWasOpen);
    QCOMPARE(watcher_.closes, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestTerminationSignals::ignoredSignalStaysIgnored()
{
    // As `nohup` starts a program.
    const Handler before = std::signal(SIGHUP, SIG_IGN);
    bool openAfterHangUp = false;
    const bool ended = run({ { 200,
                                 [] {
                                     std::raise(SIGHUP);
                                 } },
        { 500, [&] {
             openAfterHangUp = Form1->isVisible() && watcher_.closes == 0;
             std::raise(SIGTERM);
         } } });
    const Handler after = currentHandler(SIGHUP);
    std::signal(SIGHUP, before);
    QVERIFY(ended);
    QVERIFY(openAfterHangUp);
    QVERIFY(after == SIG_IGN);
}

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
