#pragma once
// The named lock that marks a running instance. Taking it never stops a second instance: the
// second one simply runs without holding it. An flock on a file in the user's runtime folder
// stands in for a named mutex; the kernel drops it when the holder exits, even by a crash.
#include <QByteArray>
#include <QString>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock when nobody holds it. True also when another process or object holds it
    // (then this one holds nothing); false only when the lock cannot be made at all.
    bool Acquire(const QByteArray& name);
    bool Held() const { return m_fd >= 0; }
    void Release();

    // The file that carries the lock of that name: in $XDG_RUNTIME_DIR, else in /tmp with the
    // user id in its name.
    static QString LockPath(const QByteArray& name);

private:
    int m_fd = -1;
};
