#include "system/windows/TerminationSignals.h"

#include <QCoreApplication>
#include <windows.h>

TTerminationSignals::TTerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TTerminationSignals::~TTerminationSignals()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TTerminationSignals::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    // Every top-level window gets the message; the form closes once. A session end that
    // another program cancelled (wParam FALSE) changes nothing.
    if (msg->message == WM_ENDSESSION && msg->wParam && !signalled_) {
        signalled_ = true;
        onSignal_();
    }
    // Qt goes on to tell the application that it is about to quit.
    return false;
}
