// A returned bank file read into the write-off list of 银行代扣, beside its floor, both in the
// same run: 100,000 record lines of the 21 fields behind the header, GBK names and banks.
//   BankFile_Import  SFXX_BankDebit::ImportResultFile into the page's shown write-off list
//   BankFile_Floor   the same file read and its bytes converted from GBK in one plain pass
#include "BankDebitFile.h"
#include "GbkText.h"
#include "HostedPage.h"
#include "QtBenchMain.h"
#include "SFXX_BankDebit.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLines = 100000;

const char* const kTitles[] = {"导出标志", "代扣结果", "户号", "用户名称", "收款方开户名称", "收款方开户行",
                               "收款方银行帐号", "对方开户名称", "对方开户行", "对方银行帐号", "月份",
                               "基本水费", "附加费", "违约金", "合计金额", "上次结存", "销帐金额",
                               "结存金额", "发生水量", "备注", "水量ID"};

// The file, written once into a folder that lives as long as the program.
const QString& BankFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("returned.txt");
        const char* const names[] = {"刘建华", "王鋦", "孙丽", "周志刚", "吴敏", "郑海涛"};
        const char* const banks[] = {"工商银行", "农业银行", "建设银行"};
        QByteArray file = BankDebitFile::Header("2024-12-05 14:03:07", QByteArray::number(kLines), "5400000.00");
        file.reserve(kLines * 220);
        for (int i = 0; i < kLines; ++i) {
            const QByteArray name = GbkText::FromUtf8(names[i % 6]);
            const QByteArray bank = GbkText::FromUtf8(banks[i % 3]);
            const QList<QByteArray> cells = {
                "1", i % 7 ? "1" : "0", "0102" + QByteArray::number(100000 + i), name,
                GbkText::FromUtf8("城市供水有限公司"), GbkText::FromUtf8("工商银行城东支行"), "1202021009001234567", name,
                bank, "62220212020" + QByteArray::number(10000000 + i), "2024-11", "36.90", "17.10", "0.00", "54.00",
                "0.00", "54.00", "0.00", "18", i % 11 ? QByteArray() : GbkText::FromUtf8("表位变更|待核"),
                QByteArray::number(880000 + i)};
            file += BankDebitFile::RecordLine(100000 + i, cells, 0);
        }
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) return QString();
        return p;
    }();
    return path;
}

// The page shown in a window, its write-off list with the server's columns.
struct Page : HostedPage<SFXX_BankDebit> {
    Page() : HostedPage(1200, 1000) {
        SkinListCtrl& list = page.List(SFXX_BankPage::kWriteOff);
        int column = 1;
        for (const char* title : kTitles) list.InsertColumn(column++, GbkText::FromUtf8(title), LVCFMT_LEFT, 80);
        Show();
    }
    bool Import() {
        const bool ok = page.ImportResultFile(BankFile());
        QApplication::processEvents();  // the list paints what it shows
        return ok && page.List(SFXX_BankPage::kWriteOff).GetItemCount() == kLines;
    }
};

void BankFile_Floor(benchmark::State& state) {
    if (BankFile().isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        QFile f(BankFile());
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file could not be read");
            break;
        }
        const QByteArray bytes = f.readAll();
        const QString text = GbkText::ToUnicode(bytes);
        benchmark::DoNotOptimize(text.constData());
    }
}
QT_BENCHMARK(BankFile_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BankFile_Import(benchmark::State& state) {
    if (BankFile().isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    auto page = std::make_unique<Page>();
    page->Import();  // fonts and glyphs loaded before the clock runs
    for (auto _ : state) {
        if (!page->Import()) {
            state.SkipWithError("the list was not filled");
            break;
        }
    }
}
QT_BENCHMARK(BankFile_Import)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
