// The bank's direct-debit file on its own: the header byte for byte against a reference file,
// record lines with "|" written as "$" (a GBK trail byte 0x7C left alone), the reader's bounded
// split of outside bytes, the round trip, and the file steps under real failures (a missing
// folder, the always-full device, a size limit that stops a write part-way).
#include "BankDebitFile.h"
#include "BankDebitFileSupport.h"

#include "Gbk.h"
#include "TestUtil.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using bankdebit_test::DataFile;
using bankdebit_test::FileSizeLimit;
using bankdebit_test::ReadBytes;
using testutil::Gbk;

namespace {

std::string_view View(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

// The rows ReadRows makes, as the list would show them: "id:cell1,cell2,...".
QStringList Rows(const QByteArray& file, int columns) {
    ListModel model;
    for (int c = 0; c < columns; ++c) model.InsertColumn(c, "", 0);
    model.AppendBlock(BankDebitFile::ReadRows(View(file), columns));
    QStringList rows;
    for (int r = 0; r < model.RowCount(); ++r) {
        QString row = QString::number(int(intptr_t(model.Data(r)))) + ":";
        EXPECT_TRUE(model.Text(r, 0).empty()) << "column 0 stays empty";
        for (int c = 1; c < columns; ++c) {
            if (c > 1) row += ",";
            row += model.DisplayText(r, c);
        }
        rows << row;
    }
    return rows;
}

}  // namespace

// --- writing --------------------------------------------------------------------------------

TEST(BankDebitFileWriter, HeaderMatchesTheReferenceBytes) {
    const QDateTime at(QDate(2024, 12, 5), QTime(14, 3, 7));
    const QByteArray header = BankDebitFile::Header(BankDebitFile::ExportTime(at), "2", "20.00");
    const QByteArray reference = ReadBytes(DataFile("bank-debit-header.gbk"));
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(header, reference);
    // The parts the bank relies on: no signature, CR LF everywhere, the blank before line 5's
    // end, the full-width currency sign as A3 A4, and the 470 bytes of instructions verbatim.
    EXPECT_TRUE(header.startsWith(Gbk("银行代收单\r\n\r\n")));
    EXPECT_FALSE(header.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(header.count("\r\n"), 14);
    EXPECT_EQ(header.count('\n'), 14);
    EXPECT_TRUE(header.contains("\xA3\xA4" "20.00 \r\n\r\n"));
    EXPECT_EQ(BankDebitFile::Instructions().size(), 470);
    EXPECT_TRUE(header.endsWith(BankDebitFile::Instructions()));
    EXPECT_TRUE(header.endsWith(Gbk("代扣记录如下:\r\n")));
}

TEST(BankDebitFileWriter, TheExportTimeIsLocalAndYearFirst) {
    EXPECT_EQ(BankDebitFile::ExportTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), QByteArray("2024-01-02 03:04:05"));
    EXPECT_EQ(BankDebitFile::ExportTime(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59))),
              QByteArray("2031-12-31 23:59:59"));
}

