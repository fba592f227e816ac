/*
 * Converts the kernel's resident page count to bytes.
 */
#include "ResidentMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

long ResidentMemory::TrimmedBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The first field, the total size, is only skipped.
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}
