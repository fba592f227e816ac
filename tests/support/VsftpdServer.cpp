/*
 * Runs a real vsftpd on loopback for tests, serving one local account out of a folder under /tmp,
 * and lets the tests reach that folder's files directly from the host side. Start prepares the
 * account and the folder tree, then Launch picks ports, writes the config, spawns the daemon and
 * waits for its greeting; Stop kills it together with its session processes. A positive m_pid
 * means a daemon is held, and m_error keeps the text of the last failure. The file helpers take
 * raw byte paths relative to the served root; those that create something give it to the account,
 * whose ids EnsureAccount fills in during Start.
 */
#include "VsftpdServer.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testutil {

namespace {

constexpr const char* kVsftpd = "/usr/sbin/vsftpd";
// PickPorts probes and Launch configures the same range from this: control port 30000 goes with
// passive ports 30001 to 30008.
constexpr int kPassivePorts = 8;

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The probe socket is closed again at once, so the answer is only a snapshot: another process can
// take the port before vsftpd binds it, which is why Start retries.
bool CanBind(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const sockaddr_in a = Loopback(port);
    const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// A control port with a free passive range right above it, picked at random so that suites
// running side by side rarely meet.
uint16_t PickPorts() {
    // Static, so that a retry draws further along the sequence instead of repeating the same
    // ports.
    static std::mt19937 rng(std::random_device{}() ^ unsigned(getpid()));
    // The highest base is 60000, so the last passive port is at most 60008 and the casts to
    // uint16_t cannot wrap.
    std::uniform_int_distribution<int> dist(20000, 60000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto base = uint16_t(dist(rng));
        bool free = true;
        for (int i = 0; i <= kPassivePorts && free; ++i) free = CanBind(uint16_t(base + i));
        if (free) return base;
    }
    // Zero stands for failure after 200 draws; Launch checks for it.
    return 0;
}

// True once the server greets on the port ("220 ...").
bool Greets(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const sockaddr_in a = Loopback(port);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        pollfd p{fd, POLLIN, 0};
        char buf[64] = {};
        // recv may fill all but the last byte of the zeroed buffer, so the text stays
        // null-terminated for QByteArray.
        if (poll(&p, 1, 2000) == 1 && recv(fd, buf, sizeof buf - 1, 0) >= 3) ok = QByteArray(buf).startsWith("220");
    }
    close(fd);
    return ok;
}

// Direct children only, found in one scan of /proc; Stop calls it repeatedly to reach deeper
// generations. A process that ends during the scan is simply skipped.
std::vector<pid_t> ChildrenOf(const std::set<pid_t>& parents) {
    std::vector<pid_t> out;
    DIR* d = opendir("/proc");
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const pid_t pid = pid_t(atoi(e->d_name));
        // Entries that are not processes, such as "self", come out of atoi as 0.
        if (pid <= 0) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray s = stat.readAll();
        const qsizetype end = s.lastIndexOf(')');  // the command name may hold anything
        if (end < 0) continue;
        // The state and then the parent's pid follow the name: "12 (a) b) S 7 1" is cut to "S 7
        // 1", so f[1] is 7.
        const QList<QByteArray> f = s.mid(end + 2).split(' ');
        if (f.size() > 1 && parents.count(pid_t(f[1].toInt()))) out.push_back(pid);
    }
    closedir(d);
    return out;
}

// Removes a folder tree by raw byte names: Qt's own removal cannot spell GBK names.
void RemoveTree(const QByteArray& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link is unlinked itself and its target outside
    // the tree stays.
    if (lstat(path.constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.constData())) {
            // The names are collected and the folder closed before recursing, so that entries are
            // not removed under a running readdir and deep trees do not pile up open descriptors.
            std::vector<QByteArray> names;
            while (dirent* e = readdir(d)) {
                const QByteArray n(e->d_name);
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
            for (const QByteArray& n : names) RemoveTree(path + '/' + n);
        }
        rmdir(path.constData());
    } else {
        unlink(path.constData());
    }
}

// Returns the exit code, or -1 when the program does not start within 10 s, runs longer than 30 s
// or crashes.
int Run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) return -1;
    if (!input.isEmpty()) p.write(input);
    // The program sees the end of its input once the pending bytes are written; chpasswd reads
    // until then.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

QByteArray VsftpdServer::User() { return "tarnftp"; }
QByteArray VsftpdServer::Password() { return "Tarnwick-ftp-test-password-40-bytes-long"; }

VsftpdServer::VsftpdServer() : VsftpdServer(Options{}) {}

VsftpdServer::VsftpdServer(Options options)
    : m_options(std::move(options)), m_dir(QStringLiteral("/tmp/tarnwick-vsftpd-XXXXXX")) {
    m_base = QFile::encodeName(m_dir.path());
    m_dir.setAutoRemove(false);
}

