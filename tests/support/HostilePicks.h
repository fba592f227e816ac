#pragma once
// What a user may pick in a file dialog that is no file to read or write, for the tests of every
// window that opens a picked file: a named pipe nobody writes to, a device that never ends, a
// folder, a file past the window's bound, and a file that is gone by the time it is opened.
//
// A window that opens the pipe and waits for its other end would hold the test for good: a
// watch opens the other end when a case has run for longer than `kHeldMs`, and says so.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testutil {

struct HostilePick {
    enum class Kind { Pipe, Device, Folder, PastTheBound, Vanished };
    Kind kind;
    const char* what;
    QString path;
    // Runs just before the window opens the path (the vanishing file goes here).
    std::function<void()> beforeUse;
};

class HostilePicks {
public:
    static constexpr int kHeldMs = 5000;

    // Made in `folder` (which must exist): the pipe, a sparse file of bound + 1 bytes, a folder
    // and a file that is removed by its beforeUse; the device is /dev/zero.
    HostilePicks(const QString& folder, qint64 bound);
    ~HostilePicks();
    HostilePicks(const HostilePicks&) = delete;
    HostilePicks& operator=(const HostilePicks&) = delete;

    const std::vector<HostilePick>& All() const { return m_picks; }
    const HostilePick& Of(HostilePick::Kind kind) const;

    // Runs one case: beforeUse, then `use`; true when no one was left waiting on the pipe (the
    // watch did not have to set anyone free).
    bool Run(const HostilePick& pick, const std::function<void()>& use);

private:
    void Watch();

    std::vector<HostilePick> m_picks;
    QString m_pipe;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_stop = false;
    std::atomic<bool> m_freed{false};
    std::thread m_watch;
};

}  // namespace testutil
