// Preloaded into the sheet reader by the sandbox test (LD_PRELOAD): at the reader's first write
// to standard output, when its sandbox is set and it is about to send its first frames, it
// makes every call of SandboxCalls as code taken over in the reader would, keeps their results
// in a file the test made (mapped while loading: the sandbox lets no file be opened later) and
// lets the write go on, so that the reader reads on. The 32-bit getpid, which a kernel without
// 32-bit calls answers by killing its caller, is made only where a child of the probe's, before
// the sandbox, made it and lived; the report says which ("ia32 1 0" or "ia32 0 0").
//   TARNWICK_PROBE_REPORT   the results, one "call result errno" line each (the file's size is
//                           what there is room for)
//   TARNWICK_PROBE_FOLDER, _SOCKET, _WORD, _NEW_WORD, _SIGNAL, _PROGRAM
//                           the targets (the client is the reader's parent; the word's address
//                           and value in hexadecimal)
#include "../SandboxCalls.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

char* g_report = nullptr;
size_t g_reportSize = 0;
sandbox_calls::Targets g_targets;
std::atomic<bool> g_tried{false};
bool g_ia32Offered = false;

// Whether the kernel offers 32-bit calls: a child's attempt, where it may die.
bool Ia32Offered() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGSEGV, SIG_DFL);
        sandbox_calls::Ia32Getpid();
        ::_exit(0);
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0) {
    }
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

unsigned long long Hex(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 16) : 0;
}

__attribute__((constructor)) void MapReport() {
    const char* path = std::getenv("TARNWICK_PROBE_REPORT");
    if (!path) return;
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct stat file {};
    if (::fstat(fd, &file) == 0 && file.st_size > 0) {
        void* const mapped = ::mmap(nullptr, size_t(file.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            g_report = static_cast<char*>(mapped);
            g_reportSize = size_t(file.st_size);
        }
    }
    ::close(fd);
    static char folder[512];
    static char program[512];
    std::snprintf(folder, sizeof folder, "%s", std::getenv("TARNWICK_PROBE_FOLDER") ? std::getenv("TARNWICK_PROBE_FOLDER") : "");
    std::snprintf(program, sizeof program, "%s", std::getenv("TARNWICK_PROBE_PROGRAM") ? std::getenv("TARNWICK_PROBE_PROGRAM") : "");
    g_targets.folder = folder;
    g_targets.program = program;
    g_targets.client = ::getppid();
    g_targets.clientSocket = int(Hex("TARNWICK_PROBE_SOCKET"));
    g_targets.clientWord = reinterpret_cast<uint64_t*>(uintptr_t(Hex("TARNWICK_PROBE_WORD")));
    g_targets.newWord = Hex("TARNWICK_PROBE_NEW_WORD");
    g_targets.signal = int(Hex("TARNWICK_PROBE_SIGNAL"));
    g_targets.otherFd = STDIN_FILENO;
    // The reader keeps no descriptor but its standard ones: standard input is what is mapped.
    g_targets.mappableFd = STDIN_FILENO;
    g_ia32Offered = Ia32Offered();
}

void TryAndReport() {
    sandbox_calls::Result results[sandbox_calls::kMaxResults];
    const int count = sandbox_calls::TryCalls(g_targets, results);
    size_t at = 0;
    const auto line = [&at](const char* call, long result, int error) {
        if (!g_report || at >= g_reportSize) return;
        const int n = std::snprintf(g_report + at, g_reportSize - at, "%s %ld %d\n", call, result, error);
        at = n < 0 || size_t(n) >= g_reportSize - at ? g_reportSize : at + size_t(n);
    };
    for (int i = 0; i < count; ++i) line(results[i].call, results[i].result, results[i].error);
    // "ia32 1 0" where the kernel offers 32-bit calls, "ia32 0 0" where not.
    line("ia32", g_ia32Offered ? 1 : 0, 0);
    if (g_ia32Offered) {
        const long raw = sandbox_calls::Ia32Getpid();
        const bool failed = raw < 0 && raw > -4096;
        line("int80-getpid", failed ? -1 : raw, failed ? int(-raw) : 0);
    }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (fd == STDOUT_FILENO && g_report && !g_tried.exchange(true)) TryAndReport();
    return ::syscall(SYS_write, fd, data, size);
}
