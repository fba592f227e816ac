#pragma once
// What the bank-debit tests share: files in a temporary folder, the reference files, and a
// real limit on file sizes (RLIMIT_FSIZE) under which a write stops part-way, as on a full disk.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>

#include <sys/resource.h>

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

// Files of this process may not grow beyond `bytes` while it lives; a write across the limit
// writes what fits, the next one fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool IsSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_set = false;
};

}  // namespace bankdebit_test
