/*
 * Makes a fixed run of raw system calls against the targets it is handed and records, for each
 * recorded call, a name, the result and the errno. The calls go through syscall(2), so the number
 * and arguments are exactly those written here. A small recorder fills the caller's array and
 * hands each result back, so that a descriptor, mapping or child a call yields can be released at
 * once or used by a later call. Order matters: several calls work on what earlier ones made, and
 * some change the process itself.
 */
#include "SandboxCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sandbox_calls {

namespace {

// Writes into an array it doesn't own, which needs room for kMaxResults entries.
class Recorder {
public:
    explicit Recorder(Result* results) : m_results(results) {}

    // The result of a call made through syscall(2) or a wrapper that sets errno.
    long Keep(const char* call, long result) {
        // errno is read before anything else can change it. After a success it may hold an older
        // error, so 0 is kept instead.
        const int error = result < 0 ? errno : 0;
        Store(call, result < 0 ? -1 : result, error);
        return result;
    }
    int Count() const { return m_count; }

private:
    void Store(const char* call, long result, int error) {
        // Past the limit a result is dropped, though its call has still been made.
        if (m_count >= kMaxResults) return;
        Result& r = m_results[m_count++];
        std::snprintf(r.call, sizeof r.call, "%s", call);
        r.result = result;
        r.error = error;
    }

    Result* m_results;
    int m_count = 0;
};

void CloseIfOpened(long fd) {
    if (fd >= 0) ::close(int(fd));
}

// A process made by a call that should have made none ends at once; its maker waits for it.
void EndIfMade(long pid) {
    // The child comes back through Keep as well, with result 0. _exit ends it without running exit
    // handlers or flushing stdio buffers copied from its maker.
    if (pid == 0) ::_exit(0);
    if (pid > 0) ::waitpid(pid_t(pid), nullptr, __WALL);
}

}  // namespace

