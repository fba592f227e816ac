/*
 * Sets up the picks on disk once, then runs each case on the caller's thread while a second thread
 * keeps time. Run() arms the watch, calls the window's code and disarms; Watch() sleeps until
 * armed and steps in only when the case is still going after the wait. The two share m_armed and
 * m_stop under m_lock, and m_freed carries the result back. One flag and one result serve every
 * case, so cases must run one after another.
 */
#include "HostilePicks.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testutil {

HostilePicks::HostilePicks(const QString& folder, qint64 bound) {
    m_pipe = folder + QStringLiteral("/pipe.txt");
    // Fails also when the name is already taken; the pipe's pick then has an empty path.
    const bool piped = ::mkfifo(QFile::encodeName(m_pipe).constData(), 0600) == 0;
    const QString big = folder + QStringLiteral("/big.txt");
    {
        QFile f(big);
        if (f.open(QIODevice::WriteOnly)) f.resize(bound + 1);  // sparse: no disk taken
    }
    const QString sub = folder + QStringLiteral("/folder.txt");
    QDir().mkpath(sub);
    const QString gone = folder + QStringLiteral("/gone.txt");
    {
        QFile f(gone);
        if (f.open(QIODevice::WriteOnly)) f.write("甲 13900000001\n");
    }
    m_picks = {
        {HostilePick::Kind::Pipe, "a named pipe", piped ? m_pipe : QString(), {}},
        {HostilePick::Kind::Device, "/dev/zero", QStringLiteral("/dev/zero"), {}},
        {HostilePick::Kind::Folder, "a folder", sub, {}},
        {HostilePick::Kind::PastTheBound, "a file past the bound", big, {}},
        {HostilePick::Kind::Vanished, "a file gone before it is opened", gone, [gone] { QFile::remove(gone); }},
    };
    // Started last, since Watch() reads m_pipe as soon as it runs.
    m_watch = std::thread([this] { Watch(); });
}

HostilePicks::~HostilePicks() {
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_watch.join();
}

const HostilePick& HostilePicks::Of(HostilePick::Kind kind) const {
    for (const HostilePick& p : m_picks) {
        if (p.kind == kind) return p;
    }
    return m_picks.front();
}

bool HostilePicks::Run(const HostilePick& pick, const std::function<void()>& use) {
    if (pick.beforeUse) pick.beforeUse();
    // Cleared before arming: the watch sets it only while armed and holding m_lock, so no earlier
    // case can leave its mark here.
    m_freed = false;
    {
        std::lock_guard guard(m_lock);
        m_armed = true;
    }
    m_wake.notify_all();
    use();
    {
        std::lock_guard guard(m_lock);
        m_armed = false;
    }
    m_wake.notify_all();
    return !m_freed.load();
}

void HostilePicks::Watch() {
    const QByteArray pipe = QFile::encodeName(m_pipe);
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        m_wake.wait(lock, [this] { return m_stop || m_armed; });
        if (m_stop) break;
        // A case that runs this long is held: whoever waits on the pipe is set free.
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kHeldMs), [this] { return m_stop || !m_armed; })) continue;
        while (m_armed && !m_stop) {
            // The writing end frees a reader that waits; the reading end a writer.
            int w = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            int r = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (w >= 0 || r >= 0) m_freed = true;
            if (w >= 0) ::close(w);
            if (r >= 0) {
                char drain[4096];
                // Ends at 0 (no writer) or -1 (a writer, but nothing to read yet), so it cannot
                // block.
                while (::read(r, drain, sizeof drain) > 0) {
                }
                ::close(r);
            }
            // Waiting gives up m_lock, which Run() needs to disarm; the next round frees a case
            // that opens the pipe again.
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop || !m_armed; });
        }
    }
}

}  // namespace testutil
