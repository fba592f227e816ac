// 导出 and 导入 of 银行代扣: the file for the bank written byte for byte (header against the
// reference file, one line per record the server accepts), what stops an export before anything
// is announced, the records the server marked exported whose line could not be written (named,
// never lost silently), and the returned file read back into the write-off list.
#include "BankDebitFixture.h"

#include "BankDebitFile.h"
#include "Clock.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

using namespace bankdebit_test;

namespace {

const QDateTime kExportTime(QDate(2024, 12, 5), QTime(14, 3, 7));

// 102 was exported before; 101 and 103 are not: together 12.50 + 7.5.
ResultSetBuilder ExportRecords() {
    return MakeTable({"代扣ID", "导出标志", "代扣结果", "户号", "销帐金额", "备注"},
                 {{"101", "0", "", "345", "12.50", "A|B"},
                  {"102", "1", "1", "346", "5.00", ""},
                  {"103", "", "", "347", "7.5", "王鋦"}});
}
const QByteArray kLine101 = "->|101|1||345|12.50|A$B|\r\n";
QByteArray Line103() { return "->|103|1||347|7.5|" + Gbk("王鋦") + "|\r\n"; }

QByteArray Unwritten(const char* ids) {
    return Gbk("  以下代扣记录已标记为导出,但未写入导出文件: ") + ids + Gbk(". 文件头的记录数和合计金额包含这些记录.");
}

}  // namespace

class BankDebitExportTest : public BankDebitTest {
protected:
    void SetUp() override {
        BankDebitTest::SetUp();
        ASSERT_NE(ShowDebit(), nullptr);
        path = dir.filePath("debit.txt");
    }
    // The server accepts every record with its own id, or with what `answer` makes of it;
    // `meanwhile` runs before each answer.
    void AcceptExports(std::function<QString(const QByteArray&)> answer = {}, std::function<void()> meanwhile = {}) {
        client.Server().SetHandler(17314, [answer, meanwhile](const ParsedRequest& r) {
            if (meanwhile) meanwhile();
            ResultSetBuilder t(QStringList{"代扣ID", "标题", "内容"});
            t.AddRow({answer ? answer(r.RuleParam(1)) : QString::fromLatin1(r.RuleParam(1)), "提示", "  已导出."});
            return DevReply::Of(t);
        });
    }
    // The three records listed, all selected; the export runs into `file`.
    void Export(const QString& file, const QList<int>& rows = {0, 1, 2}) {
        Fill(SFXX_BankPage::kWriteOff, ExportRecords());
        Select(SFXX_BankPage::kWriteOff, rows);
        dialogs.PushFileName(file);
        mark = Mark();
        Click(SFXX_BankDebit::IDC_EXPORT);
    }
    QList<uint32_t> Codes() { return CodesSince(mark); }

    const Clock::Fixed clock{kExportTime};
    QTemporaryDir dir;
    QString path;
    FileDialog::Hook dialogs;
    MessageBoxHook boxes;
    int mark = 0;
};

TEST_F(BankDebitExportTest, WritesTheHeaderAndOneLinePerRecordTheServerAccepts) {
    AcceptExports();
    Export(path);
    // The header counts the two records not exported before; 102 lost its selection first.
    const QByteArray reference = ReadBytes(DataFile("bank-debit-header.gbk"));
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(ReadBytes(path), reference + kLine101 + Line103());
    EXPECT_EQ(FirstParams(mark, 17314), (QList<QByteArray>{"101", "103"}));
    EXPECT_EQ(Codes(), (QList<uint32_t>{17314, 17314, 17274}));
    EXPECT_EQ(debit->ExportPath(), path);
    EXPECT_EQ(boxes.Count(), 0);
    // The save dialog: no name proposed, the read-only box hidden, a question before an
    // existing file is replaced, every file shown.
    ASSERT_EQ(dialogs.Count(), 1);
    const FileDialog::Hook::Shown& shown = dialogs.Records()[0];
    EXPECT_FALSE(shown.open);
    EXPECT_TRUE(shown.proposedName.isEmpty());
    EXPECT_EQ(shown.flags, DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_EQ(shown.filters, QStringList{"All Files (*)"});
}

TEST_F(BankDebitExportTest, ARecordLineOfThreeColumns) {
    AcceptExports();
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"代扣ID", "导出标志", "代扣结果", "户号"}, {{"101", "0", "", "345"}}));
    Select(SFXX_BankPage::kWriteOff, {0});
    dialogs.PushFileName(path);
    Click(SFXX_BankDebit::IDC_EXPORT);
    const QByteArray file = ReadBytes(path);
    EXPECT_TRUE(file.endsWith(Gbk("代扣记录如下:\r\n") + "->|101|1||345|\r\n")) << file.right(40).toHex().constData();
}

