#pragma once

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

// A file name that would keep whoever opens it waiting for data that never comes: a
// FIFO nobody writes (a named pipe on Windows). Here a thread stands behind it, lets
// anyone who opens it through at once, with nothing to read, and remembers that someone
// did; so a test that hands the name to code that must not open it fails rather than hangs.
class OpenTrap
{
public:
    OpenTrap();
    ~OpenTrap();
    OpenTrap(const OpenTrap&) = delete;
    OpenTrap& operator=(const OpenTrap&) = delete;

    // The name as a path of this system.
    QString Path() const { return path_; }
    bool WasOpened() const { return opened_; }

private:
    void answerOpens();
    void releaseThread();

    QTemporaryDir folder_;
    QString path_;
    std::atomic<bool> opened_ { false };
    std::atomic<bool> releasing_ { false };
    std::thread thread_;
};