VsftpdServer::~VsftpdServer() {
    // The daemon goes first, so that no session still writes into the tree while it is removed.
    Stop();
    if (m_dir.isValid()) RemoveTree(m_base);
}

bool VsftpdServer::EnsureAccount() {
    // Suites may run side by side: one of them at a time touches the account.
    const int lockFd = open("/tmp/tarnwick-vsftpd-account.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Blocks until the other holder is done. The kernel drops the lock if its holder dies, and the
    // lock file is left in place so that all processes lock the same inode.
    if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
        m_error = "cannot lock the account set-up";
        if (lockFd >= 0) close(lockFd);
        return false;
    }
    bool ok = true;
    // getpwnam returns storage that a later call may overwrite, so the ids are copied out below.
    passwd* pw = getpwnam(User().constData());
    if (!pw) {
        // Home "/" (vsftpd changes into the home before the chroot), a shell in /etc/shells.
        if (Run("useradd", {"-M", "-d", "/", "-s", "/bin/sh", QString::fromLatin1(User())}) != 0) {
            m_error = "useradd failed";
            ok = false;
        }
        pw = getpwnam(User().constData());
    } else {
        struct stat st;
        // An account from an earlier run keeps its home unless that folder no longer exists.
        if (stat(pw->pw_dir, &st) != 0 && Run("usermod", {"-d", "/", QString::fromLatin1(User())}) != 0) {
            m_error = "usermod failed";
            ok = false;
        }
    }
    // Set on every call, so an account that already existed also ends up with the password the
    // tests use. It goes through stdin, not the command line.
    if (ok && Run("chpasswd", {}, User() + ':' + Password() + '\n') != 0) {
        m_error = "chpasswd failed";
        ok = false;
    }
    if (ok && !pw) {
        m_error = "the account was not created";
        ok = false;
    }
    if (ok) {
        m_uid = pw->pw_uid;
        m_gid = pw->pw_gid;
    }
    flock(lockFd, LOCK_UN);
    close(lockFd);
    return ok;
}

bool VsftpdServer::Start() {
    m_error.clear();
    // Starting again while a daemon is held changes nothing; new ports need a Stop first.
    if (m_pid > 0) return true;
    if (access(kVsftpd, X_OK) != 0) {
        m_error = QStringLiteral("%1 is missing: install vsftpd (scripts/install-deps)").arg(kVsftpd);
        return false;
    }
    if (geteuid() != 0) {
        m_error = "vsftpd tests must run as root";
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = "no temporary folder";
        return false;
    }
    if (!EnsureAccount()) return false;

    // The tree vsftpd insists on: a root-owned config and an empty root-owned secure_chroot_dir.
    chmod(m_base.constData(), 0755);
    // On a Start after a Stop these folders already exist and mkdir just fails: files put there
    // earlier are served again.
    mkdir((m_base + "/empty").constData(), 0755);
    mkdir((m_base + "/root").constData(), 0755);
    if (!ChownToAccount(m_base + "/root")) {
        m_error = "cannot hand the root folder to the account";
        return false;
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (Launch()) return true;
        // The text comes from the daemon's own output, which Launch copies into m_error. Each
        // retry picks new ports.
        if (!m_error.contains("could not bind")) return false;  // anything but a port race is final
    }
    return false;
}

