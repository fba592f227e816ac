#include "ReaderLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

namespace SheetReading {

namespace {

// The program, its libraries, the conversion modules, its stack and the heap it reserves at once.
constexpr uint64_t kBaseAddressSpace = uint64_t(256) << 20;
// The file in memory, its cells (16 bytes for as little as 6 bytes of a record) and their
// texts (a number's text may be far longer than its record), each grown by doubling.
constexpr uint64_t kAddressSpacePerByte = 32;
// The most the reader's bounds ever need (a file of 512 MB, 512 MB of texts, a full sheet's cells).
constexpr uint64_t kMostAddressSpace = uint64_t(3) << 30;
// A large workbook reads in seconds; a reading that spins on a hostile file ends here.
constexpr uint64_t kCpuSeconds = 60;
// Standard input, output and error, the workbook, and the conversion modules while they load.
constexpr uint64_t kOpenFiles = 16;

bool Set(int resource, uint64_t value) {
    const rlimit limit{rlim_t(value), rlim_t(value)};
    return ::setrlimit(resource, &limit) == 0;
}

}  // namespace

ReaderLimits LimitsFor(size_t fileSize) {
    ReaderLimits limits{};
#ifndef TARNWICK_ADDRESS_SANITIZER
    limits.addressSpace = std::min<uint64_t>(kBaseAddressSpace + kAddressSpacePerByte * uint64_t(fileSize), kMostAddressSpace);
#endif
    limits.cpuSeconds = kCpuSeconds;
    limits.openFiles = kOpenFiles;
    return limits;
}

bool LimitReader(size_t fileSize) {
    const ReaderLimits limits = LimitsFor(fileSize);
    bool ok = true;
    // The address sanitizer reserves terabytes of shadow memory: its builds keep the address space.
    if (limits.addressSpace != 0) ok = Set(RLIMIT_AS, limits.addressSpace) && ok;
    ok = Set(RLIMIT_CPU, limits.cpuSeconds) && ok;
    ok = Set(RLIMIT_NOFILE, limits.openFiles) && ok;
    ok = Set(RLIMIT_FSIZE, 0) && ok;
    ok = Set(RLIMIT_CORE, 0) && ok;
    return ok;
}

bool DenyNetwork() {
#if defined(__x86_64__)
    constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
    constexpr uint32_t kArch = AUDIT_ARCH_I386;
#else
    return false;
#endif
#if defined(__NR_socketcall)
    // Where sockets are also made through socketcall(2), that call is denied too.
    constexpr uint32_t kSocketCall = __NR_socketcall;
#else
    constexpr uint32_t kSocketCall = __NR_socket;
#endif
    constexpr uint32_t kDenied = SECCOMP_RET_ERRNO | (uint32_t(EACCES) & SECCOMP_RET_DATA);
    sock_filter filter[] = {
        // Calls of another ABI (x32, or 32-bit calls of a 64-bit process) are denied whole.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (uint32_t(ENOSYS) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1),  // the x32 numbers
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (uint32_t(ENOSYS) & SECCOMP_RET_DATA)),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSocketCall, 2, 0),
        // io_uring can open sockets of its own.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, kDenied),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without privileges a filter needs no_new_privs: nothing the process starts gains any.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace SheetReading
