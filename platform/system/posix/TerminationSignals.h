#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// While it lives, SIGTERM (a session manager at logout, `kill`), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal closed) no longer end the process on the spot:
// each one calls onSignal from the event loop of the thread that made this object.
// A signal that was ignored when it was made (`nohup` ignores SIGHUP) stays ignored.
// One at a time.
class TTerminationSignals
{
public:
    explicit TTerminationSignals(std::function<void()> onSignal);
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    void install();
    void drainSocket();

    std::function<void()> onSignal_;
    int sockets_[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> notifier_;
    struct Previous
    {
        int signal;
        struct sigaction action;
        bool replaced;
    };
    Previous previous_[3] = {};
};