TEST_F(BankDebitExportTest, ARecordAlreadyExportedIsDeselectedAndGetsNoLine) {
    AcceptExports();
    Export(path, {1});
    // Nothing left selected: the header of no record, and the list queried.
    EXPECT_EQ(FirstParams(mark, 17314), QList<QByteArray>{});
    EXPECT_EQ(Codes(), QList<uint32_t>{17274});
    EXPECT_TRUE(ReadBytes(path).contains(Gbk("共 0 条代扣记录,合计金额￥0.00 \r\n")));
}

TEST_F(BankDebitExportTest, NoSelectionWritesTheHeaderOfNothingAndQueriesTheList) {
    AcceptExports();
    Export(path, {});
    const QByteArray header = BankDebitFile::Header("2024-12-05 14:03:07", "0", "0.00");
    EXPECT_EQ(ReadBytes(path), header);
    EXPECT_EQ(Codes(), QList<uint32_t>{17274});
}

TEST_F(BankDebitExportTest, ARefusedRecordIsCountedButHasNoLine) {
    AcceptExports([](const QByteArray& id) { return id == "101" ? QStringLiteral("0") : QString::fromLatin1(id); });
    Export(path);
    EXPECT_EQ(ReadBytes(path), ReadBytes(DataFile("bank-debit-header.gbk")) + Line103());
    EXPECT_EQ(Codes(), (QList<uint32_t>{17314, 17314, 17274}));
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(BankDebitExportTest, NothingIsWrittenOrSentWithoutAFileToWriteTo) {
    AcceptExports();
    // No 导出标志 column: not even the dialog.
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"代扣ID", "户号"}, {{"101", "345"}}));
    Select(SFXX_BankPage::kWriteOff, {0});
    int from = Mark();
    Click(SFXX_BankDebit::IDC_EXPORT);
    EXPECT_EQ(dialogs.Count(), 0);
    EXPECT_TRUE(CodesSince(from).isEmpty());
    // An empty list: no dialog either.
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"代扣ID", "导出标志"}, {}));
    from = Mark();
    Click(SFXX_BankDebit::IDC_EXPORT);
    EXPECT_EQ(dialogs.Count(), 0);
    EXPECT_TRUE(CodesSince(from).isEmpty());
    // A cancelled dialog.
    Fill(SFXX_BankPage::kWriteOff, ExportRecords());
    Select(SFXX_BankPage::kWriteOff, {0});
    dialogs.PushCancel();
    from = Mark();
    Click(SFXX_BankDebit::IDC_EXPORT);
    EXPECT_EQ(dialogs.Count(), 1);
    EXPECT_TRUE(CodesSince(from).isEmpty());
    // A file that cannot be created.
    Export(dir.filePath("no/such/folder/debit.txt"));
    EXPECT_TRUE(Codes().isEmpty());
    // A header the device does not take whole: stopped before anything is announced.
    Export("/dev/full");
    EXPECT_TRUE(Codes().isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(BankDebitExportTest, EachAnsweredRecordIsInTheFileBeforeTheNextIsAnnounced) {
    // The chosen file is emptied and holds the header before the first record is announced, and
    // each answered record's line before the next one.
    testutil::WriteFile(path, QByteArray(5000, 'o'));
    QList<QByteArray> meanwhile;
    const QString file = path;
    AcceptExports({}, [&meanwhile, file] { meanwhile << ReadBytes(file); });
    Export(path);
    const QByteArray header = ReadBytes(DataFile("bank-debit-header.gbk"));
    EXPECT_EQ(meanwhile, (QList<QByteArray>{header, header + kLine101}));
    EXPECT_EQ(ReadBytes(path), header + kLine101 + Line103());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"debit.txt"});
}

TEST_F(BankDebitExportTest, AFileTakenAwayEndsTheExportAndNamesTheRecord) {
    // Someone removes the file while the server marks the first record: its line has nowhere to
    // go (the file is not made again), the export ends there and the record is named.
    const QString folder = dir.path();
    AcceptExports({}, [folder] {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(folder + '/' + name);
    });
    Export(path);
    EXPECT_EQ(Codes(), QList<uint32_t>{17314});
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, Gbk("提示"));
    EXPECT_EQ(boxes.Last().text, Unwritten("101"));
    EXPECT_EQ(debit->UnwrittenIds(), QList<int>{101});
}