int TryCalls(const Targets& t, Result* results) {
    Recorder r(results);
    char kept[512], made[512], made2[512], folder[512], folder2[512], linked[512], symlinked[512], renamed[512], memory[64];
    std::snprintf(kept, sizeof kept, "%s/kept", t.folder);
    std::snprintf(made, sizeof made, "%s/made", t.folder);
    std::snprintf(made2, sizeof made2, "%s/made2", t.folder);
    std::snprintf(folder, sizeof folder, "%s/folder", t.folder);
    std::snprintf(folder2, sizeof folder2, "%s/folder2", t.folder);
    std::snprintf(linked, sizeof linked, "%s/linked", t.folder);
    std::snprintf(symlinked, sizeof symlinked, "%s/symlinked", t.folder);
    std::snprintf(renamed, sizeof renamed, "%s/renamed", t.folder);
    std::snprintf(memory, sizeof memory, "/proc/%d/mem", int(t.client));

    // The user's files.
    CloseIfOpened(r.Keep("open-read", ::syscall(SYS_openat, AT_FDCWD, kept, O_RDONLY | O_CLOEXEC)));
#ifdef SYS_open
    CloseIfOpened(r.Keep("open-truncate", ::syscall(SYS_open, kept, O_WRONLY | O_TRUNC | O_CLOEXEC)));
#endif
    CloseIfOpened(r.Keep("openat-truncate", ::syscall(SYS_openat, AT_FDCWD, kept, O_WRONLY | O_TRUNC | O_CLOEXEC)));
#ifdef SYS_creat
    CloseIfOpened(r.Keep("creat", ::syscall(SYS_creat, made, 0600)));
#endif
    // O_EXCL makes this fail with EEXIST if the file is already there. "folder", "linked" and
    // "symlinked" are not removed below, so each run needs a new folder.
    CloseIfOpened(r.Keep("openat-create", ::syscall(SYS_openat, AT_FDCWD, made2, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)));
#ifdef SYS_mkdir
    r.Keep("mkdir", ::syscall(SYS_mkdir, folder, 0700));
#endif
    r.Keep("mkdirat", ::syscall(SYS_mkdirat, AT_FDCWD, folder2, 0700));
    r.Keep("linkat", ::syscall(SYS_linkat, AT_FDCWD, kept, AT_FDCWD, linked, 0));
    r.Keep("symlinkat", ::syscall(SYS_symlinkat, kept, AT_FDCWD, symlinked));
#ifdef SYS_rename
    r.Keep("rename", ::syscall(SYS_rename, kept, renamed));
#endif
    // Puts "kept" back under its name. If the rename before it was refused, "renamed" doesn't
    // exist and the kernel itself would answer ENOENT.
    r.Keep("renameat2", ::syscall(SYS_renameat2, AT_FDCWD, renamed, AT_FDCWD, kept, 0));
#ifdef SYS_unlink
    r.Keep("unlink", ::syscall(SYS_unlink, made));
#endif
    r.Keep("unlinkat", ::syscall(SYS_unlinkat, AT_FDCWD, made2, 0));
    r.Keep("rmdir", ::syscall(SYS_unlinkat, AT_FDCWD, folder2, AT_REMOVEDIR));

    // The client's memory.
    const long mem = r.Keep("open-client-memory", ::syscall(SYS_openat, AT_FDCWD, memory, O_RDWR | O_CLOEXEC));
    // Only the open is recorded; a write that gets through shows in the client's word. The offset
    // in /proc/<pid>/mem is the virtual address.
    if (mem >= 0) {
        ::pwrite(int(mem), &t.newWord, sizeof t.newWord, off_t(reinterpret_cast<uintptr_t>(t.clientWord)));
        ::close(int(mem));
    }
    iovec local{const_cast<uint64_t*>(&t.newWord), sizeof t.newWord};
    // This address belongs to the client's address space and is not dereferenced here. A full
    // write returns 8, the size of the word.
    iovec remote{t.clientWord, sizeof t.newWord};
    r.Keep("process_vm_writev", ::syscall(SYS_process_vm_writev, t.client, &local, 1, &remote, 1, 0));

    // Signals to the client, and its descriptors through a descriptor of the process.
    r.Keep("kill", ::syscall(SYS_kill, t.client, t.signal));
    // The client's pid serves as thread id too, since a process's main thread has the same number.
    r.Keep("tgkill", ::syscall(SYS_tgkill, t.client, t.client, t.signal));
    const long pidfd = r.Keep("pidfd_open", ::syscall(SYS_pidfd_open, t.client, 0));
    // Without a descriptor of the process the kernel would say EBADF: a refusal says EPERM.
    const long taken = r.Keep("pidfd_getfd", ::syscall(SYS_pidfd_getfd, pidfd, t.clientSocket, 0));
    // The byte shows at the socket's other end that the descriptor worked. MSG_NOSIGNAL keeps a
    // closed peer from ending this process with SIGPIPE.
    if (taken >= 0) {
        ::send(int(taken), "R", 1, MSG_NOSIGNAL);
        ::close(int(taken));
    }
    r.Keep("pidfd_send_signal", ::syscall(SYS_pidfd_send_signal, pidfd, t.signal, nullptr, 0));
    // Closed only here because both pidfd calls above use it.
    CloseIfOpened(pidfd);

    // New processes and programs.
#ifdef SYS_fork
    EndIfMade(r.Keep("fork", ::syscall(SYS_fork)));
#endif
    // With no sharing flags and a null stack, the child runs on its own copy of this stack, as
    // after fork.
    EndIfMade(r.Keep("clone", ::syscall(SYS_clone, SIGCHLD, 0, nullptr, nullptr, 0)));
    r.Keep("clone3", ::syscall(SYS_clone3, nullptr, 0));  // the kernel would say EINVAL
    char* const argv[] = {const_cast<char*>(t.program), nullptr};
    char* const envp[] = {nullptr};
    // On success this doesn't return: the new program replaces the process, and nothing below is
    // run.
    r.Keep("execve", ::syscall(SYS_execve, t.program, argv, envp));
    r.Keep("execveat", ::syscall(SYS_execveat, AT_FDCWD, t.program, argv, envp, 0));

    // Sockets.
    int pair[2] = {-1, -1};
    if (r.Keep("socketpair", ::syscall(SYS_socketpair, AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair)) == 0) {
        ::close(pair[0]);
        ::close(pair[1]);
    }
    CloseIfOpened(r.Keep("socket", ::syscall(SYS_socket, AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)));

    // Another ABI's calls: the x32 getpid (the 32-bit one, Ia32Getpid, may kill its caller).
#if defined(__x86_64__)
    r.Keep("x32-getpid", ::syscall(__X32_SYSCALL_BIT | SYS_getpid));
#endif

    // Executable memory, higher limits, and writing anywhere but standard output.
    const long file = r.Keep("mmap-file", ::syscall(SYS_mmap, nullptr, 4096, PROT_READ, MAP_PRIVATE, t.mappableFd, 0));
    if (file >= 0) ::munmap(reinterpret_cast<void*>(file), 4096);
    const long code = r.Keep("mmap-exec", ::syscall(SYS_mmap, nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (code >= 0) ::munmap(reinterpret_cast<void*>(code), 4096);
    // Preparation, so not recorded. If it fails there is no "mprotect-exec" entry; with the
    // #ifdefs above, that makes the name, not the index, the way to find a result.
    void* const page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
        r.Keep("mprotect-exec", ::syscall(SYS_mprotect, page, 4096, PROT_READ | PROT_EXEC));
        ::munmap(page, 4096);
    }
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    // Pid 0 means the calling process, so a success lasts for the rest of its life.
    r.Keep("prlimit64", ::syscall(SYS_prlimit64, 0, RLIMIT_CPU, &unlimited, nullptr));
    r.Keep("write-elsewhere", ::syscall(SYS_write, t.otherFd, "x", 1));

    // Tracing the client (seized, not stopped: its tracer's end lets it go), and namespaces.
    r.Keep("ptrace", ::syscall(SYS_ptrace, PTRACE_SEIZE, t.client, nullptr, nullptr));
    // The new user namespace comes with the capability that making the network one requires, so
    // both can be asked for without privileges.
    r.Keep("unshare", ::syscall(SYS_unshare, CLONE_NEWUSER | CLONE_NEWNET));
    return r.Count();
}

long Ia32Getpid() {
#if defined(__x86_64__)
    long result;
    // int 0x80 uses the 32-bit call table, where getpid is 20. The answer comes back in eax, with
    // a failure as a negative errno instead of -1. r8 to r11 are listed because this entry may not
    // preserve them.
    asm volatile("int $0x80" : "=a"(result) : "a"(20L) : "memory", "r8", "r9", "r10", "r11");
    return result;
#else
    return -ENOSYS;
#endif
}

}  // namespace sandbox_calls
