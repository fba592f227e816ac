// The row loops of 银行代扣's write-off list on a tenth and on the whole of a big office's
// 90,000 records, each beside a floor of the same size in the same run, so that both the cost
// over the floor and the growth from the tenth to the whole show (a loop paying rows x gaps
// grows a hundredfold where the list grows tenfold):
//   RowLoop_WriteOffStart/N  销帐 pressed with every row selected and every third row failed
//                            (代扣结果 0): the failed rows deselected and the first row sent
//   RowLoop_WriteOff/N       the same, then the server's answer to each row until the loop ends
//   RowLoop_Export/N         导出 of every row: each 17314 answer naming its record, whose rows
//                            are found and written to the file
//   RowLoop_CellFloor/N      one pass reading each row's 代扣结果 cell
//   RowLoop_LineFloor/N      one pass reading each row's every cell, as a record line does
// No server: the page's requests find no main window and go nowhere, the answers are handed to
// the page as the connection hands them.
#include "CRuntime.h"
#include "FileDialog.h"
#include "GbkText.h"
#include "HostedPage.h"
#include "QtBenchMain.h"
#include "ResultSetBuilder.h"
#include "SFXX_BankDebit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

namespace {

const char* const kTitles[] = {"导出标志", "代扣结果", "户号", "用户名称", "收款方开户名称", "收款方开户行",
                               "收款方银行帐号", "对方开户名称", "对方开户行", "对方银行帐号", "月份",
                               "基本水费", "附加费", "违约金", "合计金额", "上次结存", "销帐金额",
                               "结存金额", "发生水量", "备注", "水量ID"};
constexpr int kResultColumn = 2;  // 代扣结果 in the list (column 0 is the hidden id)

void PutCell(QByteArray& out, const QByteArray& text) {
    const auto n = uint32_t(text.size());
    const char length[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    out.append(length, 4);
    out.append(text);
}

class Debit : public SFXX_BankDebit {
public:
    void Answer(uint32_t code, const QByteArray& table) {
        OnReply(code, reinterpret_cast<const uint8_t*>(table.constData()), int(table.size()));
    }
};

// The page shown in a window, its write-off list holding `rows` records with the server's
// columns; every third record failed.
struct Page : HostedPage<Debit> {
    int rows;
    explicit Page(int records) : HostedPage(1200, 1000), rows(records) {
        SkinListCtrl& list = List();
        int column = 1;
        for (const char* title : kTitles) list.InsertColumn(column++, GbkText::FromUtf8(title), LVCFMT_LEFT, 80);
        ListRowBlock block;
        block.cellsPerRow = int(std::size(kTitles));
        block.columnCells.push_back(-1);
        for (int c = 0; c < block.cellsPerRow; ++c) block.columnCells.push_back(c);
        const QByteArray name = GbkText::FromUtf8("刘建华");
        for (int i = 0; i < records; ++i) {
            block.starts.push_back(uint32_t(block.bytes.size()));
            PutCell(block.bytes, "0");
            PutCell(block.bytes, i % 3 == 1 ? "0" : "1");
            PutCell(block.bytes, "0102" + QByteArray::number(100000 + i));
            for (int c = 3; c < block.cellsPerRow; ++c) PutCell(block.bytes, c % 4 ? name : "54.00");
            block.itemData.push_back(DWORD_PTR(100000 + i));
        }
        list.AppendRowBlock(std::move(block));
        Show();
    }
    SkinListCtrl& List() { return page.List(SFXX_BankPage::kWriteOff); }
    void SelectAll() {
        List().SelectAllItems();
        QApplication::processEvents();
    }
};

const QByteArray& Accepted() {
    static const QByteArray table = ResultSetBuilder(QStringList{"结果", "标题", "内容"}).AddRow({"1", "", ""}).ToWire();
    return table;
}

void RowLoop_WriteOffStart(benchmark::State& state) {
    Page p(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        p.SelectAll();
        state.ResumeTiming();
        p.page.RunAction(1074);
    }
    if (p.List().GetSelectedCount() != UINT(p.rows - p.rows / 3)) state.SkipWithError("the failed rows kept their selection");
}

void RowLoop_WriteOff(benchmark::State& state) {
    Page p(int(state.range(0)));
    int64_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.SelectAll();
        state.ResumeTiming();
        p.page.RunAction(1074);
        while (p.page.Cursor(SFXX_BankPage::kWriteOff) != 0) {
            p.page.Answer(SFXX_BankDebit::MSG_DEBIT_WRITE_OFF, Accepted());
            ++sent;
        }
        p.page.Answer(SFXX_BankDebit::MSG_DEBIT_WRITE_OFF, Accepted());  // the last row's answer
        ++sent;
    }
    state.counters["rows"] = double(sent) / double(state.iterations());
    if (sent != int64_t(state.iterations()) * (p.rows - p.rows / 3)) state.SkipWithError("not every debited row was sent");
}

void RowLoop_Export(benchmark::State& state) {
    Page p(int(state.range(0)));
    QTemporaryDir dir;
    FileDialog::Hook files;
    std::vector<QByteArray> answers;
    answers.reserve(size_t(p.rows));
    for (int i = 0; i < p.rows; ++i) {
        answers.push_back(ResultSetBuilder(QStringList{"id"}).AddRow({QString::number(100000 + i)}).ToWire());
    }
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.SelectAll();
        files.PushFileName(dir.filePath(QStringLiteral("export%1.txt").arg(run++)));
        state.ResumeTiming();
        p.page.ExportDebitFile();
        for (const QByteArray& answer : answers) p.page.Answer(SFXX_BankDebit::MSG_DEBIT_EXPORTED, answer);
    }
    if (!p.page.UnwrittenIds().isEmpty()) state.SkipWithError("records without a line");
}

void RowLoop_CellFloor(benchmark::State& state) {
    Page p(int(state.range(0)));
    for (auto _ : state) {
        int debited = 0;
        SkinListCtrl& list = p.List();
        for (int row = 0; row < list.GetItemCount(); ++row) debited += CRuntime::Atoi(list.GetItemText(row, kResultColumn)) > 0;
        benchmark::DoNotOptimize(debited);
    }
}

void RowLoop_LineFloor(benchmark::State& state) {
    Page p(int(state.range(0)));
    for (auto _ : state) {
        int64_t bytes = 0;
        SkinListCtrl& list = p.List();
        const int columns = list.GetColumnCount();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            for (int c = 1; c < columns; ++c) bytes += list.GetItemText(row, c).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

QT_BENCHMARK(RowLoop_WriteOffStart)->Arg(9000)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(RowLoop_WriteOff)->Arg(9000)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(RowLoop_Export)->Arg(9000)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(RowLoop_CellFloor)->Arg(9000)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(RowLoop_LineFloor)->Arg(9000)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();