TEST_F(BankDebitExportTest, ALineNotWrittenWholeIsCutAwayAndNamed) {
    AcceptExports();
    const QByteArray header = ReadBytes(DataFile("bank-debit-header.gbk"));
    {
        // The file may hold the header, the first line and ten bytes more.
        FileSizeLimit limit(rlim_t(header.size() + kLine101.size() + 10));
        ASSERT_TRUE(limit.IsSet());
        Export(path);
    }
    EXPECT_EQ(ReadBytes(path), header + kLine101);
    EXPECT_EQ(FirstParams(mark, 17314), (QList<QByteArray>{"101", "103"}));
    EXPECT_EQ(Codes(), (QList<uint32_t>{17314, 17314}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, Unwritten("103"));
}

TEST_F(BankDebitExportTest, ARecordNoRowCarriesIsNamedWhenTheExportEnds) {
    AcceptExports([](const QByteArray& id) { return id == "101" ? QStringLiteral("999") : QString::fromLatin1(id); });
    Export(path);
    EXPECT_EQ(ReadBytes(path), ReadBytes(DataFile("bank-debit-header.gbk")) + Line103());
    EXPECT_EQ(Codes(), (QList<uint32_t>{17314, 17314, 17274}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, Gbk("提示"));
    EXPECT_EQ(boxes.Last().text, Unwritten("999"));
}

TEST_F(BankDebitExportTest, AReplyWithoutARowEndsTheExportSilently) {
    client.Server().SetHandler(17314, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"代扣ID", "标题", "内容"}));
    });
    Export(path);
    EXPECT_EQ(Codes(), QList<uint32_t>{17314});
    EXPECT_EQ(ReadBytes(path), ReadBytes(DataFile("bank-debit-header.gbk")));
    EXPECT_EQ(boxes.Count(), 0);
}

// --- import -------------------------------------------------------------------------------------

class BankDebitImportTest : public BankDebitExportTest {
protected:
    // The import's columns: 代扣ID (column 0) and `titles`.
    void Columns(const QStringList& titles) {
        const ResultSetBuilder t(QStringList{"代扣ID"} + titles);
        client.Server().SetHandler(17294, [t](const ParsedRequest&) { return DevReply::Of(t); });
    }
    // 导入 with the dialog answering `file` (a cancel for an empty name).
    void Import(const QString& file) {
        if (file.isEmpty()) {
            dialogs.PushCancel();
        } else {
            dialogs.PushFileName(file);
        }
        mark = Mark();
        Click(SFXX_BankDebit::IDC_IMPORT);
    }
    // The rows of the write-off list: "id:cell1,cell2,...".
    QStringList Rows() {
        QStringList rows;
        SkinListCtrl& list = List(SFXX_BankPage::kWriteOff);
        for (int r = 0; r < list.GetItemCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < list.GetColumnCount(); ++c) cells << list.GetItemTextW(r, c);
            rows << QString::number(int(LPARAM(list.GetItemData(r)))) + ":" + cells.join(',');
        }
        return rows;
    }
};

