/*
 * Holds a table as GBK titles and rows and converts it to and from its wire bytes. The QString
 * entry points convert and pass on to the GBK ones, so the row length rule sits in AddRowGbk
 * alone. ToWire writes no row count; FromWire finds the rows by reading whole rows until the bytes
 * run out.
 */
#include "ResultSetBuilder.h"

#include "GbkText.h"
#include "WireBytes.h"

#include <stdexcept>

namespace {

QList<QByteArray> ToGbk(const QStringList& texts) {
    QList<QByteArray> out;
    out.reserve(texts.size());
    for (const QString& t : texts) out.append(GbkText::FromUnicode(t));
    return out;
}

using wire::AppendCell;

}  // namespace

ResultSetBuilder::ResultSetBuilder(const QStringList& titles) : titles_(ToGbk(titles)) {}

ResultSetBuilder ResultSetBuilder::FromGbkTitles(const QList<QByteArray>& titles) {
    ResultSetBuilder r;
    r.titles_ = titles;
    return r;
}

// The result number travels as decimal text like any other cell, so -1 becomes the two bytes "-1".
ResultSetBuilder ResultSetBuilder::Outcome(int result, const QString& title, const QString& text) {
    ResultSetBuilder r(QStringList{QStringLiteral(u"结果"), QStringLiteral(u"标题"), QStringLiteral(u"内容")});
    r.AddRow({QString::number(result), title, text});
    return r;
}

ResultSetBuilder& ResultSetBuilder::AddRow(const QStringList& cells) { return AddRowGbk(ToGbk(cells)); }

// Padding keeps every row exactly as wide as the titles. CellGbk relies on this when it checks the
// column against the titles only, and ToWire needs it because nothing on the wire marks where a
// row ends.
ResultSetBuilder& ResultSetBuilder::AddRowGbk(const QList<QByteArray>& cells) {
    if (cells.size() > titles_.size())
        throw std::invalid_argument("result row has more cells than the table has columns");
    QList<QByteArray> row = cells;
    while (row.size() < titles_.size()) row.append(QByteArray());
    rows_.append(std::move(row));
    return *this;
}

QString ResultSetBuilder::Title(int column) const {
    return column >= 0 && column < titles_.size() ? GbkText::ToUnicode(titles_[column]) : QString();
}

QString ResultSetBuilder::Cell(int row, int column) const { return GbkText::ToUnicode(CellGbk(row, column)); }

// An index out of range gives the same empty bytes as an empty cell, so callers that must tell
// them apart need the counts.
QByteArray ResultSetBuilder::CellGbk(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= titles_.size()) return {};
    return rows_[row][column];
}

// One column "A" with one row "1" takes 14 bytes: 4 for the count, then 4 + 1 for each of the two
// cells.
QByteArray ResultSetBuilder::ToWire() const {
    QByteArray out;
    uint8_t n[4];
    wire::WriteU32(n, uint32_t(titles_.size()));
    out.append(reinterpret_cast<const char*>(n), 4);
    for (const QByteArray& t : titles_) AppendCell(out, t);
    for (const auto& row : rows_)
        for (const QByteArray& c : row) AppendCell(out, c);
    return out;
}

bool ResultSetBuilder::FromWire(const QByteArray& bytes, ResultSetBuilder* out) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4) return false;
    const uint32_t columns = wire::ReadU32(p);
    qsizetype pos = 4;
    auto readCell = [&](QByteArray* cell) {
        if (size - pos < 4) return false;
        const uint32_t len = wire::ReadU32(p + pos);
        pos += 4;
        // Compared as 64-bit unsigned values, so a length such as 0xFFFFFFFF is refused before it
        // is converted for mid().
        if (uint64_t(size - pos) < len) return false;
        *cell = bytes.mid(pos, qsizetype(len));
        pos += qsizetype(len);
        return true;
    };
    // Every title is at least 4 bytes: a count beyond that cannot be honest.
    if (uint64_t(columns) > uint64_t(size - pos) / 4) return false;
    // Filled apart from *out, which is assigned only on success.
    ResultSetBuilder r;
    for (uint32_t c = 0; c < columns; ++c) {
        QByteArray title;
        if (!readCell(&title)) return false;
        r.titles_.append(title);
    }
    // With no columns the row loop below would read nothing and never advance, so any bytes after
    // the count are refused here.
    if (columns == 0) {
        if (pos != size) return false;
        *out = r;
        return true;
    }
    while (pos < size) {
        QList<QByteArray> row;
        for (uint32_t c = 0; c < columns; ++c) {
            QByteArray cell;
            // Bytes that end inside a row fail here: with 2 columns, 3 cells after the titles are
            // an error.
            if (!readCell(&cell)) return false;
            row.append(cell);
        }
        r.rows_.append(std::move(row));
    }
    *out = r;
    return true;
}
