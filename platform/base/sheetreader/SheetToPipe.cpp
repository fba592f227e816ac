// The FreeXL half of the sheet reader: only the reader program links it (the client shares
// the rest of SheetReading and starts without FreeXL).
#include "SheetReading.h"
#include "WorkbookStreams.h"

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace SheetReading {

namespace {

void PutLength(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = char((value >> (8 * i)) & 0xFF);
}

// The stored results of the sheet's formula cells, which FreeXL leaves empty: read from the
// workbook's bytes when the first empty cell is met (most sheets' cells are all values).
class Formulas {
public:
    Formulas(const char* file, size_t size, unsigned sheet) : m_file(file), m_size(size), m_sheet(sheet) {}
    const FormulaCell* Find(unsigned row, unsigned short column) {
        if (!m_read) {
            m_read = true;
            if (m_file) m_cells = FormulaResults(m_file, m_size, m_sheet);
        }
        return m_cells.empty() ? nullptr : FindFormulaCell(m_cells, row, column);
    }

private:
    const char* m_file;
    size_t m_size;
    unsigned m_sheet;
    bool m_read = false;
    std::vector<FormulaCell> m_cells;
};

// One cell's text as the driver gave it, appended to `out`.
void AppendCellText(const void* handle, unsigned row, unsigned short column, GbkEncoder& gbk, Formulas& formulas, std::string* out);

// A text FreeXL or a formula gave (UTF-8), appended as GBK.
void AppendText(const char* text, size_t size, GbkEncoder& gbk, std::string* out) {
    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    // ASCII is the same in GBK.
    if (ascii) {
        out->append(text, size);
    } else {
        gbk.Append(text, size, out);
    }
}

// Frames out to the pipe, gathered into large writes.
class FrameWriter {
public:
    explicit FrameWriter(int fd) : m_fd(fd) { m_buffer.reserve(kFlushAt + 64 * 1024); }

    // Starts a frame; its texts follow through Text, Finish closes it.
    void Begin(char kind) {
        m_frameAt = m_buffer.size();
        m_buffer.push_back(kind);
        m_buffer.append(4, '\0');
    }
    void Text(const char* data, size_t size) {
        char length[4];
        PutLength(length, uint32_t(size));
        m_buffer.append(length, 4).append(data, size);
    }
    // A cell's text, written where it goes.
    void Cell(const void* handle, unsigned row, unsigned short column, GbkEncoder& gbk, Formulas& formulas) {
        const size_t at = m_buffer.size();
        m_buffer.append(4, '\0');
        AppendCellText(handle, row, column, gbk, formulas, &m_buffer);
        PutLength(m_buffer.data() + at, uint32_t(m_buffer.size() - at - 4));
    }
    void Finish() {
        PutLength(m_buffer.data() + m_frameAt + 1, uint32_t(m_buffer.size() - m_frameAt - 5));
        if (m_buffer.size() >= kFlushAt) Flush();
    }
    // The end frame, everything written, the process gone.
    [[noreturn]] void EndAndExit(char how) {
        Begin(kEnd);
        m_buffer.push_back(how);
        Finish();
        Flush();
        _exit(0);
    }

private:
    // Small enough that the client takes the first records while later ones are read.
    static constexpr size_t kFlushAt = 64 * 1024;

    void Flush() {
        const char* p = m_buffer.data();
        size_t left = m_buffer.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);  // the client stopped listening
            p += n;
            left -= size_t(n);
        }
        m_buffer.clear();
    }

    int m_fd;
    std::string m_buffer;
    size_t m_frameAt = 0;
};

void AppendCellText(const void* handle, unsigned row, unsigned short column, GbkEncoder& gbk, Formulas& formulas, std::string* out) {
    FreeXL_CellValue value;
    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) return;
    if (value.type == FREEXL_CELL_NULL) {
        // A formula's cell, or an empty one.
        if (const FormulaCell* formula = formulas.Find(row, column)) AppendText(formula->value.data(), formula->value.size(), gbk, out);
        return;
    }
    char number[400];
    switch (value.type) {
    case FREEXL_CELL_INT:
        out->append(number, size_t(WriteNumber(value.value.int_value, number)));
        return;
    case FREEXL_CELL_DOUBLE:
        out->append(number, size_t(WriteNumber(value.value.double_value, number)));
        return;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const char* text = value.value.text_value;
        if (text) AppendText(text, std::strlen(text), gbk, out);
        return;
    }
    default:
        return;
    }
}

}  // namespace

void ReadToPipe(int fd, const char* path, const std::string& wanted, const char* file, size_t size) {
    FrameWriter out(fd);
    const void* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK) out.EndAndExit(kEndUnopened);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN) {
        out.EndAndExit(kEndUnopened);
    }
    GbkEncoder gbk;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) out.EndAndExit(kEndUnopened);
    int found = -1;
    std::string name;
    for (unsigned int i = 0; i < count && found < 0; ++i) {
        const char* utf8 = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &utf8) != FREEXL_OK || !utf8) continue;
        name.clear();
        gbk.Append(utf8, std::strlen(utf8), &name);
        AsciiLower(name.data(), name.size());
        if (name == wanted) found = int(i);
    }
    if (found < 0) out.EndAndExit(kEndNoSheet);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        out.EndAndExit(kEndUnopened);
    }
    Formulas formulas(file, size, unsigned(found));
    // Until the header every cell of a row is read (a row with a value is the header); after
    // it only the fields' cells.
    std::vector<unsigned short> fieldColumns;
    std::vector<std::string> cells(columns);
    unsigned int r = 0;
    for (; r < rows && fieldColumns.empty(); ++r) {
        bool any = false;
        for (unsigned short c = 0; c < columns; ++c) {
            cells[c].clear();
            AppendCellText(handle, r, c, gbk, formulas, &cells[c]);
            any = any || !cells[c].empty();
        }
        if (!any) continue;
        out.Begin(kFields);
        for (unsigned short c = 0; c < columns; ++c) {
            if (cells[c].empty()) continue;
            fieldColumns.push_back(c);
            out.Text(cells[c].data(), cells[c].size());
        }
        out.Finish();
    }
    for (; r < rows; ++r) {
        out.Begin(kRecord);
        for (unsigned short c : fieldColumns) out.Cell(handle, r, c, gbk, formulas);
        out.Finish();
    }
    // Closing the workbook is left to the end of the process.
    out.EndAndExit(kEndRead);
}

}  // namespace SheetReading
