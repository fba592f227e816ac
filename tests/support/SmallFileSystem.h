#pragma once
// A small file system of a test's own (a tmpfs of a given size), to be filled up: mounted only in
// the mount namespace of a child process, never where anyone else looks (as root in a mount
// namespace of its own, else in a user namespace, where the kernel allows one). The test reaches
// it through the child's root, /proc/<child>/root/...; the file system goes with the child, which
// ends with the object or with the test process, a kill included: nothing stays mounted.
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <sys/types.h>

namespace testutil {

// Starts `script` (sh, with `args` as $1...) in a mount namespace of a child's own: as root in one
// of its own, else in a user namespace where the kernel allows one; it is to say "mounted" once
// it mounted what it mounts, then hold it. Its pid, or -1 with `why`. The child ends with the
// test process, a kill included; tied::End ends it before.
pid_t HoldMounted(const char* script, const std::vector<std::string>& args, QString* why);

class SmallFileSystem {
public:
    explicit SmallFileSystem(long long bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_pid > 0; }
    // Why it could not be mounted (for a test to skip with).
    QString Why() const { return m_why; }
    // Its top folder, as this process reaches it.
    QString Path() const { return m_path; }

private:
    QTemporaryDir m_point;
    pid_t m_pid = -1;
    QString m_path;
    QString m_why;
};

}  // namespace testutil
