/*
 * Runs a real FTP server on the loopback address for tests, as a Python child process whose script
 * is embedded here. Start() writes the script into a temporary folder, passes the options as
 * arguments and the password through a pipe, and reads the chosen port back. From then on the two
 * sides talk through small files in that folder: one sets a fault, marks report or release held
 * uploads, and a log records the commands and replies. Tests reach the served files directly on
 * disk, by raw byte names. Stop() kills the process group, and the destructor then removes the
 * folder.
 */
#include "FtpTestServer.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. The child gets the test's environment through it.
extern char** environ;

namespace testutil {

namespace {

// Debian's interpreter, where apt installs pyftpdlib; a python3 found first on PATH may lack it.
constexpr const char* kPython = "/usr/bin/python3";

// The server. Arguments: the test's pid, the folder, the user, bytes per second, "refuse-size"
// or "size", the bytes of an upload after which it is held, and after which it is broken off
// (0: never), "rename", "rename-onto-nothing", "rename-forbidden" or "no-rename", and
// "hold-reply" or "reply", and "dot-names-on-ask" or "dot-names". The password comes as the one line on its standard input (a pipe),
// never on its command line or in its environment, which stay readable in /proc.
constexpr const char* kServerScript = R"py(
import ctypes, logging, os, shutil, signal, sys

parent, base, user = int(sys.argv[1]), sys.argv[2], sys.argv[3]
rate, refuse_size = int(sys.argv[4]), sys.argv[5] == "refuse-size"
hold, stop = int(sys.argv[6]), int(sys.argv[7])
rename = sys.argv[8]
hold_reply = sys.argv[9] == "hold-reply"
dot_names_on_ask = sys.argv[10] == "dot-names-on-ask"
held_mark, release_mark = os.path.join(base, "upload-held"), os.path.join(base, "upload-release")
fault_file = os.path.join(base, "fault")
fault = {"text": None, "seen": 0}


def fault_now(cmd):
    # The fault the test set, when this command is the one it names: (kind, seconds) or None.
    try:
        with open(fault_file) as f:
            text = f.read()
    except FileNotFoundError:
        text = ""
    if text != fault["text"]:
        fault["text"], fault["seen"] = text, 0
    fields = text.split()
    if len(fields) != 4 or fields[1] != cmd:
        return None
    fault["seen"] += 1
    return (fields[0], int(fields[3])) if fault["seen"] == int(fields[2]) else None
password = sys.stdin.readline().rstrip("\n")


def gone(*_):
    # The test process ended without stopping the server: nothing of it stays behind.
    shutil.rmtree(base, ignore_errors=True)
    os._exit(0)


signal.signal(signal.SIGTERM, gone)
ctypes.CDLL(None, use_errno=True).prctl(1, int(signal.SIGTERM))  # PR_SET_PDEATHSIG
if os.getppid() != parent:
    gone()

from pyftpdlib import handlers
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.servers import FTPServer

logging.basicConfig(level=logging.INFO, format="%(asctime)s %(message)s")
protocol = open(os.path.join(base, "protocol.log"), "ab", buffering=0)


def note(text):
    protocol.write(text.encode("utf-8", "surrogateescape") + b"\n")


class Handler(handlers.FTPHandler):
    # Name bytes that are not UTF-8 (GBK) stay the same bytes in commands, on disk and in replies.
    unicode_errors = "surrogateescape"
    auth_failed_timeout = 0

    def push(self, s):
        handlers.asynchat.async_chat.push(self, s.encode("utf-8", "surrogateescape"))

    held = None
    all_names = True

    def pre_process_command(self, line, cmd, arg):
        note("<- " + ("PASS ******" if cmd == "PASS" else line))
        now = fault_now(cmd)
        if now and now[0] == "refuse":
            self.respond("550 Refused.")
            return
        if now and now[0] == "freeze":
            open(os.path.join(base, "fault-frozen"), "w").close()
            os.kill(os.getpid(), signal.SIGSTOP)
            os.remove(os.path.join(base, "fault-frozen"))
        if now and now[0] == "die":
            open(os.path.join(base, "fault-died"), "w").close()
            os._exit(1)
        if now and now[0] == "stall":
            self.held = now[1]
        if dot_names_on_ask and cmd == "NLST":
            self.all_names = arg.strip().lower() == "-a"
            if self.all_names:
                arg = ""
        super().pre_process_command(line, cmd, arg)

