#include "system/posix/TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int HandledSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The handler's only link to the event loop.
std::atomic<int> wakeSocket { -1 };
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// Runs on whichever thread the kernel picks, between any two instructions: nothing but
// async-signal-safe calls. A full socket already holds a wake-up, so a refused byte
// loses nothing.
void wakeEventLoop(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeSocket.load(), &byte, 1);
    errno = savedErrno;
}

} // namespace

static_assert(std::size(HandledSignals) == 3, "the header keeps one earlier action per handled signal");

TTerminationSignals::TTerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal))
{
    Q_ASSERT(wakeSocket.load() < 0);
    // Without the socket the signals keep their usual effect, and the program still ends.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets_) != 0)
        return;
    wakeSocket.store(sockets_[1]);
    notifier_ = std::make_unique<QSocketNotifier>(sockets_[0], QSocketNotifier::Read);
    QObject::connect(
        notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drainSocket(); });
    install();
}

TTerminationSignals::~TTerminationSignals()
{
    for (const Previous& previous : previous_) {
        if (previous.replaced)
            ::sigaction(previous.signal, &previous.action, nullptr);
    }
    notifier_.reset();
    wakeSocket.store(-1);
    for (const int socket : sockets_) {
        if (socket >= 0)
            ::close(socket);
    }
}

void TTerminationSignals::install()
{
    struct sigaction action = {};
    action.sa_handler = wakeEventLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        Previous& previous = previous_[i];
        previous.signal = HandledSignals[i];
        if (::sigaction(previous.signal, nullptr, &previous.action) != 0)
            continue;
        const bool ignored
            = !(previous.action.sa_flags & SA_SIGINFO) && previous.action.sa_handler == SIG_IGN;
        if (!ignored)
            previous.replaced = ::sigaction(previous.signal, &action, nullptr) == 0;
    }
}

void TTerminationSignals::drainSocket()
{
    // Signals that came together are one request.
    char bytes[16];
    bool signalled = false;
    while (::read(sockets_[0], bytes, sizeof bytes) > 0)
        signalled = true;
    if (signalled)
        onSignal_();
}
