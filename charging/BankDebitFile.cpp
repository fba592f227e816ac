/*
 * Builds and parses the direct-debit text in memory, and passes finished bytes to a
 * PickedFile::Writer. For an export, CreateWithHeader comes first, with the text from Header, and
 * then AppendLine takes the lines that RecordLine makes. Reading goes the other way: ReadRows cuts
 * the bytes at LF, SplitInto cuts a line at its bars, and PutCell packs the fields into a
 * ListRowBlock. Writer and reader both step by CharLength, so they agree on which 0x7C bytes are
 * separators.
 */
#include "BankDebitFile.h"

#include "CRuntime.h"
#include "GbkText.h"

#include <string>

namespace BankDebitFile {

namespace {

constexpr char kLineEnd[] = "\r\n";

// The length of the character at p: a GBK lead byte with a byte after it makes two.
inline int CharLength(const char* p, const char* end) {
    // A lead byte that is the last byte counts as one, so stepping by this length never goes past
    // end.
    return GbkText::IsLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end ? 2 : 1;
}

// Refills the caller's vector, so ReadRows can use one vector for all lines; the views are valid
// only while the line's bytes live.
void SplitInto(std::string_view line, int maxFields, std::vector<std::string_view>& fields) {
    fields.clear();
    if (line.substr(0, kRecordStart.size()) != kRecordStart) return;
    if (maxFields < 1) maxFields = 1;
    const char* p = line.data() + kRecordStart.size();
    const char* const end = line.data() + line.size();
    const char* start = p;
    while (p < end && int(fields.size()) < maxFields) {
        if (*p == '|') {
            fields.emplace_back(start, size_t(p - start));
            // A field is stored only at its closing bar, so the CR after the last bar never
            // becomes a field.
            start = ++p;
            continue;
        }
        p += CharLength(p, end);
    }
}

void PutCell(QByteArray& out, std::string_view text) {
    const auto n = uint32_t(text.size());
    // The length goes low byte first: 300 is written 2C 01 00 00.
    const char length[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    out.append(length, 4);
    out.append(text.data(), qsizetype(n));
}

}  // namespace

QByteArray Instructions() {
    return GbkText::FromUtf8(
        "代扣记录格式说明:以|开头,以|+回车换行结尾.\r\n"
        "代扣字段说明: ->|代扣ID|导出标志|代扣结果|户号|用户名称|收款方开户名称|收款方开户行|收款方银行帐号|"
        "对方开户名称|对方开户行|对方银行帐号|月份|基本水费|附加费|违约金|合计金额|上次结存|销帐金额|结存金额|"
        "发生水量|备注|水量ID|\r\n"
        "银行从对方银行帐号代扣{销帐金额}部分,并将代扣结果写入{代扣}字段,1表示成功,0表示失败或未操作.\r\n"
        "\r\n"
        "注意:银行方不能对同样的{水量ID}进行重复代扣，如果发现{水量ID}曾经做过代扣，则不应再做.\r\n"
        "\r\n"
        "\r\n"
        "代扣记录如下:\r\n");
}

QByteArray Header(const QByteArray& exportTime, const QByteArray& count, const QByteArray& amount) {
    QByteArray out = GbkText::FromUtf8("银行代收单\r\n\r\n");
    out += GbkText::FromUtf8("导出时间:") + exportTime + "\r\n\r\n";
    out += GbkText::FromUtf8("共 ") + count + GbkText::FromUtf8(" 条代扣记录,合计金额￥") + amount + " \r\n\r\n";
    out += Instructions();
    return out;
}

QByteArray ExportTime(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(); }

QByteArray EscapeBars(const QByteArray& cell) {
    QByteArray out = cell;
    const char* const begin = out.constData();
    const char* const end = begin + out.size();
    for (const char* p = begin; p < end;) {
        // The first write may detach out from cell; the scan then goes on over cell's own bytes,
        // and offsets still match because one byte replaces one.
        if (*p == '|') out[qsizetype(p - begin)] = '$';
        p += CharLength(p, end);
    }
    return out;
}

QByteArray RecordLine(int id, const QList<QByteArray>& cells, int flagIndex) {
    QByteArray line(kRecordStart.data(), qsizetype(kRecordStart.size()));
    line += QByteArray::number(id);
    line += '|';
    for (int i = 0; i < cells.size(); ++i) {
        // flagIndex counts from 0 within cells: id 7, cells "a|b" and "0", flagIndex 1 give
        // ->|7|a$b|1|.
        line += i == flagIndex ? QByteArray("1") : EscapeBars(cells[i]);
        line += '|';
    }
    line += kLineEnd;
    return line;
}

std::vector<std::string_view> SplitRecord(std::string_view line, int maxFields) {
    std::vector<std::string_view> fields;
    SplitInto(line, maxFields, fields);
    return fields;
}

ListRowBlock ReadRows(std::string_view file, int columns) {
    ListRowBlock block;
    block.cellsPerRow = columns > 1 ? columns : 1;
    for (int c = 0; c < block.cellsPerRow; ++c) block.columnCells.push_back(c);
    std::vector<std::string_view> fields;
    std::string id;
    size_t pos = 0;
    while (pos < file.size()) {
        const size_t lf = file.find('\n', pos);
        const size_t stop = lf == std::string_view::npos ? file.size() : lf;
        const std::string_view line = file.substr(pos, stop - pos);
        // Without a final LF this becomes size + 1, which ends the loop.
        pos = stop + 1;
        SplitInto(line, block.cellsPerRow, fields);
        if (fields.empty()) continue;
        // Atoi needs a terminated string, which a view into the file is not.
        id.assign(fields[0]);
        block.starts.push_back(uint32_t(block.bytes.size()));
        block.itemData.push_back(DWORD_PTR(intptr_t(CRuntime::Atoi(id.c_str()))));
        PutCell(block.bytes, {});
        for (int c = 1; c < block.cellsPerRow; ++c) {
            // Short records are padded with empty cells, so a row always has cellsPerRow of them.
            PutCell(block.bytes, size_t(c) < fields.size() ? fields[size_t(c)] : std::string_view());
        }
    }
    return block;
}

bool CreateWithHeader(PickedFile::Writer& file, const QString& path, const QByteArray& header) {
    if (!file.CreateRecord(path)) return false;
    if (file.Write(header)) return true;
    file.Abandon();
    return false;
}

Append AppendLine(PickedFile::Writer& file, const QByteArray& line) {
    if (!file.IsOpen()) return Append::NotOpened;
    return file.Write(line) ? Append::Written : Append::NotWritten;
}

}  // namespace BankDebitFile
