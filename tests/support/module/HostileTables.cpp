/*
 * Builds the fixed set of awkward result tables that Tables hands out by name. ResultSetBuilder
 * writes the well-formed part of a table, and WireWord and WireCell add by hand what it is not
 * asked for: a row cut short and a bare column count.
 */
#include "HostileTables.h"

#include "GbkText.h"
#include "ResultSetBuilder.h"

#include <QStringList>

#include <cstdint>

namespace hostile {

namespace {

QByteArray WireWord(uint32_t value) {
    QByteArray bytes(4, '\0');
    // Lowest byte first: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray WireCell(const QByteArray& bytes) { return WireWord(uint32_t(bytes.size())) + bytes; }

QByteArray OutOfIntRange() {
    // One below the smallest 32-bit signed integer, so a conversion to int cannot hold it.
    ResultSetBuilder table(QStringList{"-2147483649"});
    table.AddRow({"-2147483649"}).AddRow({"-2147483649"});
    return table.ToWire();
}

QByteArray FortyHugeColumns() {
    // Beyond even an unsigned 64-bit integer, whose largest value is 18446744073709551615.
    const QString huge = QStringLiteral("99999999999999999999");
    ResultSetBuilder table(QStringList(40, huge));
    table.AddRow(QStringList(40, huge)).AddRow(QStringList(40, huge));
    QByteArray bytes = table.ToWire();
    // A last row that stops after 39 of its 40 cells.
    for (int i = 0; i < 39; ++i) bytes += WireCell(huge.toLatin1());
    return bytes;
}

QByteArray TitlesOnly() {
    return ResultSetBuilder(QStringList{"id", "名称", "户号", "金额", "日期", "x", "y", "宽", "高", "类型", "标志", "结果"})
        .ToWire();
}

QByteArray OddTexts() {
    const QList<QByteArray> odd = {
        QByteArray(),
        "-1",
        "1e309",
        "nan",
        "%s%n%s%n",
        "'\"'; --",
        GbkText::FromUnicode(QString(2500, QChar(u'水'))),  // 5000 GBK bytes
        "2024-02-30 25:61:61",
    };
    constexpr int kColumns = 300;
    QList<QByteArray> titles;
    for (int c = 0; c < kColumns; ++c) titles << odd[c % odd.size()];
    ResultSetBuilder table = ResultSetBuilder::FromGbkTitles(titles);
    for (int row = 1; row <= 2; ++row) {
        QList<QByteArray> cells;
        // Each row shifts the texts by one, so a column meets different ones: column 1 has the
        // title "-1", then "1e309" and "nan" below it.
        for (int c = 0; c < kColumns; ++c) cells << odd[(c + row) % odd.size()];
        table.AddRowGbk(cells);
    }
    return table.ToWire();
}

// A column count and nothing after it.
QByteArray NoTitles() { return WireWord(5); }

}  // namespace

const QList<Table>& Tables() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QList<Table> tables = {
        {"one column of -2147483649", OutOfIntRange()},
        {"forty columns of 99999999999999999999 and an incomplete row", FortyHugeColumns()},
        {"titles and no row", TitlesOnly()},
        {"three hundred columns of odd texts", OddTexts()},
        {"no titles at all", NoTitles()},
    };
    return tables;
}

}  // namespace hostile
