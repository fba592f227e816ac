#pragma once
// What runs on the machine, read from /proc: for the tests that end a process and check that
// nothing it started outlives it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>

namespace testutil {

// The program's name while `pid` runs it; empty when it is gone or only a zombie.
inline QByteArray RunningProgram(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open || line.mid(close + 2, 1) == "Z") return {};
    return line.mid(open + 1, close - open - 1);
}

// The processes whose parent is `pid`, zombies left out.
inline QList<qint64> ChildrenOf(qint64 pid) {
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[0] != "Z" && after[1].toLongLong() == pid) children << child;
    }
    return children;
}

// The processes, zombies left out, whose environment as they were started holds `entry`
// ("NAME=value"); only this user's are readable (all, as root).
inline QList<qint64> ProcessesWithEnvironment(const QByteArray& entry) {
    QList<qint64> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly)) continue;
        if (environ.readAll().split('\0').contains(entry) && !RunningProgram(pid).isEmpty()) found << pid;
    }
    return found;
}

// The local addresses (hex, as the kernel lists them) of the TCP listeners on `port`.
inline QList<QByteArray> ListenersOn(uint16_t port) {
    QList<QByteArray> out;
    const QByteArray wanted = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly)) continue;
        f.readLine();  // the titles
        while (!f.atEnd()) {
            const QList<QByteArray> fields = f.readLine().simplified().split(' ');
            if (fields.size() < 4 || fields[3] != "0A") continue;  // 0A: listening
            const QList<QByteArray> local = fields[1].split(':');
            if (local.size() == 2 && local[1] == wanted) out << local[0];
        }
    }
    return out;
}

// Whether something listens on TCP `port` (any address).
inline bool ListeningOn(uint16_t port) { return !ListenersOn(port).isEmpty(); }

// Whether a unix socket of that name is open on the machine (an abstract name starts with '@').
inline bool UnixSocketOpen(const QByteArray& name) {
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : sockets.readAll().split('\n')) {
        if (line.endsWith(' ' + name)) return true;
    }
    return false;
}

}  // namespace testutil
