#include "ReaderLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

namespace {

constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | (uint32_t(EPERM) & SECCOMP_RET_DATA);

// The filter's program, call by call: each check ends in a verdict, so a call that is not the
// one checked goes on to the next check with its number still loaded.
class Filter {
public:
    std::vector<sock_filter> code;

    void Load(uint32_t offset) { code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
    void Verdict(uint32_t action) { code.push_back(BPF_STMT(BPF_RET | BPF_K, action)); }
    // The system call `nr`, whatever its arguments.
    void Allow(uint32_t nr) {
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1));
        Verdict(kAllow);
    }
    // `nr` where the low 32 bits of its argument `arg` (an int: the kernel reads no more) are
    // one of `values`.
    void AllowWhen(uint32_t nr, int arg, std::initializer_list<uint32_t> values) {
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, uint8_t(2 + 2 * values.size())));
        Load(ArgLow(arg));
        for (uint32_t value : values) {
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1));
            Verdict(kAllow);
        }
        Verdict(kRefuse);
    }
    // `nr` where its argument `arg` has none of `bits`, and, where `wanted` is not 0, its
    // argument `wantedArg` all of `wanted`.
    void AllowWithout(uint32_t nr, int arg, uint32_t bits, int wantedArg = 0, uint32_t wanted = 0) {
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, uint8_t(wanted ? 7 : 4)));
        Load(ArgLow(arg));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1));
        Verdict(kRefuse);
        if (wanted) {
            Load(ArgLow(wantedArg));
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, wanted, 1, 0));
            Verdict(kRefuse);
        }
        Verdict(kAllow);
    }

private:
    static uint32_t ArgLow(int arg) {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the low half of an argument comes first");
        return uint32_t(offsetof(seccomp_data, args) + sizeof(uint64_t) * size_t(arg));
    }
};

// Empties every capability set. Without a capability to begin with (an ordinary user) there is
// nothing to drop: no new privileges then keep it so, and the bounding set cannot be changed.
bool DropCapabilities() {
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, sets) != 0) return false;
    bool any = false;
    for (const auto& set : sets) any = any || set.effective || set.permitted || set.inheritable;
    if (!any) return true;
    // The bounding set first (dropping needs CAP_SETPCAP, which goes last): what a program the
    // process started could ever gain. The kernel says where its capabilities end.
    for (unsigned long cap = 0; ::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap) {
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
    }
    header = {_LINUX_CAPABILITY_VERSION_3, 0};
    std::memset(sets, 0, sizeof sets);
    return ::syscall(SYS_capset, &header, sets) == 0;
}

}  // namespace

std::vector<sock_filter> SandboxFilter() {
#if defined(__x86_64__)
    constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    return {};
#endif
    Filter filter;
    filter.code.reserve(64);
    // Calls of another ABI (32-bit calls of this 64-bit process, x32 ones) are refused whole.
    filter.Load(offsetof(seccomp_data, arch));
    filter.code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
    filter.Verdict(kRefuse);
    filter.Load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    filter.code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1));
    filter.Verdict(kRefuse);
#endif
    // Memory: the heap, maps of its own and advice on them; nothing made executable, and no
    // file mapped (the workbook already is).
    for (uint32_t nr : {__NR_brk, __NR_munmap, __NR_mremap, __NR_madvise}) filter.Allow(nr);
    filter.AllowWithout(__NR_mmap, 2, PROT_EXEC, 3, MAP_ANONYMOUS);
    filter.AllowWithout(__NR_mprotect, 2, PROT_EXEC);
    // The frames go to standard output; the sanitizers' reports (in their builds) to standard
    // error.
#ifdef TARNWICK_ADDRESS_SANITIZER
    filter.AllowWhen(__NR_write, 0, {STDOUT_FILENO, STDERR_FILENO});
#else
    filter.AllowWhen(__NR_write, 0, {STDOUT_FILENO});
#endif
    // The C library's and the C++ runtime's locks (a first pthread_once wakes waiters even when
    // there are none, and a failed wake aborts), and abort(), which signals the process itself.
    for (uint32_t nr : {__NR_futex, __NR_rt_sigprocmask, __NR_rt_sigreturn, __NR_getpid, __NR_gettid, __NR_restart_syscall}) {
        filter.Allow(nr);
    }
    filter.AllowWhen(__NR_tgkill, 0, {uint32_t(::getpid())});
#ifdef TARNWICK_ADDRESS_SANITIZER
    // The address sanitizer takes down its signal stack as the process ends.
    filter.Allow(__NR_sigaltstack);
#endif
    for (uint32_t nr : {__NR_exit, __NR_exit_group}) filter.Allow(nr);
    filter.Verdict(kRefuse);
    return filter.code;
}

bool EnterSandbox() {
    std::vector<sock_filter> code = SandboxFilter();
    if (code.empty() || code.size() > BPF_MAXINSNS) return false;
    if (!DropCapabilities()) return false;
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    // Without privileges a filter needs no_new_privs: nothing the process could start gains any.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    // For every thread of the process, where a library started one.
    return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

}  // namespace SheetReading
