#pragma once
// How a test of saved files looks at them: a path as the system takes it, what a name holds
// (not followed), and a file's bytes ("<none>" where there is no file to read).
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace platform_wire_test {

inline QByteArray Path(const QString& path) { return QFile::encodeName(path); }

inline struct stat StatOf(const QString& path) {
    struct stat st {};
    if (::lstat(Path(path).constData(), &st) != 0) st.st_ino = 0;
    return st;
}

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

}  // namespace platform_wire_test
