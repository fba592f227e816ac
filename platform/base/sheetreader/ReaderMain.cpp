// tarnwick-sheet-reader PATH SHEET: reads one sheet of the workbook at PATH with FreeXL (and
// the stored results of its formula cells, which FreeXL leaves empty) and writes its frames
// to standard output (see SheetReading.h). SHEET is the wanted sheet's GBK
// name, ASCII letters lowered, in hexadecimal. The client starts it for every read and checks
// everything it sends; a crash here ends in the client's error text.
#include "SheetReading.h"
#include "WorkbookStreams.h"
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

// The workbook file, read whole before FreeXL opens it; null when it is no regular file or
// larger than kMemoryFileMax (FreeXL then reads it from the disk as it is).
struct LoadedFile {
    const char* path = nullptr;
    char* data = nullptr;
    size_t size = 0;
};
LoadedFile g_loaded;

// A stdio stream's place in the loaded file: any offset may be sought, reading past the end
// gives nothing.
struct MemoryFile {
    size_t at;
    char buffer[512];
};

ssize_t MemoryRead(void* cookie, char* buffer, size_t size) {
    auto* file = static_cast<MemoryFile*>(cookie);
    if (file->at >= g_loaded.size) return 0;
    const size_t n = std::min(size, g_loaded.size - file->at);
    std::memcpy(buffer, g_loaded.data + file->at, n);
    file->at += n;
    return ssize_t(n);
}

int MemorySeek(void* cookie, off64_t* offset, int whence) {
    auto* file = static_cast<MemoryFile*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off64_t(file->at) : off64_t(g_loaded.size);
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
    delete static_cast<MemoryFile*>(cookie);
    return 0;
}

// Files larger than this are read from the disk as they are.
constexpr size_t kMemoryFileMax = size_t(512) << 20;

// Reads the regular file at `path` whole into g_loaded. A pipe or a device is left alone (its
// open may wait, as FreeXL's would).
void Load(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || size_t(file.st_size) > kMemoryFileMax) {
        ::close(fd);
        return;
    }
    char* data = static_cast<char*>(std::malloc(size_t(file.st_size) + 1));
    size_t size = 0;
    while (data && size < size_t(file.st_size)) {
        const ssize_t n = ::read(fd, data + size, size_t(file.st_size) - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += size_t(n);
    }
    ::close(fd);
    if (!data) return;
    g_loaded = {path, data, size};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// FreeXL reads a workbook through stdio with a seek before nearly every 512-byte sector, each a
// system call; it opens only a path. The reader's own fopen (found before the C library's)
// hands it the file loaded at the start, in memory. Anything else goes to the C library.
extern "C" FILE* fopen(const char* path, const char* mode) {
    using Fopen = FILE* (*)(const char*, const char*);
    const bool loaded = g_loaded.data && path && std::strcmp(path, g_loaded.path) == 0;
    if (!loaded || !mode || mode[0] != 'r' || std::strchr(mode, '+')) {
        static const auto real = reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, "fopen"));
        if (!real) {
            errno = ENOSYS;
            return nullptr;
        }
        return real(path, mode);
    }
    auto* memory = new MemoryFile{0, {}};
    FILE* stream = fopencookie(memory, "r", {MemoryRead, nullptr, MemorySeek, MemoryClose});
    if (!stream) {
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
    Load(argv[1]);
    // FreeXL reads the first workbook stream it meets: the Excel 97 one is made that one.
    if (g_loaded.data) SheetReading::PreferWorkbookStream(g_loaded.data, g_loaded.size);
    SheetReading::ReadToPipe(1, argv[1], wanted, g_loaded.data, g_loaded.size);
}
