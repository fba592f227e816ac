#include "SmallFileSystem.h"

#include "TiedProgram.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace testutil {

namespace {

constexpr const char* kUnshare = "/usr/bin/unshare";

// Mounts the file system at $1 with the size $2 in the namespace, says so, and holds it.
constexpr const char* kHolder =
    "mount -t tmpfs -o size=\"$2\",mode=0700 tarnwick-small \"$1\" && echo mounted && exec sleep infinity";

// What the holder says until it says "mounted", it ends, or 10 s pass; true when mounted.
bool ReadUntilMounted(int fd, QString* said) {
    QByteArray text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!text.contains("mounted\n")) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) != 1) break;
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, n);
    }
    *said = QString::fromLocal8Bit(text.trimmed());
    return text.contains("mounted\n");
}

}  // namespace

pid_t HoldMounted(const char* script, const std::vector<std::string>& args, QString* why) {
    if (access(kUnshare, X_OK) != 0) {
        *why = QStringLiteral("%1 is missing").arg(kUnshare);
        return -1;
    }
    // A superuser needs no user namespace (and keeps its own user ids on the files); anyone else
    // gets the superuser's rights in one of its own.
    std::vector<std::vector<std::string>> ways;
    if (geteuid() == 0) ways.push_back({"--mount"});
    ways.push_back({"--user", "--map-root-user", "--mount"});
    QStringList refusals;
    for (const auto& way : ways) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            *why = QStringLiteral("no pipe");
            return -1;
        }
        tied::Spawn spawn;
        // The holder's errors come on its output as well (unshare's own before it).
        spawn.args = {"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", kUnshare};
        spawn.args.insert(spawn.args.end(), way.begin(), way.end());
        spawn.args.insert(spawn.args.end(), {"--propagation", "private", "--", "/bin/sh", "-c", script, "sh"});
        spawn.args.insert(spawn.args.end(), args.begin(), args.end());
        spawn.env = tied::EnvironmentWith({});
        spawn.out = out[1];
        pid_t pid = tied::Start(spawn);
        close(out[1]);
        QString said;
        const bool mounted = pid > 0 && ReadUntilMounted(out[0], &said);
        close(out[0]);
        if (mounted) {
            why->clear();
            return pid;
        }
        tied::End(pid, 0);
        refusals << QStringLiteral("unshare %1: %2").arg(QString::fromStdString(way.front() + (way.size() > 1 ? " ..." : "")),
                                                       said.isEmpty() ? QStringLiteral("no answer") : said);
    }
    *why = QStringLiteral("no mount namespace here (") + refusals.join("; ") + ')';
    return -1;
}

SmallFileSystem::SmallFileSystem(long long bytes) : m_point(QDir::tempPath() + QStringLiteral("/tarnwick-small-XXXXXX")) {
    if (!m_point.isValid()) {
        m_why = QStringLiteral("no folder to mount it on");
        return;
    }
    const std::string point = QFile::encodeName(m_point.path()).toStdString();
    m_pid = HoldMounted(kHolder, {point, std::to_string(bytes)}, &m_why);
    if (m_pid > 0) {
        m_path = QStringLiteral("/proc/%1/root").arg(m_pid) + m_point.path();
    } else {
        m_why = QStringLiteral("no small file system: ") + m_why;
    }
}

SmallFileSystem::~SmallFileSystem() {
    if (m_pid > 0) tied::End(m_pid, 2000);
}

}  // namespace testutil