    def respond(self, resp, *args, **kwargs):
        if self.held is not None and not resp.startswith("1"):
            # Done, and the final answer held back: later, or never.
            seconds, self.held = self.held, None
            note("-> (held) " + resp)
            if seconds > 0:
                self.ioloop.call_later(seconds, self.late_respond, resp, _errback=self.handle_error)
            return
        note("-> " + resp)
        super().respond(resp, *args, **kwargs)

    def late_respond(self, resp):
        if self.connected:
            note("-> " + resp)
            super().respond(resp)

    if dot_names_on_ask:
        # As vsftpd: a listing shows the names that begin with a dot only when "-a" asks for them.
        def ftp_NLST(self, path):
            if not self.all_names:
                listdir = self.fs.listdir
                self.fs.listdir = lambda p: [n for n in listdir(p) if not n.startswith(".")]
            try:
                return super().ftp_NLST(path)
            finally:
                self.fs.__dict__.pop("listdir", None)

    if refuse_size:
        def ftp_SIZE(self, path):
            self.respond("550 Permission denied.")

    if rename == "rename-onto-nothing":
        # As a server on Windows: a rename never replaces a file.
        def ftp_RNTO(self, path):
            if self._rnfr and self.fs.lexists(path):
                self._rnfr = None
                self.respond("550 Cannot create a file when that file already exists.")
                return None
            return super().ftp_RNTO(path)
    elif rename == "rename-forbidden":
        # An account whose rights forbid renaming: RNFR taken, every RNTO refused.
        def ftp_RNTO(self, path):
            self._rnfr = None
            self.respond("550 Permission denied.")
    elif rename == "no-rename":
        def ftp_RNFR(self, path):
            self.respond("502 Command not implemented.")

        def ftp_RNTO(self, path):
            self.respond("502 Command not implemented.")


def when_released(ioloop, then):
    # Polls for the test's release; then clears both marks, so that the next upload is held anew.
    if not os.path.exists(release_mark):
        ioloop.call_later(0.02, when_released, ioloop, then)
        return
    for mark in (held_mark, release_mark):
        try:
            os.remove(mark)
        except FileNotFoundError:
            pass
    then()


class Data(handlers.ThrottledDTPHandler if rate else handlers.DTPHandler):
    read_limit = write_limit = rate
    holding = False

    def handle_read(self):
        super().handle_read()
        if not self.receive or self._closed or self.holding:
            return
        got = self.tot_bytes_received
        if stop and got >= stop:
            # The server breaks the upload off, keeping what came, as one whose disk or
            # connection failed does.
            self._resp = ("426 Connection closed; transfer aborted.", logging.warning)
            self.close()
        elif hold and got >= hold and not os.path.exists(release_mark):
            # Nothing more is read until the test releases the upload.
            self.holding = True
            self.del_channel()
            open(held_mark, "w").close()
            when_released(self.ioloop, self.go_on)

    handle_read_event = handle_read  # the base class reads through this name

    def go_on(self):
        # Also after this upload's client went away meanwhile.
        if not self._closed:
            self.add_channel(events=self.ioloop.READ)

    def close(self):
        reply, channel = self._resp, self.cmd_channel
        if not (hold_reply and self.receive and not self._closed and reply and reply[0].startswith("226")):
            return super().close()
        # All the data came and its connection closes; the word on it waits for the test.
        self._resp = None
        super().close()
        open(held_mark, "w").close()
        when_released(self.ioloop, lambda: channel._closed or channel.respond(reply[0], logfun=reply[1]))


Handler.dtp_handler = Data

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, os.path.join(base, "root"), perm="elradfmwMT")
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
sys.stdout.write("%d\n" % server.address[1])
sys.stdout.flush()
server.serve_forever()
)py";

// 40 letters and digits from the system's random source.
QByteArray FreshPassword() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // Both bounds are included, and sizeof counts the closing zero byte: 62 characters give a size
    // of 63, so the last index is 61.
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    QByteArray p;
    for (int i = 0; i < 40; ++i) p += kChars[pick(source)];
    return p;
}

// Reads one line from fd, waiting at most timeoutMs; empty on end of file or time-out.
QByteArray ReadLine(int fd, int timeoutMs) {
    QByteArray line;
    // One deadline for the whole line, so that bytes trickling in cannot stretch the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!line.endsWith('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // If the child dies, its end of the pipe closes, poll reports that and read returns 0. The
        // wait then ends at once and not at the time-out.
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) != 1) return {};
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return {};
        line += c;
    }
    return line.trimmed();
}