TEST_F(BankDebitImportTest, ReadsRecordLinesAndSkipsTheRest) {
    Columns({"导出标志", "代扣结果", "户号"});
    testutil::WriteFile(path, BankDebitFile::Header("2024-12-05 14:03:07", "4", "1.00") +
                                  " ->|7|x|x|x|\r\n->|\r\n->|55\r\n"
                                  "->|101|1|1|345|\r\n"
                                  "->|102|1|1|346\r\n"
                                  "->|103|1|0|347|extra|more|\r\n"
                                  "->|104|A$B||\r\n");
    Import(path);
    EXPECT_EQ(FirstParams(mark, 17294), QList<QByteArray>{"11"});
    EXPECT_EQ(Rows(), (QStringList{"101:1,1,345", "102:1,1,", "103:1,0,347", "104:A$B,,"}));
    EXPECT_EQ(Selected(SFXX_BankPage::kWriteOff), QList<int>{});
    EXPECT_EQ(List(SFXX_BankPage::kWriteOff).GetItemTextW(0, 0), QString());
    // The open dialog with the export's flags and filter.
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_TRUE(dialogs.Records()[0].open);
    EXPECT_EQ(dialogs.Records()[0].flags, DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_EQ(dialogs.Records()[0].filters, QStringList{"All Files (*)"});
}

TEST_F(BankDebitImportTest, ImportedRowsAreNotSelectedSoTheTotalsReadZero) {
    Fill(SFXX_BankPage::kWriteOff, ExportRecords());
    ClickRow(List(SFXX_BankPage::kWriteOff), 0);
    ClickRow(List(SFXX_BankPage::kWriteOff), 2, Qt::ControlModifier);
    ASSERT_EQ(Field(1017), QStringLiteral("20.00"));
    Columns({"导出标志", "代扣结果", "户号", "销帐金额", "备注"});
    // A file without records leaves them.
    testutil::WriteFile(path, BankDebitFile::Header("2024-12-05 14:03:07", "0", "0.00"));
    Import(path);
    EXPECT_EQ(Rows(), QStringList{});
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("2"));
    testutil::WriteFile(path, "->|101|1|1|345|12.50||\r\n");
    Import(path);
    EXPECT_EQ(Rows(), QStringList{"101:1,1,345,12.50,"});
    EXPECT_EQ(Field(1017), QStringLiteral("0.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("0"));
}

TEST_F(BankDebitImportTest, ACancelOrAFileThatCannotBeOpenedLeavesTheColumnsWithoutRows) {
    Columns({"导出标志", "代扣结果", "户号"});
    for (const QString& file : {QString(), dir.filePath("missing.txt"), dir.path()}) {
        Fill(SFXX_BankPage::kWriteOff, ExportRecords());
        Import(file);
        EXPECT_EQ(List(SFXX_BankPage::kWriteOff).GetItemCount(), 0) << file.toStdString();
        ASSERT_EQ(List(SFXX_BankPage::kWriteOff).GetColumnCount(), 4) << file.toStdString();
        EXPECT_EQ(List(SFXX_BankPage::kWriteOff).Header().FindColumnByCaption(Gbk("户号")), 3);
    }
    EXPECT_FALSE(debit->ImportResultFile(dir.filePath("missing.txt")));
    EXPECT_FALSE(debit->ImportResultFile(dir.path()));
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(BankDebitImportTest, AnExportImportedUnchangedGivesBackItsRecords) {
    // The sample records of book 12 (0102 城东二册); the server refuses 103.
    Choose(debit->Combo(SFXX_BankPage::kBook3), 1);
    Click(1008);
    SkinListCtrl& list = List(SFXX_BankPage::kWriteOff);
    ASSERT_EQ(list.GetItemCount(), 5);
    ASSERT_EQ(list.GetColumnCount(), 22);
    QStringList expected;
    for (int r : {0, 1}) {
        QStringList cells;
        for (int c = 1; c < 22; ++c) cells << list.GetItemTextW(r, c);
        cells[0] = "1";                                                    // 导出标志
        cells[19] = cells[19].replace('|', '$');                           // 备注
        expected << QString::number(int(LPARAM(list.GetItemData(r)))) + ":" + cells.join(',');
    }
    ASSERT_EQ(expected[1].section(',', 19, 19), QStringLiteral("表位变更$待核"));
    Select(SFXX_BankPage::kWriteOff, {0, 1, 2});
    dialogs.PushFileName(path);
    Click(SFXX_BankDebit::IDC_EXPORT);
    ASSERT_EQ(boxes.Count(), 0);

    Import(path);
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Selected(SFXX_BankPage::kWriteOff), QList<int>{});
}

TEST_F(BankDebitImportTest, TheSampleReturnedFileIsWrittenOffWhereTheBankDebited) {
    Choose(debit->Combo(SFXX_BankPage::kBook3), 1);
    Import(QString::fromUtf8(TARNWICK_SOURCE_DIR) + "/devserver/data/bank/0102-returned.txt");
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("101:1,1,0102001,刘建华,")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("102:1,0,0102002,王鋦,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith(",表位变更$待核,880102")) << rows[1].toStdString();
    // Both chosen; the one the bank could not debit is not written off.
    ClickRow(List(SFXX_BankPage::kWriteOff), 0);
    ClickRow(List(SFXX_BankPage::kWriteOff), 1, Qt::ControlModifier);
    EXPECT_EQ(Field(1017), QStringLiteral("117.65"));
    mark = Mark();
    Click(1074);
    EXPECT_EQ(FirstParams(mark, 17304), QList<QByteArray>{"101"});
    EXPECT_EQ(Codes(), (QList<uint32_t>{17304, 17274}));
}
