#include "BenchForm.h"

#include "Application.h"
#include "RichEdit.h"
#include "Unit1.h"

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

BenchForm::BenchForm(int& argc, char** argv)
{
    application_ = std::make_unique<TApplication>(argc, argv);
    Application->SetErrorPresenter([this](const QString&, const QString&) { ++errorsShown_; });
    form_ = std::make_unique<TForm1>(nullptr);
    Form1 = form_.get();
    form_->ApplyLayout();
    form_->DoCreate();
    form_->show();
    form_->activateWindow();
    if (!QTest::qWaitForWindowExposed(form_.get()))
        qFatal("The form was never shown");
    waitUntilIdle();
}

BenchForm::~BenchForm()
{
    form_.reset();
    Form1 = nullptr;
}

TRichEdit* BenchForm::box() const
{
    return form_->RichEdit1;
}

void BenchForm::paste(const AnsiString& text) const
{
    box()->SetText(text);
}

void BenchForm::clickButton1() const
{
    form_->Button1->click();
}

void BenchForm::typeLineNumber(int lineNumber) const
{
    form_->Edit1->SetText(std::to_string(lineNumber));
}

void BenchForm::clickButton2() const
{
    form_->Button2->click();
}

void BenchForm::waitUntilReadyToPaint() const
{
    QCoreApplication::sendPostedEvents();
    box()->viewport()->repaint();
}

void BenchForm::waitUntilIdle() const
{
    QElapsedTimer elapsed;
    elapsed.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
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
    form_->activateWindow();
    box()->setFocus(Qt::OtherFocusReason);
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
