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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files larger than this are no workbook (Excel's own end near 200 MB).
constexpr size_t kFileMax = size_t(512) << 20;

// The regular file at `path`, read whole into `data`; false when it is none (a pipe or a
// device is not read: its open or read may wait), larger than kFileMax or unreadable.
bool Load(const char* path, std::string* data) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || size_t(file.st_size) > kFileMax) {
        ::close(fd);
        return false;
    }
    data->resize(size_t(file.st_size));
    size_t size = 0;
    while (size < data->size()) {
        const ssize_t n = ::read(fd, data->data() + size, data->size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += size_t(n);
    }
    ::close(fd);
    data->resize(size);
    return true;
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

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::string wanted;
    for (const char* h = argv[2]; h[0]; h += 2) {
        const int high = HexDigit(h[0]);
        const int low = h[1] ? HexDigit(h[1]) : -1;
        if (high < 0 || low < 0) return 2;
        wanted.push_back(char(high << 4 | low));
    }
    struct stat file {};
    const size_t size = ::stat(argv[1], &file) == 0 && file.st_size > 0 ? size_t(file.st_size) : 0;
    // Bounded before the file is opened: a reader that cannot bound itself reads nothing.
    if (!SheetReading::LimitReader(size)) return 2;
    SheetReading::DenyNetwork();  // where the kernel offers no filter, the limits alone hold
    // The file in memory, its cells and their texts: about three times the file's size, taken
    // at once instead of page by page.
    WritablePages::ReserveFreshHeap(std::clamp<size_t>(size * 3 + (4 << 20), 4 << 20, 256 << 20));
    try {
        std::string data;
        const bool loaded = Load(argv[1], &data);
        SheetReading::ReadWorkbookSheet(loaded ? data.data() : nullptr, data.size(), wanted, WriteOut);
    } catch (const std::bad_alloc&) {
        _exit(3);  // past its address space: the client takes the workbook for unreadable
    }
    _exit(0);
}
