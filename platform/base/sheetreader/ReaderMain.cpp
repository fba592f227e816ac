// tarnwick-sheet-reader PATH SHEET: reads one sheet of the workbook at PATH with FreeXL and
// writes its frames to standard output (see SheetReading.h). SHEET is the wanted sheet's GBK
// name, ASCII letters lowered, in hexadecimal. The client starts it for every read and checks
// everything it sends; a crash here ends in the client's error text.
#include "SheetReading.h"
#include "WritablePages.h"

#include <algorithm>
#include <string>

#include <sys/stat.h>

namespace {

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
    // FreeXL keeps every cell: about twice the file's size, taken at once instead of page by
    // page.
    struct stat file {};
    const size_t size = ::stat(argv[1], &file) == 0 && file.st_size > 0 ? size_t(file.st_size) : 0;
    WritablePages::ReserveFreshHeap(std::clamp<size_t>(size * 2 + (2 << 20), 4 << 20, 256 << 20));
    SheetReading::ReadToPipe(1, argv[1], wanted);
}
