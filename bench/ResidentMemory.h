#pragma once
// The memory figures of the benchmarks: the process's resident size, read after the freed heap
// is handed back to the system so that only what is still held counts.
class ResidentMemory {
public:
    static long TrimmedBytes();
};
