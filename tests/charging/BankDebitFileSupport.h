#pragma once
// What the bank-debit tests share: files in a temporary folder, the reference files, and a
// real limit on file sizes (RLIMIT_FSIZE) under which a write stops part-way, as on a full disk.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "FileSizeLimit.h"

namespace bankdebit_test {

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A file of the test data folder (tests/charging/data).
inline QString DataFile(const char* name) {
    return QString::fromUtf8(TARNWICK_SOURCE_DIR) + "/tests/charging/data/" + QString::fromUtf8(name);
}

using testutil::FileSizeLimit;

}  // namespace bankdebit_test
