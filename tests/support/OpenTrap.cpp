#include "OpenTrap.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

OpenTrap::OpenTrap()
    : path_(QStringLiteral("\\\\.\\pipe\\tintpad-open-trap-%1").arg(QCoreApplication::applicationPid()))
{
    thread_ = std::thread([this] { answerOpens(); });
}

// Each client that connects is disconnected at once: its reads end.
void OpenTrap::answerOpens()
{
    const std::wstring name = path_.toStdWString();
    while (true) {
        HANDLE pipe = CreateNamedPipeW(
            name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE)
            return;
        const bool connected = ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
        const bool released = releasing_;
        if (connected && !released)
            opened_ = true;
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
        if (released)
            return;
    }
}

void OpenTrap::releaseThread()
{
    // The thread waits for a client, or is about to again; a few seconds' worth of tries
    // find it unless it has given up already.
    const std::wstring name = path_.toStdWString();
    HANDLE client = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 50 && client == INVALID_HANDLE_VALUE; ++attempt) {
        client = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (client == INVALID_HANDLE_VALUE && !WaitNamedPipeW(name.c_str(), 100))
            Sleep(10);
    }
    thread_.join();
    if (client != INVALID_HANDLE_VALUE)
        CloseHandle(client);
}

#else

OpenTrap::OpenTrap()
    : path_(folder_.filePath(QStringLiteral("fifo")))
{
    if (mkfifo(QFile::encodeName(path_).constData(), 0600) == 0)
        thread_ = std::thread([this] { answerOpens(); });
}

// Opening a FIFO to write waits for a reader; each one that comes gets the end of the
// data at once.
void OpenTrap::answerOpens()
{
    const QByteArray name = QFile::encodeName(path_);
    while (true) {
        const int writer = open(name.constData(), O_WRONLY);
        const bool released = releasing_;
        if (writer >= 0 && !released)
            opened_ = true;
        if (writer >= 0)
            close(writer);
        if (released || writer < 0)
            return;
    }
}

void OpenTrap::releaseThread()
{
    const int reader = open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (reader >= 0)
        close(reader);
}

#endif

OpenTrap::~OpenTrap()
{
    if (!thread_.joinable())
        return;
    releasing_ = true;
    releaseThread();
}