TEST(BankDebitFileWriter, RecordLines) {
    const struct {
        int id;
        QList<QByteArray> cells;
        int flag;
        QByteArray line;
    } cases[] = {
        // 导出标志, 代扣结果, 户号: the flag reads 1 whatever the list shows.
        {101, {"0", "", "345"}, 0, "->|101|1||345|\r\n"},
        {101, {"", "", "345"}, 0, "->|101|1||345|\r\n"},
        {7, {"A|B", "||"}, -1, "->|7|A$B|$$|\r\n"},
        // 鋦 is E4 7C: its trail byte is no bar.
        {8, {Gbk("王鋦|甲")}, -1, "->|8|" + Gbk("王鋦$甲") + "|\r\n"},
        {9, {}, -1, "->|9|\r\n"},
        {-3, {"x"}, 5, "->|-3|x|\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(BankDebitFile::RecordLine(c.id, c.cells, c.flag), c.line) << c.line.constData();
}

TEST(BankDebitFileWriter, BarsBecomeDollarsButTrailBytesStay) {
    const struct {
        QByteArray cell;
        QByteArray escaped;
    } cases[] = {
        {"", ""},
        {"|", "$"},
        {"a|b|c", "a$b$c"},
        {"\xE4\x7C", "\xE4\x7C"},          // 鋦
        {"\xE4\x7C|", "\xE4\x7C$"},
        {"|\xE4\x7C|", "$\xE4\x7C$"},
        {"\x81\x7C\x7C", "\x81\x7C$"},      // the second 7C stands alone
        {"a\xE4", "a\xE4"},                 // a lead byte at the end stays
        {"$", "$"},
    };
    for (const auto& c : cases) EXPECT_EQ(BankDebitFile::EscapeBars(c.cell), c.escaped) << c.cell.toHex().constData();
}

// --- reading --------------------------------------------------------------------------------

TEST(BankDebitFileReader, SplitsFieldsBoundedByTheLineAndTheColumns) {
    const struct {
        QByteArray line;
        int maxFields;
        QList<QByteArray> fields;  // none: no record
    } cases[] = {
        {"->|101|1|1|345|\r", 10, {"101", "1", "1", "345"}},
        {"->|101|1|1|345", 10, {"101", "1", "1"}},  // no last bar: the text after the last one is dropped
        {"->|101|1|1|345|", 10, {"101", "1", "1", "345"}},
        {"->|101|1|1|345|", 2, {"101", "1"}},       // no more fields than the list has columns
        {"->|101|1|1|345|", 0, {"101"}},            // the id at least
        {"->|101||", 10, {"101", ""}},
        {"->||", 10, {""}},                         // one empty field: the id reads 0
        {"->|", 10, {}},                            // no field at all: no record
        {"->|101", 10, {}},
        {" ->|101|1|", 10, {}},                     // not at the first byte
        {"->", 10, {}},
        {"", 10, {}},
        {Gbk("代扣字段说明: ->|代扣ID|导出标志|"), 10, {}},
        {"->|1|A$B|", 10, {"1", "A$B"}},            // "$" stays "$"
        {"->|1|\xE4\x7C|2|", 10, {"1", "\xE4\x7C", "2"}},
        {"->|1|\xE4|", 10, {"1"}},                  // a lead byte takes the bar as its trail byte
        {"->|1|a\xE4", 10, {"1"}},                  // a lead byte at the line's end stays alone
        {"->|1|\x81\x30|x|", 10, {"1", "\x81\x30", "x"}},
    };
    for (const auto& c : cases) {
        const auto fields = BankDebitFile::SplitRecord(View(c.line), c.maxFields);
        QList<QByteArray> got;
        for (const auto& f : fields) {
            // Every field lies inside the line.
            EXPECT_GE(f.data(), c.line.constData());
            EXPECT_LE(f.data() + f.size(), c.line.constData() + c.line.size());
            got << QByteArray(f.data(), qsizetype(f.size()));
        }
        EXPECT_EQ(got, c.fields) << c.line.toHex().constData();
    }
}

TEST(BankDebitFileReader, RowsFromTheLinesOfAFile) {
    // A record in a list of the columns 导出标志, 代扣结果, 户号 (and column 0).
    EXPECT_EQ(Rows("->|101|1|1|345|\r\n", 4), QStringList{"101:1,1,345"});
    EXPECT_EQ(Rows("->|101|1|1|345\r\n", 4), QStringList{"101:1,1,"});
    // Header lines, a blank before the start, a bare start and a start without a further bar
    // are skipped; LF alone ends a line as well, and the last line needs no end.
    const QByteArray file = Gbk("银行代收单\r\n\r\n共 2 条代扣记录,合计金额￥20.00 \r\n"
                                "代扣字段说明: ->|代扣ID|导出标志|代扣结果|户号|\r\n") +
                            " ->|1|x|y|z|\r\n->|\r\n->|55\r\n->|2|a|b|c|\n->|3|d|e|f|";
    EXPECT_EQ(Rows(file, 4), (QStringList{"2:a,b,c", "3:d,e,f"}));
    // Extra fields are ignored, missing ones leave empty cells; "$" stays.
    EXPECT_EQ(Rows("->|4|1|0|9|9|9|\r\n->|5|A$B|\r\n", 4), (QStringList{"4:1,0,9", "5:A$B,,"}));
    // A CR in the middle belongs to its field; only LF ends a line.
    EXPECT_EQ(Rows("->|6|a\rb|\r\n", 2), QStringList{"6:a\rb"});
    // A list of no column but 0 still gets its ids.
    EXPECT_EQ(Rows("->|7|a|\r\n->|8|\r\n", 1), (QStringList{"7:", "8:"}));
    EXPECT_EQ(Rows("", 4), QStringList{});
}

TEST(BankDebitFileReader, IdsReadAsTheCLibraryReadsThem) {
    const struct {
        QByteArray field;
        int id;
    } cases[] = {
        {"101", 101}, {"  42", 42}, {"12x", 12}, {"x12", 0}, {"", 0}, {"-7", -7}, {"+8", 8},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"\xE4\x7C", 0},
    };
    for (const auto& c : cases) {
        const QStringList rows = Rows("->|" + c.field + "|v|\r\n", 2);
        ASSERT_EQ(rows.size(), 1) << c.field.constData();
        EXPECT_EQ(rows[0], QString::number(c.id) + ":v") << c.field.constData();
    }
}

TEST(BankDebitFileReader, WrittenLinesReadBackAsWritten) {
    const QList<QList<QByteArray>> records = {
        {"0", "", "345"},
        {"0", "1", Gbk("王鋦"), "A|B", Gbk("表位变更|待核")},
        {"1", "0", "", "", ""},
    };
    QByteArray file = BankDebitFile::Header("2024-12-05 14:03:07", "3", "1.00");
    int id = 301;
    for (const auto& cells : records) file += BankDebitFile::RecordLine(id++, cells, 0);
    const QStringList rows = Rows(file, 6);
    EXPECT_EQ(rows, (QStringList{"301:1,,345,,", "302:1,1,王鋦,A$B,表位变更$待核", "303:1,0,,,"}));
}

// --- files ----------------------------------------------------------------------------------

TEST(BankDebitFiles, CreateEmptiesTheChosenFileAndWritesTheHeaderWholeIntoIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("debit.txt");
    testutil::WriteFile(path, QByteArray(5000, 'x'));
    const QByteArray header = BankDebitFile::Header("2024-12-05 14:03:07", "0", "0.00");
    PickedFile::Writer file;
    ASSERT_TRUE(BankDebitFile::CreateWithHeader(file, path, header));
    EXPECT_EQ(ReadBytes(path), header) << "the header is in the file before anything is announced";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(path), header);
    // A folder that is not there, and a device that is always full: nothing made, nothing left.
    EXPECT_FALSE(BankDebitFile::CreateWithHeader(file, dir.filePath("no/such/folder/debit.txt"), header));
    EXPECT_FALSE(BankDebitFile::CreateWithHeader(file, "/dev/full", header));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"debit.txt"});
}

