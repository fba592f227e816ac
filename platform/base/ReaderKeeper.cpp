#include "ReaderKeeper.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ReaderKeeper {

namespace {

// Where the keeper finds the order and the reader's output (KeeperMain.cpp).
constexpr int kOrderFd = 3;
constexpr int kOutputFd = 4;
// A keeper that has not ended this long after its order is killed.
constexpr int kKeeperEndMs = 5000;

void Pause(long ns) {
    timespec t{0, ns};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Descriptors closed when this scope ends.
struct Closing {
    std::vector<int> fds;
    ~Closing() {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }
};

}  // namespace

bool Start(const char* keeper, const char* program, char* const argv[], char* const envp[], int output, Started* started) {
    int order[2];
    if (::pipe2(order, O_CLOEXEC) != 0) return false;
    Closing closing{{order[0]}};
    // Out of the way of the numbers they go to (neither may already be 3 or 4 when the other is
    // put there), and gone from this process with the spawn.
    const int orderFd = ::fcntl(order[0], F_DUPFD_CLOEXEC, 10);
    const int outputFd = ::fcntl(output, F_DUPFD_CLOEXEC, 10);
    closing.fds.push_back(orderFd);
    closing.fds.push_back(outputFd);
    if (orderFd < 0 || outputFd < 0) {
        ::close(order[1]);
        return false;
    }
    std::vector<char*> keeperArgv{const_cast<char*>(keeper), const_cast<char*>(program)};
    for (char* const* arg = argv; *arg; ++arg) keeperArgv.push_back(*arg);
    keeperArgv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, orderFd, kOrderFd);
    posix_spawn_file_actions_adddup2(&actions, outputFd, kOutputFd);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, kOutputFd + 1);
#endif
    // Signals as a new program has them, and a process group of its own.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, keeper, &actions, &attributes, keeperArgv.data(), envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(order[1]);
        return false;
    }
    started->keeper = pid;
    started->order = order[1];
    return true;
}

int OpenEnd(const Started& started) {
#ifdef SYS_pidfd_open
    if (started.keeper > 0) return int(::syscall(SYS_pidfd_open, started.keeper, 0));
#endif
    return -1;
}

void End(Started& started) {
    if (started.order >= 0) {
        ::close(started.order);
        started.order = -1;
    }
    if (started.keeper <= 0) return;
    timespec begun{};
    ::clock_gettime(CLOCK_MONOTONIC, &begun);
    for (;;) {
        const pid_t r = ::waitpid(started.keeper, nullptr, WNOHANG);
        if (r == started.keeper || (r < 0 && errno != EINTR)) break;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - begun.tv_sec) * 1000 + (now.tv_nsec - begun.tv_nsec) / 1000000 > kKeeperEndMs) {
            ::kill(started.keeper, SIGKILL);
            while (::waitpid(started.keeper, nullptr, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        Pause(200000);
    }
    started.keeper = -1;
}

}  // namespace ReaderKeeper
