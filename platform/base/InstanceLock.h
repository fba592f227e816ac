#pragma once
// The named lock that marks a running instance. Taking it never stops a second instance: the
// second one simply runs without holding it. An flock on a file in a folder that only the user
// can reach stands in for a named mutex (nobody else can make or hold the file); the kernel drops
// it when the holder exits, even by a crash.
#include <QByteArray>
#include <QString>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock when nobody holds it. True also when another process or object holds it,
    // or when the user has no folder of their own for it (then this one holds nothing); false
    // only when the lock cannot be made in that folder.
    bool Acquire(const QByteArray& name);
    bool Held() const { return m_fd >= 0; }
    void Release();

    // The folder of the locks: $XDG_RUNTIME_DIR when it is the user's own, else
    // "tarnwick-<uid>" in the temporary folder ($TMPDIR or /tmp), made for the purpose, else,
    // where another user made that name first or it was opened to others, "tarnwick-lock" in
    // the user's cache folder ($XDG_CACHE_HOME or ~/.cache), made for the purpose. Each must be a
    // folder (not a link) that the user owns with mode 0700; empty when none is.
    static QString LockFolder();
    // The file that carries the lock of that name in that folder; empty without a folder.
    static QString LockPath(const QByteArray& name);

private:
    int m_fd = -1;
};
