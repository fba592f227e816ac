// tarnwick-reader-keeper PROGRAM ARG0 ARGS...: the keeper of one reading (ReaderKeeper.h). It
// starts PROGRAM with ARG0 ARGS... and the keeper's own environment, and keeps everything the
// reader starts below itself (a child subreaper). Descriptor 3 is the order (the client closes
// it to end the reading), 4 the reader's output; the client gives it /dev/null as 0, 1 and 2.
// A program of its own, so that the client starts it as cheaply as any program: a copy of the
// client would share its pages until the reading ends, and every page the client writes
// meanwhile would be copied first.
#include "ReaderKeeper.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The keeper's descriptors: its order, and the reader's output until the reader has it.
constexpr int kOrderFd = 3;
constexpr int kOutputFd = 4;

void Pause(long ns) {
    timespec t{0, ns};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void CloseFrom(int first) {
    if (::syscall(SYS_close_range, unsigned(first), ~0u, 0u) == 0) return;
    const long most = ::sysconf(_SC_OPEN_MAX);
    for (int fd = first; fd < (most > 0 ? most : 1024); ++fd) ::close(fd);
}

// The parent of the process `name` (a decimal) names, -1 when it cannot be read.
pid_t ParentOf(const char* name) {
    char path[48] = "/proc/";
    size_t at = 6;
    for (const char* c = name; *c && at < sizeof path - 6; ++c) path[at++] = *c;
    std::memcpy(path + at, "/stat", 6);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char stat[1024];
    ssize_t n;
    do {
        n = ::read(fd, stat, sizeof stat - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return -1;
    stat[n] = '\0';
    // "pid (name) state parent ...": the name may hold anything, the last ")" ends it.
    const char* end = nullptr;
    for (const char* c = stat; *c; ++c) {
        if (*c == ')') end = c;
    }
    if (!end || end[1] != ' ' || !end[2] || end[3] != ' ') return -1;
    long parent = 0;
    for (const char* c = end + 4; *c >= '0' && *c <= '9'; ++c) parent = parent * 10 + (*c - '0');
    return pid_t(parent);
}

// Kills every child of this process, the processes it adopted included; how many it found.
int KillChildren() {
    const pid_t self = ::getpid();
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return 0;
    int found = 0;
    alignas(8) char entries[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, proc, entries, sizeof entries);
        if (n <= 0) break;
        // Each entry: inode (8 bytes), offset (8), length (2), type (1), the name.
        for (long at = 0; at < n;) {
            uint16_t length = 0;
            std::memcpy(&length, entries + at + 16, sizeof length);
            const char* name = entries + at + 19;
            at += length;
            if (length == 0) break;
            if (name[0] < '1' || name[0] > '9') continue;
            if (ParentOf(name) != self) continue;
            long pid = 0;
            for (const char* c = name; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
            ::kill(pid_t(pid), SIGKILL);
            ++found;
        }
    }
    ::close(proc);
    return found;
}

// Ends every process below the keeper: its children are killed and waited for, and those they
// leave become its children and are killed in turn, until it has none. A keeper left with no
// child (the reader ended by itself and left nothing) looks through no process list.
void EndChildren() {
    for (int round = 0;; ++round) {
        int status;
        pid_t ended;
        while ((ended = ::waitpid(-1, &status, WNOHANG)) > 0) {
        }
        if ((ended < 0 && errno == ECHILD) || round == 20000) return;
        if (round > 0) Pause(500000);
        KillChildren();
    }
}

// Only system calls from here on: what runs between the vfork and the reader's exec shares
// this process's memory.
[[noreturn]] void Keep(const char* program, char* const argv[], char* const envp[]) {
    sigset_t childEnds;
    sigemptyset(&childEnds);
    sigaddset(&childEnds, SIGCHLD);
    ::sigprocmask(SIG_SETMASK, &childEnds, nullptr);
    const int ends = ::signalfd(-1, &childEnds, SFD_CLOEXEC | SFD_NONBLOCK);
    // Whatever the reader leaves behind becomes the keeper's (where the system refuses, what the
    // reader leaves in its own group still ends with it).
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t keeper = ::getpid();
    sigset_t none;
    sigemptyset(&none);
    // The reader's side of the vfork only makes system calls with what is ready here.
    const pid_t reader = ::vfork();
    if (reader == 0) {
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::setpgid(0, 0);
        // A keeper gone (killed from outside) takes the reader with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != keeper || ::dup2(kOutputFd, STDOUT_FILENO) < 0) ::_exit(ReaderKeeper::kNotStarted);
        CloseFrom(STDERR_FILENO + 1);
        ::execve(program, argv, envp);
        ::_exit(ReaderKeeper::kNotStarted);
    }
    ::close(kOutputFd);
    if (reader < 0) ::_exit(ReaderKeeper::kNotStarted);
    int status = 0;
    bool ended = false;
    pollfd watched[2] = {{kOrderFd, POLLIN, 0}, {ends, POLLIN, 0}};
    for (;;) {
        int s;
        pid_t child;
        while ((child = ::waitpid(-1, &s, WNOHANG)) > 0) {
            if (child == reader) {
                status = s;
                ended = true;
            }
        }
        if (ended) break;
        // Without the signal descriptor the children are looked at every few milliseconds.
        const int r = ::poll(watched, ends >= 0 ? 2 : 1, ends >= 0 ? -1 : 5);
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && watched[0].revents != 0) break;  // the order: the reading is over
        if (ends >= 0 && (watched[1].revents & POLLIN)) {
            signalfd_siginfo info;
            while (::read(ends, &info, sizeof info) > 0) {
            }
        }
    }
    if (!ended) {
        ::kill(-reader, SIGKILL);
        ::kill(reader, SIGKILL);
    }
    EndChildren();
    ::_exit(ended && WIFEXITED(status) ? WEXITSTATUS(status) : ReaderKeeper::kKilled);
}

}  // namespace

extern char** environ;

int main(int argc, char** argv) {
    // Nothing of the client but the order and the reader's output.
    CloseFrom(kOutputFd + 1);
    if (argc < 3 || ::fcntl(kOrderFd, F_GETFD) < 0 || ::fcntl(kOutputFd, F_GETFD) < 0) return ReaderKeeper::kNotStarted;
    Keep(argv[1], argv + 2, environ);
}