// Removes a folder tree by raw byte names: Qt's own removal cannot spell GBK names.
void RemoveTree(const QByteArray& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link is itself removed and what it points to
    // stays.
    if (lstat(path.constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.constData())) {
            // The names are collected and the folder closed before going deeper, so nothing is
            // deleted while the folder is being read and no descriptor stays open for each level.
            std::vector<QByteArray> names;
            while (dirent* e = readdir(d)) {
                const QByteArray n(e->d_name);
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
            for (const QByteArray& n : names) RemoveTree(path + '/' + n);
        }
        // Works only on an empty folder, so it has to come after the entries.
        rmdir(path.constData());
    } else {
        unlink(path.constData());
    }
}

}  // namespace

FtpTestServer::FtpTestServer() : FtpTestServer(Options{}) {}

FtpTestServer::FtpTestServer(Options options)
    : m_options(options), m_dir(QDir::tempPath() + QStringLiteral("/tarnwick-ftp-XXXXXX")), m_password(FreshPassword()) {
    // The folder as native bytes. The paths below are built from it as bytes, so names in other
    // encodings can be added unchanged.
    m_base = QFile::encodeName(m_dir.path());
    // The destructor removes the folder with RemoveTree, which handles names that Qt cannot spell.
    m_dir.setAutoRemove(false);
}

// The server is stopped first, so that it no longer writes into the folder being removed.
FtpTestServer::~FtpTestServer() {
    Stop();
    if (m_dir.isValid()) RemoveTree(m_base);
}

// Does nothing when the server already runs. After Stop() it can be called again: the folder, the
// served files and the password stay, while the system picks the port anew. The protocol log is
// appended to, and a fault still set applies again, counted from the start, since the new process
// begins its count at zero.
bool FtpTestServer::Start() {
    m_error.clear();
    if (m_pid > 0) return true;
    if (access(kPython, X_OK) != 0) {
        m_error = QStringLiteral("%1 is missing: install python3-pyftpdlib (scripts/install-deps)").arg(kPython);
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = "no temporary folder";
        return false;
    }
    // On a second start the folder is there already, so the result does not matter.
    mkdir((m_base + "/root").constData(), 0755);
    const QByteArray script = m_base + "/server.py";
    {
        // The block closes the file, so the script is complete on disk before Python opens it.
        QFile f(QFile::decodeName(script));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kServerScript) != qint64(strlen(kServerScript))) {
            m_error = "cannot write the server's script";
            return false;
        }
    }

    int out[2], in[2];
    // Close-on-exec keeps the pipe ends out of other programs. The copies that dup2 makes for the
    // child's input and output do not carry the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("pipe: %1").arg(strerror(errno));
        return false;
    }
    if (pipe2(in, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("pipe: %1").arg(strerror(errno));
        close(out[0]);
        close(out[1]);
        return false;
    }
    // The password waits in the pipe for the server: a line far below the pipe's capacity.
    const QByteArray passwordLine = m_password + '\n';
    const bool written = write(in[1], passwordLine.constData(), size_t(passwordLine.size())) == passwordLine.size();
    // With the writing end closed, the server reads the one line and then the end of file.
    close(in[1]);
    if (!written) {
        m_error = QStringLiteral("cannot hand the server its password: %1").arg(strerror(errno));
        close(in[0]);
        close(out[0]);
        close(out[1]);
        return false;
    }
    const QByteArray logPath = m_base + "/server.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Emptied at each start, so ServerLog() shows the latest run only, unlike the protocol log.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // no socket of the test stays open in it
    // A process group of its own, so that Stop() ends it whole; signals as a fresh program has them.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The group, mask and defaults set below take effect only because their flags are named here.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 stands for the child's own pid, so the group's id equals m_pid and kill(-m_pid)
    // reaches the whole group.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigemptyset(&defaults);
    // A signal that the test ignores would stay ignored across exec, so these are put back to
    // their defaults by name.
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    // The script compares this with its parent's pid once its death signal is armed. If the test
    // ended before that, the two differ and the script cleans up and leaves.
    const QByteArray parent = QByteArray::number(getpid());
    const QByteArray user = User();
    // A negative value becomes 0, which means no limit to the script. The same goes for the two
    // upload limits.
    const QByteArray rate = QByteArray::number(qlonglong(std::max(0L, m_options.maxRateBytesPerSecond)));
    const QByteArray hold = QByteArray::number(qlonglong(std::max(0L, m_options.holdUploadsAfterBytes)));
    const QByteArray stop = QByteArray::number(qlonglong(std::max(0L, m_options.stopUploadsAfterBytes)));
    // The script reads its arguments by position, so the order here and the sys.argv indexes there
    // have to change together: the parent's pid is 1 and the dot-names word is 10. With -I Python
    // ignores its environment variables, so UTF-8 mode is asked for by option.
    const char* argv[] = {kPython, "-I", "-X", "utf8", script.constData(), parent.constData(), m_base.constData(),
                          user.constData(), rate.constData(), m_options.refuseSize ? "refuse-size" : "size",
                          hold.constData(), stop.constData(),
                          m_options.rename == Options::Rename::OntoNothing ? "rename-onto-nothing"
                          : m_options.rename == Options::Rename::None      ? "no-rename"
                          : m_options.rename == Options::Rename::Forbidden ? "rename-forbidden"
                                                                  : "rename",
                          m_options.holdUploadReply ? "hold-reply" : "reply",
                          m_options.dotNamesOnAsk ? "dot-names-on-ask" : "dot-names", nullptr};

    pid_t pid = 0;
    // posix_spawn returns the error number and does not set errno, which is why rc goes to
    // strerror below.
    const int rc = posix_spawn(&pid, kPython, &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(in[0]);
    // As long as this process held the writing end too, ReadLine would see no end of file when the
    // child dies and would wait out its time.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        m_error = QStringLiteral("cannot start %1: %2").arg(kPython).arg(strerror(rc));
        return false;
    }
    // Set before the port is read, so that Stop() can end the child if no usable port comes.
    m_pid = pid;
    bool ok = false;
    // The script prints the port only once its socket is bound. A time-out or an early end gives
    // an empty line, which toInt reports as not ok.
    const int port = ReadLine(out[0], 20000).toInt(&ok);
    close(out[0]);
    if (ok && port > 0 && port < 65536) {
        m_port = uint16_t(port);
        return true;
    }
    // Ended first, so that the log read next no longer grows.
    Stop();
    const QByteArray log = ServerLog();
    m_error = QStringLiteral("the FTP server did not start: %1").arg(QString::fromLocal8Bit(log.trimmed().right(2000)));
    if (log.contains("No module named 'pyftpdlib'")) m_error += " (install python3-pyftpdlib: scripts/install-deps)";
    return false;
}

