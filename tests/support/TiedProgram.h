#pragma once
// Programs that end with the process that started them, however it ends (a kill included): the
// kernel sends them SIGKILL (or the signal they are started with) when their parent goes
// (PR_SET_PDEATHSIG, set in the child, which then checks that its parent has not gone already).
// For the servers and displays that tests and benchmarks start. Header-only, so that the
// benchmarks use it without the test support library.
#include <functional>
#include <string>
#include <vector>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tied {

struct Spawn {
    std::vector<std::string> args;  // args[0] is the program's path
    std::vector<std::string> env;   // the whole environment it gets
    int out = -1;                   // its stdout; /dev/null when -1
    int keep = -1;                  // a descriptor it keeps at its number (its others are closed)
    std::string dir;                // its working folder; this process's when empty
    // What the kernel sends it when this process goes. An X server takes SIGTERM: killed while it
    // starts, it would leave its compiled keymap in the machine's shared folder.
    int deathSignal = SIGKILL;
};

// This process's environment with `replaced` set (name, value) in place of what it had.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& replaced) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool kept = true;
        for (const auto& [name, value] : replaced) kept = kept && entry.rfind(name + "=", 0) != 0;
        if (kept) env.push_back(entry);
    }
    for (const auto& [name, value] : replaced) env.push_back(name + "=" + value);
    return env;
}

// Starts the program; its pid, or -1. The thread that calls this must live as long as the program
// should: the kernel ties the child to the thread that forked it.
inline pid_t Start(const Spawn& spawn) {
    std::vector<char*> argv;
    for (const std::string& a : spawn.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : spawn.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (spawn.args.empty()) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: only calls that are safe between fork and exec.
    prctl(PR_SET_PDEATHSIG, spawn.deathSignal);
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(127);
    dup2(null, 0);
    dup2(spawn.out >= 0 ? spawn.out : null, 1);
    dup2(null, 2);
    if (spawn.keep > 2) {
        if (spawn.keep > 3) syscall(SYS_close_range, 3u, unsigned(spawn.keep - 1), 0u);
        syscall(SYS_close_range, unsigned(spawn.keep + 1), ~0u, 0u);
        fcntl(spawn.keep, F_SETFD, 0);
    } else {
        syscall(SYS_close_range, 3u, ~0u, 0u);
    }
    if (!spawn.dir.empty() && chdir(spawn.dir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// For QProcess::setChildProcessModifier: the program ends with this process as one that Start
// started does (the kernel ties it to the thread that starts it), and at once when this process
// has already gone.
inline std::function<void()> EndWithThisProcess() {
    const pid_t parent = getpid();
    return [parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
    };
}

// Whether the program has ended (reaped here when it has).
inline bool Ended(pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
}

// Asks the program to end (SIGTERM), kills it when it has not within `graceMs`, and reaps it.
inline void End(pid_t& pid, int graceMs = 2000) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int waited = 0; waited < graceMs; waited += 10) {
        if (Ended(pid)) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace tied
