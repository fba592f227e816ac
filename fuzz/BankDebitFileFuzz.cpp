// The bank's returned direct-debit file on any bytes (the first byte picks the list's column
// count): records come only from lines that begin "->|", every row has the list's cells, each
// inside the rows' bytes and holding no bar outside a GBK character, no more rows than such
// lines; and a record line written from a row's cells reads back as that row.
#include "BankDebitFile.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The cells of row `i` of the block; checks they lie inside its bytes.
std::vector<QByteArray> CellsOf(const ListRowBlock& block, size_t i) {
    std::vector<QByteArray> cells;
    const qsizetype size = block.bytes.size();
    qsizetype pos = qsizetype(block.starts[i]);
    for (int c = 0; c < block.cellsPerRow; ++c) {
        FUZZ_CHECK(pos + 4 <= size);
        uint32_t n = 0;
        std::memcpy(&n, block.bytes.constData() + pos, 4);  // little-endian hosts only, as the wire
        FUZZ_CHECK(qsizetype(n) <= size - pos - 4);
        cells.emplace_back(block.bytes.constData() + pos + 4, qsizetype(n));
        pos += 4 + qsizetype(n);
    }
    if (i + 1 < block.starts.size()) FUZZ_CHECK(pos == qsizetype(block.starts[i + 1]));
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 22)) return 0;
    const int columns = data[0] % 40;
    // A copy of exactly the file's size, so that ASan sees any read past its end.
    std::vector<char> bytes(data + 1, data + size);
    const std::string_view file(bytes.data(), bytes.size());

    size_t recordLines = 0;
    for (size_t pos = 0; pos < file.size();) {
        const size_t lf = file.find('\n', pos);
        const size_t end = lf == std::string_view::npos ? file.size() : lf;
        if (file.substr(pos, end - pos).substr(0, 3) == BankDebitFile::kRecordStart) ++recordLines;
        pos = end + 1;
    }

    const ListRowBlock block = BankDebitFile::ReadRows(file, columns);
    FUZZ_CHECK(block.cellsPerRow == (columns > 1 ? columns : 1));
    FUZZ_CHECK(int(block.columnCells.size()) == block.cellsPerRow);
    FUZZ_CHECK(block.starts.size() == block.itemData.size());
    FUZZ_CHECK(block.starts.size() <= recordLines);
    if (!block.starts.empty()) FUZZ_CHECK(block.starts[0] == 0);

    for (size_t i = 0; i < block.starts.size(); ++i) {
        const std::vector<QByteArray> cells = CellsOf(block, i);
        FUZZ_CHECK(cells[0].isEmpty());
        QList<QByteArray> fields;
        for (size_t c = 1; c < cells.size(); ++c) {
            FUZZ_CHECK(!cells[c].contains('\n'));
            FUZZ_CHECK(BankDebitFile::EscapeBars(cells[c]) == cells[c]);  // no bar of its own
            fields << cells[c];
        }
        // Written back and read again: the same id and cells.
        const int id = int(intptr_t(block.itemData[i]));
        const QByteArray line = BankDebitFile::RecordLine(id, fields, -1);
        const ListRowBlock again = BankDebitFile::ReadRows(std::string_view(line.constData(), size_t(line.size())), columns);
        FUZZ_CHECK(again.starts.size() == 1);
        FUZZ_CHECK(int(intptr_t(again.itemData[0])) == id);
        FUZZ_CHECK(CellsOf(again, 0) == cells);
    }
    return 0;
}
