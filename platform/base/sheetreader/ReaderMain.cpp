// tarnwick-sheet-reader PATH SHEET: reads one sheet of the workbook at PATH with FreeXL and
// writes its frames to standard output (see SheetReading.h). SHEET is the wanted sheet's GBK
// name, ASCII letters lowered, in hexadecimal. The client starts it for every read and checks
// everything it sends; a crash here ends in the client's error text.
#include "SheetReading.h"
#include "WritablePages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A workbook file held in memory, read through a stdio stream as a file reads: any offset may
// be sought, reading past the end gives nothing.
struct MemoryFile {
    char* data;
    size_t size;
    size_t at;
    char buffer[512];
};

ssize_t MemoryRead(void* cookie, char* buffer, size_t size) {
    auto* file = static_cast<MemoryFile*>(cookie);
    if (file->at >= file->size) return 0;
    const size_t n = std::min(size, file->size - file->at);
    std::memcpy(buffer, file->data + file->at, n);
    file->at += n;
    return ssize_t(n);
}

int MemorySeek(void* cookie, off64_t* offset, int whence) {
    auto* file = static_cast<MemoryFile*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off64_t(file->at) : off64_t(file->size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    if (*offset < -base) {
        errno = EINVAL;
        return -1;
    }
    file->at = size_t(base + *offset);
    *offset = off64_t(file->at);
    return 0;
}

int MemoryClose(void* cookie) {
    auto* file = static_cast<MemoryFile*>(cookie);
    std::free(file->data);
    delete file;
    return 0;
}

// Files larger than this are read from the disk as they are.
constexpr size_t kMemoryFileMax = size_t(512) << 20;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// FreeXL reads a workbook through stdio with a seek before nearly every 512-byte sector, each a
// system call; it opens only a path. The reader's own fopen (found before the C library's)
// hands it the whole file read at once, in memory. Anything but reading goes to the C library.
extern "C" FILE* fopen(const char* path, const char* mode) {
    using Fopen = FILE* (*)(const char*, const char*);
    if (!mode || mode[0] != 'r' || std::strchr(mode, '+')) {
        static const auto real = reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, "fopen"));
        if (!real) {
            errno = ENOSYS;
            return nullptr;
        }
        return real(path, mode);
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || size_t(file.st_size) > kMemoryFileMax) {
        // A pipe or a device is read as the C library reads it.
        FILE* stream = ::fdopen(fd, "r");
        if (!stream) ::close(fd);
        return stream;
    }
    auto* memory = new MemoryFile{static_cast<char*>(std::malloc(size_t(file.st_size) + 1)), 0, 0, {}};
    while (memory->data && memory->size < size_t(file.st_size)) {
        const ssize_t n = ::read(fd, memory->data + memory->size, size_t(file.st_size) - memory->size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        memory->size += size_t(n);
    }
    ::close(fd);
    FILE* stream = memory->data ? fopencookie(memory, "r", {MemoryRead, nullptr, MemorySeek, MemoryClose}) : nullptr;
    if (!stream) {
        std::free(memory->data);
        delete memory;
        return nullptr;
    }
    // A buffer of one sector: FreeXL seeks before nearly every sector, which empties the
    // buffer, so a larger one would copy its whole size for each 512 bytes taken.
    std::setvbuf(stream, memory->buffer, _IOFBF, sizeof memory->buffer);
    return stream;
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::string wanted;
    for (const char* h = argv[2]; h[0]; h += 2) {
        const int high = HexDigit(h[0]);
        const int low = h[1] ? HexDigit(h[1]) : -1;
        if (high < 0 || low < 0) return 2;
        wanted.push_back(char(high << 4 | low));
    }
    // The file in memory, and FreeXL keeps every cell: about three times the file's size,
    // taken at once instead of page by page.
    struct stat file {};
    const size_t size = ::stat(argv[1], &file) == 0 && file.st_size > 0 ? size_t(file.st_size) : 0;
    WritablePages::ReserveFreshHeap(std::clamp<size_t>(size * 3 + (2 << 20), 4 << 20, 256 << 20));
    SheetReading::ReadToPipe(1, argv[1], wanted);
}
