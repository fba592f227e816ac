#pragma once
// What code run in the sheet reader (a reader taken over through a fault in its parsing) would
// try against the client that started it and the user's files: each call made once, its result
// kept. The sandbox tests make them in a process of their own before and after the sandbox is
// set, and in the real reader, where a preloaded object makes them at its first write. No Qt
// and nothing the sandbox refuses beyond the calls themselves.
#include <cstdint>

#include <sys/types.h>

namespace sandbox_calls {

struct Targets {
    const char* folder = nullptr;  // holds the file "kept"; the calls would make others beside it
    pid_t client = -1;             // the process whose memory, signals and descriptors are tried
    int clientSocket = -1;         // a socket of the client's, taken with pidfd_getfd and written on
    uint64_t* clientWord = nullptr;  // a word of the client's memory, written with `newWord`
    uint64_t newWord = 0;
    int signal = 0;                // sent to the client
    int otherFd = -1;              // a writable descriptor other than standard output
    int mappableFd = -1;           // a descriptor mapped with mmap (a file's, where it can be)
    const char* program = nullptr;  // run with execve
};

struct Result {
    char call[24];
    long result;  // -1 where the call failed
    int error;    // its errno then
};

constexpr int kMaxResults = 48;

// Makes each call once, in the order of the table in SandboxCalls.cpp (the namespaces last,
// since a process that got new ones is no longer where it was); how many results there are.
int TryCalls(const Targets& targets, Result* results);

// The 32-bit getpid (int 0x80), as the kernel answered it: a kernel without 32-bit calls kills
// the caller with SIGSEGV instead, so it is made in a process of its own. -ENOSYS where the
// architecture has no such call.
long Ia32Getpid();

}  // namespace sandbox_calls
