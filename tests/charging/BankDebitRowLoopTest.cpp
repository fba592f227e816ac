// 银行代扣's row loops on a big, fragmented selection against the stand-in server: 销帐 over
// records a third of which the bank failed sends exactly the debited ones in list order, and
// the export's answers find every row of their record, in list order, after the list changed.
#include "BankDebitFixture.h"

#include "BankDebitFile.h"
#include "MessageBoxHook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdio>

using namespace bankdebit_test;

namespace {

// `count` records from id 5001 on; every third one failed (代扣结果 0), one in seven blank.
ResultSetBuilder Records(int count) {
    ResultSetBuilder t(QStringList{"代扣ID", "导出标志", "代扣结果", "户号", "销帐金额"});
    for (int i = 0; i < count; ++i) {
        const QString result = i % 3 == 1 ? "0" : (i % 7 == 0 ? "" : "1");
        t.AddRow({QString::number(5001 + i), "0", result, QString::number(300000 + i), "10.00"});
    }
    return t;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(BankDebitTest, WriteOffOverAFragmentedSelectionSendsTheDebitedRecordsOnceEachInListOrder) {
    ASSERT_NE(ShowDebit(), nullptr);
    client.Server().SetHandler(17304, [](const ParsedRequest&) { return DevReply::Of(Outcome("1")); });
    constexpr int kCount = 600;
    Fill(SFXX_BankPage::kWriteOff, Records(kCount));
    ASSERT_EQ(List(SFXX_BankPage::kWriteOff).GetItemCount(), kCount);
    // Everything but a few rows chosen by hand, the way a clerk's Ctrl-clicks leave it.
    QList<int> chosen;
    for (int i = 0; i < kCount; ++i) {
        if (i % 50 != 49) chosen << i;
    }
    Select(SFXX_BankPage::kWriteOff, chosen);
    const int mark = Mark();
    Click(1074);
    QList<QByteArray> expected;
    for (int i : chosen) {
        if (i % 3 != 1 && i % 7 != 0) expected << QByteArray::number(5001 + i);
    }
    EXPECT_EQ(FirstParams(mark, 17304), expected);
    ASSERT_FALSE(CodesSince(mark).isEmpty());
    EXPECT_EQ(CodesSince(mark).back(), 17274u);
}

TEST_F(BankDebitTest, TheExportsAnswerFindsEveryRowOfItsRecordInListOrderAfterTheListChanged) {
    ASSERT_NE(ShowDebit(), nullptr);
    client.Server().SetHandler(17314, [](const ParsedRequest& r) {
        ResultSetBuilder t(QStringList{"代扣ID", "标题", "内容"});
        t.AddRow({QString::fromLatin1(r.RuleParam(1)), "提示", "  已导出."});
        return DevReply::Of(t);
    });
    Fill(SFXX_BankPage::kWriteOff,
         MakeTable({"代扣ID", "导出标志", "代扣结果", "户号"},
                   {{"701", "0", "1", "a"}, {"702", "0", "1", "b"}, {"703", "0", "1", "c"}, {"704", "0", "1", "d"}}));
    SkinListCtrl& list = List(SFXX_BankPage::kWriteOff);
    // The list changes after the fill: a row's data, a row gone, the order reversed.
    list.SetItemData(2, 701);
    list.DeleteItem(3);
    list.ReverseItems();  // c(701) b(702) a(701)
    Select(SFXX_BankPage::kWriteOff, {0, 1});
    QTemporaryDir dir;
    const QString path = dir.filePath("debit.txt");
    FileDialog::Hook dialogs;
    MessageBoxHook boxes;
    dialogs.PushFileName(path);
    const int mark = Mark();
    Click(SFXX_BankDebit::IDC_EXPORT);
    EXPECT_EQ(FirstParams(mark, 17314), (QList<QByteArray>{"701", "702"}));
    const QByteArray file = ReadAll(path);
    // 701's answer writes both of its rows, in the list's order; 702's its one.
    EXPECT_TRUE(file.endsWith("->|701|1|1|c|\r\n->|701|1|1|a|\r\n->|702|1|1|b|\r\n")) << file.right(60).constData();
    EXPECT_EQ(boxes.Count(), 0);
}

// A big office's returned file: 90,000 records, a third of them failed. 销帐 on all of them
// deselects the failed ones and sends the first debited record; the press-to-request time is
// printed for the record (the benchmark holds the figures).
TEST_F(BankDebitTest, WriteOffOfNinetyThousandImportedRecordsSendsTheFirstDebitedRecord) {
    ASSERT_NE(ShowDebit(), nullptr);
    constexpr int kCount = 90000;
    const QStringList titles = {"导出标志", "代扣结果", "户号", "用户名称", "销帐金额"};
    const ResultSetBuilder columns(QStringList{"代扣ID"} + titles);
    client.Server().SetHandler(17294, [columns](const ParsedRequest&) { return DevReply::Of(columns); });
    QByteArray file = BankDebitFile::Header("2024-12-05 14:03:07", QByteArray::number(kCount), "900000.00");
    for (int i = 0; i < kCount; ++i) {
        file += BankDebitFile::RecordLine(
            200001 + i, {"1", i % 3 == 1 ? "0" : "1", QByteArray::number(500000 + i), Gbk("王鋦"), "10.00"}, 0);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("returned.txt");
    testutil::WriteFile(path, file);
    FileDialog::Hook dialogs;
    dialogs.PushFileName(path);
    Click(SFXX_BankDebit::IDC_IMPORT);
    SkinListCtrl& list = List(SFXX_BankPage::kWriteOff);
    ASSERT_EQ(list.GetItemCount(), kCount);
    list.SelectAllItems();
    QApplication::processEvents();

    // The server takes the first record and answers with no row, which ends the loop quietly.
    QElapsedTimer pressed;
    std::atomic<qint64> firstAt{-1};
    client.Server().SetHandler(17304, [&](const ParsedRequest&) {
        qint64 none = -1;
        firstAt.compare_exchange_strong(none, pressed.elapsed());
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    const int mark = Mark();
    pressed.start();
    ModuleTest::Click(*bank, 1074);
    ASSERT_TRUE(client.Server().WaitForRequest(17304, 60000, mark).has_value());
    std::printf("[ figure   ] 销帐, %d imported records, a third failed: press -> first 17304 in %lld ms\n", kCount,
                static_cast<long long>(firstAt.load()));
    WaitIdle();
    EXPECT_EQ(FirstParams(mark, 17304), QList<QByteArray>{"200001"});
    EXPECT_EQ(list.GetSelectedCount(), UINT(kCount - kCount / 3));
    EXPECT_FALSE(list.GetItemState(1, LVIS_SELECTED));
    EXPECT_TRUE(list.GetItemState(kCount - 1, LVIS_SELECTED));
}
