// tarnwick-sheet-reader PATH SHEET: reads one sheet of the workbook at PATH (WorkbookStreams)
// and writes its frames to standard output (see SheetReading.h). SHEET is the wanted sheet's
// GBK name, ASCII letters lowered, in hexadecimal. The client starts it for every read and
// checks everything it sends; a crash here ends in the client's error text.
#include "ReaderLimits.h"
#include "SheetReading.h"
#include "WorkbookStreams.h"
#include "WritablePages.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Files larger than this are no workbook (Excel's own end near 200 MB).
constexpr size_t kFileMax = size_t(512) << 20;

// The regular file at `path`, opened for reading, and its size; -1 when it is none (a pipe or
// a device is not read: its open or read may wait) or larger than kFileMax.
int OpenWorkbook(const char* path, size_t* size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || size_t(file.st_size) > kFileMax) {
        ::close(fd);
        return -1;
    }
    *size = size_t(file.st_size);
    return fd;
}

// Everything in `frames` to standard output; the process ends when the client stopped
// listening.
void WriteOut(const std::string& frames) {
    const char* p = frames.data();
    size_t left = frames.size();
    while (left > 0) {
        const ssize_t n = ::write(1, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        p += n;
        left -= size_t(n);
    }
}

// Every descriptor but standard input, output and error: the reader keeps nothing its caller
// gave it.
void CloseInherited() {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
#endif
    // A kernel without close_range: those the process lists, else every number it may have.
    if (DIR* const dir = ::opendir("/proc/self/fd")) {
        std::vector<int> open;
        while (const dirent* entry = ::readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (fd > 2 && fd != ::dirfd(dir)) open.push_back(fd);
        }
        ::closedir(dir);
        for (int fd : open) ::close(fd);
        return;
    }
    rlimit files{};
    const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? std::min<rlim_t>(files.rlim_max, 1 << 20) : 1 << 16;
    for (rlim_t fd = 3; fd < most; ++fd) ::close(int(fd));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    CloseInherited();
    if (argc != 3) return 2;
    std::string wanted;
    for (const char* h = argv[2]; h[0]; h += 2) {
        const int high = HexDigit(h[0]);
        const int low = h[1] ? HexDigit(h[1]) : -1;
        if (high < 0 || low < 0) return 2;
        wanted.push_back(char(high << 4 | low));
    }
    size_t size = 0;
    const int fd = OpenWorkbook(argv[1], &size);
    // Bounded before anything of the file is read: a reader that cannot bound itself reads nothing.
    if (!SheetReading::LimitReader(size)) return 2;
    // The file is read where the page cache holds it, not copied (a file cut short meanwhile
    // ends the reader by a signal, which the client takes for an unreadable workbook).
    const char* data = nullptr;
    if (fd >= 0 && size > 0) {
        void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped != MAP_FAILED) data = static_cast<const char*>(mapped);
    }
    if (fd >= 0) ::close(fd);
    // The converters' modules are files too: loaded now, since the sandbox opens none.
    SheetReading::OpenConverters();
    // The cells and their texts: about twice the file's size, taken at once instead of page by page.
    WritablePages::ReserveFreshHeap(std::clamp<size_t>(size * 2 + (4 << 20), 4 << 20, 256 << 20));
    // Before a byte of the file is read: from here on, whatever the file makes of the reading,
    // the process has its memory, its output and its end, nothing else (whatever loading the
    // converters left open closed too).
#ifdef SYS_close_range
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
#endif
    if (!SheetReading::EnterSandbox()) return 2;
    try {
        SheetReading::ReadWorkbookSheet(data, data ? size : 0, wanted, WriteOut);
    } catch (const std::bad_alloc&) {
        _exit(3);  // past its address space: the client takes the workbook for unreadable
    }
    _exit(0);
}