// Can be called at any time: without a running server it does nothing.
void FtpTestServer::Stop() {
    if (m_pid <= 0) return;
    kill(-m_pid, SIGKILL);  // a frozen server too
    // Collects the ended child so that no zombie is left, and goes on waiting when a signal
    // interrupts it.
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
    m_frozen = false;
    // The next run has to begin without this mark, or DiedByFault() would speak of the old
    // process.
    unlink((m_base + "/fault-died").constData());
}

// Stops the server's whole group and returns true only once the stop has taken place. After a
// failure the server runs on.
bool FtpTestServer::Freeze() {
    if (m_pid <= 0 || kill(-m_pid, SIGSTOP) != 0) return false;
    // Stopped once the kernel says so: from then on it answers nothing. The server has to run
    // to stop, which a busy machine may let it do only after seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        // WNOHANG returns at once, and si_pid stays 0 while there is nothing to report, hence the
        // check of it. WNOWAIT leaves the report in place, so that a later call can still see the
        // stop.
        if (waitid(P_PID, id_t(m_pid), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid) {
            m_frozen = true;
            return true;
        }
        usleep(1000);
    }
    // Takes back a stop that may still take effect after the deadline.
    kill(-m_pid, SIGCONT);
    return false;
}

// Also wakes a server that a fault froze: the script then removes its mark and carries on with the
// command it had stopped at.
void FtpTestServer::Thaw() {
    if (m_pid > 0) kill(-m_pid, SIGCONT);
    m_frozen = false;
}

