#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

// While it lives, the end of the Windows session (logging off or shutting down, which
// Windows announces with WM_ENDSESSION before it ends the process) calls onSignal, so
// that the main form closes as its close box would. Windows ends the process as soon
// as the message is answered, so onSignal runs before the answer, on the thread of the
// window the message came to. One at a time.
class TTerminationSignals : public QAbstractNativeEventFilter
{
public:
    explicit TTerminationSignals(std::function<void()> onSignal);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> onSignal_;
    bool signalled_ = false;
};