// One attempt on freshly picked ports. On failure no daemon is left held and m_error says why.
bool VsftpdServer::Launch() {
    m_port = PickPorts();
    if (m_port == 0) {
        m_error = "no free loopback ports";
        return false;
    }
    QByteArray conf;
    conf += "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n";
    conf += "listen_port=" + QByteArray::number(m_port) + "\n";
    // In the foreground the spawned pid remains the daemon itself, which waitpid and Stop depend
    // on.
    conf += "background=NO\n";
    conf += "anonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\nlocal_umask=022\n";
    conf += "pam_service_name=vsftpd\n";
    conf += "chroot_local_user=YES\nallow_writeable_chroot=YES\n";
    conf += "local_root=" + m_base + "/root\n";
    conf += "secure_chroot_dir=" + m_base + "/empty\n";
    conf += "pasv_enable=YES\npasv_address=127.0.0.1\n";
    conf += "pasv_min_port=" + QByteArray::number(m_port + 1) + "\n";
    conf += "pasv_max_port=" + QByteArray::number(m_port + kPassivePorts) + "\n";
    conf += "connect_from_port_20=NO\nseccomp_sandbox=NO\ndelay_failed_login=0\n";
    conf += "xferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\n";
    conf += "vsftpd_log_file=" + m_base + "/protocol.log\n";
    if (m_options.maxRateBytesPerSecond > 0)
        conf += "local_max_rate=" + QByteArray::number(qlonglong(m_options.maxRateBytesPerSecond)) + "\n";
    for (const QString& line : m_options.extraConfig) conf += line.toUtf8() + "\n";

    const QByteArray confPath = m_base + "/vsftpd.conf";
    {
        // The inner block closes the file, and so flushes it, before vsftpd reads it.
        QFile f(QFile::decodeName(confPath));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conf) != conf.size()) {
            m_error = "cannot write vsftpd.conf";
            return false;
        }
    }
    chmod(confPath.constData(), 0600);

    const QByteArray logPath = m_base + "/stderr.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncated for each attempt: an old bind message left in it would make Start take a different
    // failure for a port race.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char* argv[] = {const_cast<char*>(kVsftpd), const_cast<char*>(confPath.constData()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kVsftpd, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_error = QStringLiteral("cannot start vsftpd: %1").arg(strerror(rc));
        return false;
    }
    m_pid = pid;

    bool exited = false;
    const bool up = WaitUntil([&] {
        // Checked before the greeting, so that a daemon that gave up ends the wait at once instead
        // of using up the 10 s.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            exited = true;
            return true;
        }
        return Greets(m_port);
    }, 10000);
    if (up && !exited) return true;

    QFile log(QFile::decodeName(logPath));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("vsftpd did not come up on port %1: %2")
                  .arg(m_port).arg(QString::fromLocal8Bit(log.readAll()).trimmed());
    // An exited daemon was already reaped above and its pid may be reused, so it must not be
    // signalled; one that runs but never greeted is killed.
    if (exited) m_pid = 0; else Stop();
    return false;
}

void VsftpdServer::Stop() {
    if (m_pid <= 0) return;
    // Sessions are forked children in sessions of their own: stop the whole tree first so that
    // nothing forks behind our back, then kill it. As sub-reaper we collect the orphans.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Grows until a scan adds nothing: with daemon 100, session 101 and its child 102, the first
    // pass adds 101, the second 102, and the third ends the loop.
    std::set<pid_t> tree{m_pid};
    kill(m_pid, SIGSTOP);
    for (;;) {
        bool grew = false;
        for (pid_t child : ChildrenOf(tree)) {
            if (tree.insert(child).second) {
                kill(child, SIGSTOP);
                grew = true;
            }
        }
        if (!grew) break;
    }
    // SIGKILL also ends stopped processes, so no SIGCONT is needed.
    for (pid_t p : tree) kill(p, SIGKILL);
    WaitUntil([&] {
        for (auto it = tree.begin(); it != tree.end();) {
            const pid_t r = waitpid(*it, nullptr, WNOHANG);
            // ECHILD means there is nothing here to collect for that pid, so it is dropped instead
            // of holding up the wait.
            it = (r == *it || (r < 0 && errno == ECHILD)) ? tree.erase(it) : std::next(it);
        }
        return tree.empty();
    }, 5000);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    m_pid = 0;
}

QByteArray VsftpdServer::ProtocolLog() const {
    QFile f(QFile::decodeName(m_base + "/protocol.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins the bytes as given; an empty path means the served root itself.
QByteArray VsftpdServer::HostPath(const QByteArray& relative) const {
    return relative.isEmpty() ? m_base + "/root" : m_base + "/root/" + relative;
}

bool VsftpdServer::ChownToAccount(const QByteArray& path) const {
    return chown(path.constData(), m_uid, m_gid) == 0;
}

// Replaces an existing file; the parent folder must already exist. A short write continues from
// `done`, and an error leaves `done` below the size, which makes the result false.
bool VsftpdServer::PutFile(const QByteArray& relative, const QByteArray& data) const {
    const QByteArray path = HostPath(relative);
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) break;
        done += n;
    }
    close(fd);
    return done == data.size() && ChownToAccount(path);
}

// A name that already exists counts as success, so repeated calls are fine. Missing parents are
// not created.
bool VsftpdServer::MakeFolder(const QByteArray& relative) const {
    const QByteArray path = HostPath(relative);
    return (mkdir(path.constData(), 0755) == 0 || errno == EEXIST) && ChownToAccount(path);
}

// access follows links, so a dangling symbolic link counts as absent.
bool VsftpdServer::Exists(const QByteArray& relative) const {
    return access(HostPath(relative).constData(), F_OK) == 0;
}

// A file that cannot be opened gives the same empty result as an empty file; Exists tells a
// missing one apart.
QByteArray VsftpdServer::ReadFile(const QByteArray& relative) const {
    QByteArray out;
    const int fd = open(HostPath(relative).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, n);
    close(fd);
    return out;
}

QList<QByteArray> VsftpdServer::List(const QByteArray& relative) const {
    QList<QByteArray> names;
    DIR* d = opendir(HostPath(relative).constData());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    // readdir promises no order; sorting by bytes gives tests a stable list to compare.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testutil
