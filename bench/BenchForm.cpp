/*
 * Drives the form for benchmarks by calling its box and buttons directly. Events are let through
 * in three ways: deliver what is posted and paint once, drain the loop until nothing is left, or
 * run it for a set time. The constructor drains it once, so a measurement starts from a settled
 * form. Memory figures come from Linux's files under /proc/self.
 */
#include "BenchForm.h"

#include "Unit1.h"
#include "application/Application.h"
#include "richedit/RichEdit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

// A box that never settles would stall the run rather than fail it.
constexpr int IdleLimitMs = 120'000;

// Takes the first number after the field name: "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152.
// Returns -1 if the file cannot be opened or has no such line.
long long statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

BenchForm::BenchForm()
{
    if (!form()->isVisible())
        qFatal("The form was never shown");
    waitUntilIdle();
}

void BenchForm::paste(const AnsiString& text) const
{
    box()->SetText(text);
}

void BenchForm::clickButton1() const
{
    form()->Button1->click();
}

void BenchForm::typeLineNumber(int lineNumber) const
{
    form()->Edit1->SetText(std::to_string(lineNumber));
}

void BenchForm::clickButton2() const
{
    form()->Button2->click();
}

void BenchForm::waitUntilReadyToPaint() const
{
    // Posted events go first so that what they change is in this paint; repaint() then paints at
    // once instead of queuing it.
    QCoreApplication::sendPostedEvents();
    box()->viewport()->repaint();
}

void BenchForm::waitUntilIdle() const
{
    QElapsedTimer elapsed;
    elapsed.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Without WaitForMoreEvents the call returns false, rather than sleeping, once nothing is
    // pending.
    while (dispatcher->processEvents(QEventLoop::AllEvents) && elapsed.elapsed() < IdleLimitMs) { }
}

void BenchForm::letTimePass(int milliseconds) const
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void BenchForm::focusBox() const
{
    form()->activateWindow();
    box()->setFocus(Qt::OtherFocusReason);
    // Activation and focus arrive as events, so the wait has to keep the event loop running.
    if (!QTest::qWaitFor([this] { return box()->hasFocus(); }))
        qFatal("The text box never took the focus");
}

long long PeakResidentBytes()
{
    return statusBytes("VmHWM");
}

long long ResidentBytes()
{
    return statusBytes("VmRSS");
}

void ResetPeakResidentBytes()
{
    // Linux resets the peak (VmHWM) to the current resident size when asked so here.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        qFatal("The peak resident memory cannot be reset");
}