// Writes the fault as four words: "stall STOR 2 5" holds back the final answer to the second STOR
// for 5 seconds, and 0 seconds holds it back for good. The server restarts its count when the text
// changes, so setting the very same fault again does not start it anew.
bool FtpTestServer::SetFault(const Fault& fault) const {
    // Indexed by the number of the kind, so the order has to follow that of the enumeration.
    static const char* const kKinds[] = {"none", "refuse", "stall", "freeze", "die"};
    // An empty verb is written as "-", because the script takes a line for a fault only if it has
    // exactly four words.
    const QByteArray text = QByteArray(kKinds[int(fault.kind)]) + ' ' + (fault.verb.isEmpty() ? "-" : fault.verb) + ' ' +
                            QByteArray::number(fault.nth) + ' ' + QByteArray::number(fault.seconds);
    // Whole or not at all: the server reads it at every command.
    const QByteArray temp = m_base + "/fault.new";
    QFile f(QFile::decodeName(temp));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) return false;
    f.close();
    // A rename within one folder replaces the old file in one step, so the server sees either the
    // old fault or the new one.
    return rename(temp.constData(), (m_base + "/fault").constData()) == 0;
}

bool FtpTestServer::FrozenByFault() {
    if (m_pid <= 0 || access((m_base + "/fault-frozen").constData(), F_OK) != 0) return false;
    siginfo_t info{};
    // The mark alone does not prove a stop: the script writes it just before stopping itself, and
    // it stays behind when a frozen server is killed. So the kernel is asked as well.
    if (waitid(P_PID, id_t(m_pid), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid) {
        m_frozen = true;
        return true;
    }
    return false;
}

// The script makes this mark just before it exits, so true may come a moment before the process is
// gone.
bool FtpTestServer::DiedByFault() const { return access((m_base + "/fault-died").constData(), F_OK) == 0; }

// Counts the commands as they arrived, refused ones included, over all runs in this folder. The
// space after the verb keeps a longer verb with the same beginning from counting.
int FtpTestServer::Received(const QByteArray& verb) const {
    int count = 0;
    for (const QByteArray& line : ProtocolLog().split('\n'))
        if (line.startsWith("<- " + verb + ' ') || line == "<- " + verb) ++count;
    return count;
}

// True while an upload waits for the test, whether it was stopped part-way or only its closing
// reply is held back.
bool FtpTestServer::UploadHeld() const { return access((m_base + "/upload-held").constData(), F_OK) == 0; }

// The server looks for this file every 0.02 seconds while it holds an upload, then deletes both
// marks, so the next upload is held again. If the file is there before an upload reaches its byte
// limit, that upload is not held.
bool FtpTestServer::ReleaseUploads() const {
    const int fd = open((m_base + "/upload-release").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Lines begin with "<- " for commands and "-> " for replies, and the password of PASS is masked.
// The script writes without a buffer, so the log is current while the server runs.
QByteArray FtpTestServer::ProtocolLog() const {
    QFile f(QFile::decodeName(m_base + "/protocol.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray FtpTestServer::ServerLog() const {
    QFile f(QFile::decodeName(m_base + "/server.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An empty name means the served root itself. The bytes are used as they stand, without any
// decoding.
QByteArray FtpTestServer::HostPath(const QByteArray& relative) const {
    return relative.isEmpty() ? m_base + "/root" : m_base + "/root/" + relative;
}

// Replaces a file that is there, but makes no folders: the one it goes into has to exist. True
// only when all the data was written.
bool FtpTestServer::PutFile(const QByteArray& relative, const QByteArray& data) const {
    const QByteArray path = HostPath(relative);
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < data.size()) {
        // write may take less than it was offered, so the loop goes on from where it stopped.
        const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) break;
        done += n;
    }
    close(fd);
    return done == data.size();
}

// Makes one level only, and a name that is already taken counts as success.
bool FtpTestServer::MakeFolder(const QByteArray& relative) const {
    const QByteArray path = HostPath(relative);
    return mkdir(path.constData(), 0755) == 0 || errno == EEXIST;
}

bool FtpTestServer::Exists(const QByteArray& relative) const {
    return access(HostPath(relative).constData(), F_OK) == 0;
}

// A missing file and an empty one both give no bytes; Exists() tells them apart.
QByteArray FtpTestServer::ReadFile(const QByteArray& relative) const {
    QByteArray out;
    const int fd = open(HostPath(relative).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, n);
    close(fd);
    return out;
}

// Shows what is on disk, names with a leading dot included, even when the server hides those from
// its listings. A folder that cannot be opened gives an empty list.
QList<QByteArray> FtpTestServer::List(const QByteArray& relative) const {
    QList<QByteArray> names;
    DIR* d = opendir(HostPath(relative).constData());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    // readdir has no fixed order, so the names are sorted by their bytes for tests to compare.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testutil
