/*
 * Keeps list rows as small records that point into shared byte blocks and presents them to Qt
 * views as a table. Reads go from a row to its block, through that block's column map to a cell,
 * and then walk the length prefixes. Edits write a fresh copy of the whole row into the one open
 * edit block, and the block's counts of live rows and garbage decide when storage is freed or
 * compacted. The views see just the first m_announced rows, so structural changes flush pending
 * appends before they signal their own change.
 */
#include "ListModel.h"

#include "GbkText.h"
#include "WritablePages.h"

#include <QMetaObject>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxBlocks = 65535;                 // rows name their block in 16 bits
constexpr int64_t kGarbageFloor = 1 << 20;        // edit copies reclaimed past this much

// Assembles a little-endian u32 byte by byte, so the cell may start at any address. The unsigned
// view matters: a signed char of 0x80 or more would smear ones over the higher bytes. Bytes 05 01
// 00 00 give 261.
uint32_t ReadLength(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Writes the form ReadLength and CellAt walk: "AB" becomes 02 00 00 00 41 42, and an empty text is
// four zero bytes, so an empty cell still takes its place in the row.
void AppendCell(QByteArray& out, std::string_view text) {
    const auto n = uint32_t(text.size());
    const char length[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    out.append(length, 4);
    if (n) out.append(text.data(), qsizetype(n));
}

// Unsigned byte order, a proper prefix first: the order of the C library's _mbscmp on GBK.
int CompareBytes(const char* a, uint32_t na, const char* b, uint32_t nb) {
    // memcmp already compares as unsigned bytes. Only when the common part is equal does length
    // decide: "AB" against "ABC" gives -1.
    const uint32_t n = std::min(na, nb);
    if (n) {
        if (const int c = std::memcmp(a, b, n)) return c;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// Only the two low bits of the format count. 1 is right, 2 is centred, and both 0 and 3 fall to
// left.
Qt::Alignment AlignmentOf(int format) {
    switch (format & 3) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

// --- cells ----------------------------------------------------------------------------------

std::string_view ListModel::CellAt(const Row& row, int column) const {
    // The list column is translated to a cell of this block first. A column outside the map, or
    // one mapped to -1, reads as empty, which is how old rows show a column added after them.
    const Block& b = m_blocks[row.block];
    if (column < 0 || column >= int(b.map.size())) return {};
    const int cell = b.map[size_t(column)];
    if (cell < 0 || cell >= b.cellsPerRow) return {};
    const char* p = b.bytes.constData() + row.start;
    // Cells have no offsets of their own, so reaching one means stepping over those before it.
    // With lengths 3, 0 and 5 and a row at offset 0, cell 2 has its prefix at 7 + 4 = 11 and its
    // text at 15. The cost grows with the cell number.
    for (int i = 0; i < cell; ++i) p += 4 + ReadLength(p);
    const uint32_t length = ReadLength(p);
    // A list's texts are C strings: a text ends at its first NUL byte.
    const void* nul = length ? std::memchr(p + 4, 0, length) : nullptr;
    return std::string_view(p + 4, nul ? size_t(static_cast<const char*>(nul) - (p + 4)) : length);
}

// Counts the row's stored bytes with all prefixes, including cells that no list column shows and
// anything after a NUL, because this is the space the row occupies rather than what it displays.
uint32_t ListModel::RowSize(const Row& row) const {
    const Block& b = m_blocks[row.block];
    const char* begin = b.bytes.constData() + row.start;
    const char* p = begin;
    for (int i = 0; i < b.cellsPerRow; ++i) p += 4 + ReadLength(p);
    return uint32_t(p - begin);
}

std::string_view ListModel::Text(int row, int column) const {
    if (row < 0 || row >= RowCount()) return {};
    return CellAt(m_rows[size_t(row)], column);
}

QString ListModel::DisplayText(int row, int column) const {
    const std::string_view t = Text(row, column);
    // Pure ASCII is the same in GBK and Latin-1, so such texts skip the GBK decoder. The first
    // byte of 0x80 or more sends the whole text through it.
    for (char c : t) {
        if (static_cast<unsigned char>(c) >= 0x80) return GbkText::ToUnicode(t.data(), int(t.size()));
    }
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}

// --- blocks ---------------------------------------------------------------------------------

int ListModel::NewBlockSlot() {
    // Slots are about to run out of 16-bit numbers, so all rows, adopted ones too, are merged into
    // a single block to free the rest. This rewrites each row's block and start and can replace
    // m_editBlock, so callers must not hold block references or slot numbers across this call.
    if (m_freeBlocks.empty() && int(m_blocks.size()) >= kMaxBlocks) CompactEditRows(true);
    if (!m_freeBlocks.empty()) {
        const int slot = m_freeBlocks.back();
        m_freeBlocks.pop_back();
        m_blocks[size_t(slot)] = Block{};
        m_blocks[size_t(slot)].used = true;
        return slot;
    }
    // Growing the vector can move every Block, so references are taken after this call, from the
    // returned slot.
    m_blocks.emplace_back();
    m_blocks.back().used = true;
    return int(m_blocks.size()) - 1;
}

int ListModel::OpenEditBlock() {
    // The block stays open until the columns change or a compaction replaces it.
    if (m_editBlock >= 0) return m_editBlock;
    const int slot = NewBlockSlot();
    Block& b = m_blocks[size_t(slot)];
    b.edit = true;
    // Rows written here have exactly one cell per list column, in order, so the map starts as the
    // identity. That holds only for the current column count, which is why each column change
    // closes the block.
    b.cellsPerRow = ColumnCount();
    b.map.resize(m_columns.size());
    for (size_t c = 0; c < b.map.size(); ++c) b.map[c] = int(c);
    m_editBlock = slot;
    return slot;
}

// Gives up the row's claim on its block. Call it while row.start and row.block still name the old
// copy, since the garbage count is measured from there. Adopted blocks count no garbage: their
// bytes stay until the last row using them goes.
void ListModel::Release(const Row& row) {
    Block& b = m_blocks[row.block];
    if (b.edit) b.garbage += RowSize(row);
    if (--b.live > 0) return;
    // The open block keeps its slot because m_editBlock still names it; putting it on the free
    // list would let a second owner take it.
    if (row.block == m_editBlock) {
        // Nothing lives in the open edit block any more: start it over.
        b.bytes.clear();
        b.garbage = 0;
        return;
    }
    b = Block{};
    // The number can be reused at once, as no live row refers to it any longer.
    m_freeBlocks.push_back(row.block);
}

void ListModel::RewriteRow(Row& row, int column, std::string_view text) {
    const int columns = ColumnCount();
    QByteArray copy;
    // The full copy is built before any block is touched: opening an edit block may compact, and
    // the steps below truncate or clear the bytes that CellAt reads from. Cells hidden by the map
    // are left out, and texts are cut at their first NUL.
    for (int c = 0; c < columns; ++c) AppendCell(copy, c == column ? text : CellAt(row, c));
    const int slot = OpenEditBlock();
    Block& e = m_blocks[size_t(slot)];
    // Compaction inside OpenEditBlock may have moved this row, but `row` refers to the entry in
    // m_rows, so its block and start are current here.
    if (row.block == slot && qsizetype(row.start) + RowSize(row) == e.bytes.size()) {
        // The last row written: rewrite it in place.
        e.bytes.truncate(qsizetype(row.start));
        e.bytes.append(copy);
        return;
    }
    // Release comes before the new start is taken. If this was the open block's only live row,
    // Release empties the block and the copy then starts at 0; an offset read earlier would point
    // past the data.
    Release(row);
    Block& target = m_blocks[size_t(slot)];
    row.start = uint32_t(target.bytes.size());
    row.block = uint16_t(slot);
    target.bytes.append(copy);
    ++target.live;
}

void ListModel::MaybeCompact() {
    int64_t garbage = 0;
    int64_t held = 0;
    for (const Block& b : m_blocks) {
        if (!b.used || !b.edit) continue;
        garbage += b.garbage;
        held += b.bytes.size();
    }
    // Both limits must be passed: more than 1 MiB of garbage, and more than half of what the edit
    // blocks hold. With 3 MiB held, 1.4 MiB of garbage waits and 1.6 MiB triggers. This keeps the
    // copying in proportion to the space regained.
    if (garbage > kGarbageFloor && garbage * 2 > held) CompactEditRows(false);
}

// Works in three passes: copy the surviving rows into one buffer, let go of their old blocks, then
// point the rows at the new block. With `everything` false only rows in edit blocks move; with
// true adopted blocks are folded in too, losing the cells no column shows.
void ListModel::CompactEditRows(bool everything) {
    const int columns = ColumnCount();
    QByteArray bytes;
    std::vector<size_t> moved;
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        if (!everything && !m_blocks[r.block].edit) continue;
        // New positions are only noted for now, because the rows must keep naming their old blocks
        // until the live counts below have been lowered.
        starts.push_back(uint32_t(bytes.size()));
        for (int c = 0; c < columns; ++c) AppendCell(bytes, CellAt(r, c));
        moved.push_back(i);
    }
    // Drop the old copies; blocks left without rows are freed.
    for (size_t k = 0; k < moved.size(); ++k) {
        Row& r = m_rows[moved[k]];
        Block& b = m_blocks[r.block];
        if (--b.live == 0) {
            b = Block{};
            m_freeBlocks.push_back(r.block);
        }
    }
    // An open block without live rows is not reached by the loop above. The `used` test keeps a
    // block the loop has just freed from entering the free list twice.
    if (m_editBlock >= 0 && m_blocks[size_t(m_editBlock)].live == 0 && m_blocks[size_t(m_editBlock)].used) {
        m_blocks[size_t(m_editBlock)] = Block{};
        m_freeBlocks.push_back(m_editBlock);
    }
    m_editBlock = -1;
    // A free slot exists now unless nothing moved; then there was nothing to compact.
    if (m_freeBlocks.empty()) return;
    const int slot = m_freeBlocks.back();
    m_freeBlocks.pop_back();
    Block& nb = m_blocks[size_t(slot)];
    nb = Block{};
    nb.used = true;
    nb.edit = true;
    nb.bytes = std::move(bytes);
    nb.cellsPerRow = columns;
    nb.map.resize(size_t(columns));
    for (int c = 0; c < columns; ++c) nb.map[size_t(c)] = c;
    nb.live = int(moved.size());
    for (size_t k = 0; k < moved.size(); ++k) {
        m_rows[moved[k]].block = uint16_t(slot);
        m_rows[moved[k]].start = starts[k];
    }
    // The compacted block matches the current columns one to one, so it serves as the open edit
    // block and later edits append to it.
    m_editBlock = slot;
}

// Includes length prefixes, hidden cells and superseded copies, so it can exceed the text visible
// in the list.
int64_t ListModel::TextBytes() const {
    int64_t n = 0;
    for (const Block& b : m_blocks) n += b.bytes.size();
    return n;
}

int ListModel::BlockCount() const {
    return int(std::count_if(m_blocks.begin(), m_blocks.end(), [](const Block& b) { return b.used; }));
}

// --- announcing -----------------------------------------------------------------------------

void ListModel::ScheduleFlush() {
    if (m_flushQueued) return;
    // One queued call serves any number of appends made before it runs.
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before Flush, so that rows appended by a handler of its signals can queue a
            // new call.
            m_flushQueued = false;
            Flush();
        },
        Qt::QueuedConnection);
}

void ListModel::Flush() {
    const int total = RowCount();
    if (m_announced >= total) return;
    beginInsertRows(QModelIndex(), m_announced, total - 1);
    // Qt expects rowCount to give the old value at beginInsertRows and the new one by
    // endInsertRows, so the count changes exactly between them.
    m_announced = total;
    endInsertRows();
}

// --- columns --------------------------------------------------------------------------------

int ListModel::InsertColumn(int index, const QByteArray& title, int format) {
    Flush();
    index = std::clamp(index, 0, ColumnCount());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.insert(m_columns.begin() + index, Column{title, format});
    for (Block& b : m_blocks) {
        // No text is rewritten. Inserting at 1 turns a map {0, 1, 2} into {0, -1, 1, 2}: the old
        // cells shift to the right and the new column is empty for existing rows.
        if (b.used) b.map.insert(b.map.begin() + std::min<ptrdiff_t>(index, ptrdiff_t(b.map.size())), -1);
    }
    m_editBlock = -1;  // its rows no longer match the columns one to one
    endInsertColumns();
    return index;
}

void ListModel::AppendColumns(const std::vector<Column>& columns) {
    if (columns.empty()) return;
    Flush();
    const int first = ColumnCount();
    beginInsertColumns(QModelIndex(), first, first + int(columns.size()) - 1);
    m_columns.insert(m_columns.end(), columns.begin(), columns.end());
    for (Block& b : m_blocks) {
        if (b.used) b.map.resize(m_columns.size(), -1);
    }
    m_editBlock = -1;
    endInsertColumns();
}

bool ListModel::DeleteColumn(int index) {
    if (index < 0 || index >= ColumnCount()) return false;
    Flush();
    beginRemoveColumns(QModelIndex(), index, index);
    m_columns.erase(m_columns.begin() + index);
    for (Block& b : m_blocks) {
        // Only the mapping goes. The cell's bytes remain in the row until it is rewritten,
        // compacted or freed.
        if (b.used && index < int(b.map.size())) b.map.erase(b.map.begin() + index);
    }
    m_editBlock = -1;
    endRemoveColumns();
    return true;
}

void ListModel::SetColumnTitle(int index, const QByteArray& title) {
    if (index < 0 || index >= ColumnCount()) return;
    m_columns[size_t(index)].title = title;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

// --- rows -----------------------------------------------------------------------------------

int ListModel::InsertRow(int index, const QByteArray& text, DWORD_PTR data, int image) {
    if (index < 0) return -1;
    const int count = RowCount();
    if (index > count) index = count;
    const int slot = OpenEditBlock();
    Block& e = m_blocks[size_t(slot)];
    Row row{data, uint32_t(e.bytes.size()), uint16_t(slot), int16_t(std::clamp(image, -32768, 32767))};
    // Every column gets a cell, empty except for the first, since readers step through cellsPerRow
    // cells without a check for a missing one.
    for (int c = 0; c < ColumnCount(); ++c) {
        AppendCell(e.bytes, c == 0 ? std::string_view(text.constData(), size_t(text.size())) : std::string_view());
    }
    ++e.live;
    // Appending renumbers nothing, so the data index can be extended and the announcement put off.
    // An insert further up shifts the rows after it, so the index is dropped and the views are
    // told at once.
    if (index == count) {
        m_rows.push_back(row);
        m_dataIndex.Append(data);
        ScheduleFlush();
        return index;
    }
    Flush();
    beginInsertRows(QModelIndex(), index, index);
    m_dataIndex.Drop();
    m_rows.insert(size_t(index), 1, row);
    // The Flush above made the announced count equal to the old row count, so one more keeps them
    // equal.
    ++m_announced;
    endInsertRows();
    return index;
}

bool ListModel::DeleteRow(int row) {
    if (row < 0 || row >= RowCount()) return false;
    Flush();
    beginRemoveRows(QModelIndex(), row, row);
    // The index and the block both need the row's old contents, so they are updated before the
    // erase.
    m_dataIndex.Remove(row, m_rows[size_t(row)].data);
    Release(m_rows[size_t(row)]);
    m_rows.erase(size_t(row), size_t(row) + 1);
    --m_announced;
    endRemoveRows();
    MaybeCompact();
    return true;
}

void ListModel::DeleteRows(const std::vector<std::pair<int, int>>& runs) {
    if (runs.empty()) return;
    Flush();
    const int n = RowCount();
    int last = -1;
    for (const auto& [top, bottom] : runs) {
        // All runs are checked before anything is removed; one that overlaps, is out of order or
        // is out of range leaves every row in place.
        if (top <= last || bottom < top || bottom >= n) return;
        last = bottom;
    }
    m_dataIndex.Drop();
    if (runs.size() == 1) {
        const auto [top, bottom] = runs.front();
        beginRemoveRows(QModelIndex(), top, bottom);
        for (int row = top; row <= bottom; ++row) Release(m_rows[size_t(row)]);
        m_rows.erase(size_t(top), size_t(bottom) + 1);
        m_announced = RowCount();
        endRemoveRows();
    } else {
        // Row by row each removal would cost the views a pass over their state.
        beginRemoveRows(QModelIndex(), 0, n - 1);
        // Kept rows slide down over the deleted ones in a single pass. With 8 rows and runs 2-3
        // and 6-6, rows 0, 1, 4, 5 and 7 land in 0 to 4. The write position never passes the read
        // position, so each deleted row is still intact when it is released.
        size_t kept = 0;
        size_t next = 0;
        for (const auto& [top, bottom] : runs) {
            for (size_t row = next; row < size_t(top); ++row) m_rows[kept++] = m_rows[row];
            for (int row = top; row <= bottom; ++row) Release(m_rows[size_t(row)]);
            next = size_t(bottom) + 1;
        }
        for (size_t row = next; row < size_t(n); ++row) m_rows[kept++] = m_rows[row];
        m_rows.resize(kept);
        // Zero makes rowCount agree with the announced removal of all rows; the Flush after it
        // then presents the kept ones as new.
        m_announced = 0;
        endRemoveRows();
        Flush();
    }
    MaybeCompact();
}

void ListModel::DeleteAllRows() {
    Flush();
    const int count = RowCount();
    if (count > 0) beginRemoveRows(QModelIndex(), 0, count - 1);
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_dataIndex.Drop();
    // Dropping all blocks at once replaces a Release per row. The free list and open slot number
    // refer to positions in m_blocks, so they must be reset with it. Columns are kept.
    m_blocks.clear();
    m_freeBlocks.clear();
    m_editBlock = -1;
    m_announced = 0;
    if (count > 0) endRemoveRows();
}

void ListModel::AppendBlock(ListRowBlock&& block) {
    // The shorter of the two arrays sets the row count, so each row has both a start and item
    // data.
    const size_t n = std::min(block.starts.size(), block.itemData.size());
    if (n == 0) return;
    Flush();
    // Taken before the rows are added: this may compact, which walks and rewrites the rows already
    // present.
    const int slot = NewBlockSlot();
    Block& b = m_blocks[size_t(slot)];
    b.bytes = std::move(block.bytes);
    b.cellsPerRow = std::max(0, block.cellsPerRow);
    b.map.assign(m_columns.size(), -1);
    for (size_t c = 0; c < b.map.size() && c < block.columnCells.size(); ++c) {
        const int cell = block.columnCells[c];
        // A cell number outside the row becomes -1 here, so a bad mapping shows as an empty
        // column.
        b.map[c] = cell >= 0 && cell < b.cellsPerRow ? cell : -1;
    }
    b.live = int(n);
    // Blocks coming one after another grow the rows by half again, not by a copy of all each;
    // the new rows' room is made writable in one call, not by a page fault a page.
    if (m_rows.size() + n > m_rows.capacity()) m_rows.reserve(std::max(m_rows.size() + n, m_rows.size() * 3 / 2));
    WritablePages::Prefault(m_rows.end(), n * sizeof(Row));
    for (size_t i = 0; i < n; ++i) {
        Q_ASSERT(block.starts[i] < uint32_t(b.bytes.size()) || b.cellsPerRow == 0);
        const int image = i < block.images.size() ? std::clamp(block.images[i], -32768, 32767) : -1;
        m_rows.push_back(Row{block.itemData[i], block.starts[i], uint16_t(slot), int16_t(image)});
        m_dataIndex.Append(block.itemData[i]);
    }
    Flush();
}

void ListModel::ReserveRows(size_t more) { m_rows.reserve(m_rows.size() + more); }

bool ListModel::SetText(int row, int column, const QByteArray& text) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return false;
    Row& r = m_rows[size_t(row)];
    const std::string_view now(text.constData(), size_t(text.size()));
    // An unchanged text counts as success, but makes no copy, garbage or repaint.
    if (CellAt(r, column) == now) return true;
    RewriteRow(r, column, now);
    // A row not yet announced has no valid index for the views; they read its current text once it
    // is announced.
    if (row < m_announced) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    MaybeCompact();
    return true;
}

void ListModel::SetImage(int row, int image) {
    if (row < 0 || row >= RowCount()) return;
    m_rows[size_t(row)].image = int16_t(std::clamp(image, -32768, 32767));
    if (row < m_announced && ColumnCount() > 0) {
        const QModelIndex i = index(row, 0);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
}

void ListModel::SetData(int row, DWORD_PTR data) {
    // The old value is handed over before it is overwritten, so the index can find the existing
    // entry. The row must be in range; there is no check here.
    m_dataIndex.Change(row, m_rows[size_t(row)].data, data);
    m_rows[size_t(row)].data = data;
}

std::vector<int> ListModel::RowsWithData(DWORD_PTR data) const {
    // The index is a cache, hence mutable: this const query may fill it.
    if (!m_dataIndex.IsBuilt()) m_dataIndex.Build(m_rows.size(), [this](size_t i) { return m_rows[i].data; });
    return m_dataIndex.Rows(data);
}

// --- order ----------------------------------------------------------------------------------

void ListModel::SortByColumn(int column, bool descending) {
    Flush();
    const size_t n = m_rows.size();
    if (n < 2) return;
    // Each key carries its first 8 bytes as a big-endian number, so most comparisons never
    // touch the texts; texts hold no NUL, so a shorter text pads with bytes below any of its own.
    struct Key {
        uint64_t head;
        const char* text;
        uint32_t length;
        uint32_t row;
    };
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string_view t = CellAt(m_rows[i], column);
        uint64_t head = 0;
        // The first byte goes into the highest position, so comparing numbers equals comparing
        // bytes from the left: "AB" gives 0x4142000000000000. The uint8_t cast stops GBK bytes
        // from being sign-extended.
        for (size_t b = 0; b < t.size() && b < 8; ++b) head |= uint64_t(uint8_t(t[b])) << (56 - 8 * b);
        keys[i] = Key{head, t.data(), uint32_t(t.size()), uint32_t(i)};
    }
    auto compare = [](const Key& a, const Key& b) {
        if (a.head != b.head) return a.head < b.head ? -1 : 1;
        // With equal heads and one text of at most 8 bytes, no byte is left to compare: either
        // both are the same text, or the longer merely continues the shorter, so length decides.
        if (a.length <= 8 || b.length <= 8) return int(a.length > b.length) - int(a.length < b.length);
        return CompareBytes(a.text + 8, a.length - 8, b.text + 8, b.length - 8);
    };
    // Equal texts keep their order: the row number decides ties, in both directions.
    if (descending) {
        std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            const int c = compare(a, b);
            return c != 0 ? c > 0 : a.row < b.row;
        });
    } else {
        std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            const int c = compare(a, b);
            return c != 0 ? c < 0 : a.row < b.row;
        });
    }

    // Sent before any row moves, so views can store what they need against the old order. The
    // persistent indexes are fetched only after this, to include those made by its handlers.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_dataIndex.Drop();
    std::vector<Row> sorted(n);
    for (size_t k = 0; k < n; ++k) sorted[k] = m_rows[keys[k].row];
    m_rows.swap(sorted);
    const QModelIndexList from = persistentIndexList();
    if (!from.isEmpty()) {
        std::vector<uint32_t> newRow(n);
        // keys maps new position to old row; persistent indexes need the reverse. If the sorted
        // old rows are 2, 0, 1, then newRow is {1, 2, 0} and an index on row 0 moves to row 1.
        for (size_t k = 0; k < n; ++k) newRow[keys[k].row] = uint32_t(k);
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from) {
            to.append(i.row() >= 0 && size_t(i.row()) < n ? index(int(newRow[size_t(i.row())]), i.column()) : i);
        }
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::ReverseRows() {
    Flush();
    const int n = RowCount();
    if (n < 2) return;
    std::reverse(m_rows.begin(), m_rows.end());
    m_dataIndex.Drop();
    // Reported as changed contents rather than a new layout, so persistent indexes, and with them
    // the selection, stay at their positions.
    if (ColumnCount() > 0) emit dataChanged(index(0, 0), index(n - 1, ColumnCount() - 1));
}

// --- QAbstractItemModel ---------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_announced; }

int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant ListModel::data(const QModelIndex& index, int role) const {
    // Rows still waiting to be announced are refused here too, in line with rowCount.
    if (!index.isValid() || index.row() >= m_announced || index.column() >= ColumnCount()) return {};
    switch (role) {
    case Qt::DisplayRole: return DisplayText(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(m_columns[size_t(index.column())].format));
    default: return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) return {};
    switch (role) {
    case Qt::DisplayRole: return GbkText::ToUnicode(m_columns[size_t(section)].title);
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(m_columns[size_t(section)].format));
    default: return {};
    }
}
