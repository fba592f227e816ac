#pragma once
// Small file, environment and port helpers for the launcher's tests.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <sys/types.h>

namespace launchertest {

QByteArray ReadAll(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);
// Permission bits (0777) of the file, or (mode_t)-1 when it cannot be read.
mode_t FileMode(const QString& path);
// The bits a file created with 0666 gets in that folder (the umask's doing).
mode_t FreshFileMode(const QString& folder);
// A loopback port nobody listens on right now.
uint16_t FreeLoopbackPort();

// Sets (or, for a null value, unsets) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_had;
};

}  // namespace launchertest