TEST(BankDebitFiles, AppendLeavesWholeLinesOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("debit.txt");
    const QByteArray header = BankDebitFile::Header("2024-12-05 14:03:07", "2", "20.00");
    PickedFile::Writer file;
    ASSERT_TRUE(BankDebitFile::CreateWithHeader(file, path, header));
    const QByteArray first = BankDebitFile::RecordLine(101, {"0", "", "345"}, 0);
    const QByteArray second = BankDebitFile::RecordLine(102, {"0", "", QByteArray(200, 'y')}, 0);
    EXPECT_EQ(BankDebitFile::AppendLine(file, first), BankDebitFile::Append::Written);

    {
        // Room for 10 bytes of the second line: the write stops there, and the part written
        // goes again.
        FileSizeLimit limit(rlim_t(header.size() + first.size() + 10));
        ASSERT_TRUE(limit.IsSet());
        EXPECT_EQ(BankDebitFile::AppendLine(file, second), BankDebitFile::Append::NotWritten);
    }
    EXPECT_EQ(file.Size(), header.size() + first.size());
    EXPECT_EQ(BankDebitFile::AppendLine(file, second), BankDebitFile::Append::Written);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(path), header + first + second);

    // Once in place, or never made, there is nothing to append to.
    EXPECT_EQ(BankDebitFile::AppendLine(file, first), BankDebitFile::Append::NotOpened);
    PickedFile::Writer none;
    EXPECT_EQ(BankDebitFile::AppendLine(none, first), BankDebitFile::Append::NotOpened);
    EXPECT_EQ(ReadBytes(path), header + first + second);
}
