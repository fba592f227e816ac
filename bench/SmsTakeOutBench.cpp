// 创建 of the phone-list import takes its rows out of the grid one by one: the first selected
// row is sent, and the answer finds the row it went out with by its mark and deletes it. Here
// on a tenth and on the whole of a full sheet (65,535 records), each beside a floor of the
// same size in the same run:
//   SmsTakeOut_Rows/N   every row selected, then taken out as 创建 takes them, painted after
//   SmsTakeOut_Floor/N  one pass reading each row's mark and the two texts a request carries
// The grid is filled from a workbook before each pass (untimed).
#include "DXPT_SmsImport.h"
#include "QtBenchMain.h"
#include "SkinLibrary.h"
#include "SmsImportDialog.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QString& Workbook(int records) {
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    auto it = paths.find(records);
    if (it == paths.end()) {
        const QString p = dir.filePath(QStringLiteral("phones%1.xls").arg(records));
        it = paths.emplace(records, smsbench::WritePhoneWorkbook(p, records) ? p : QString()).first;
    }
    return it->second;
}

std::unique_ptr<DXPT_SmsImport> Filled(benchmark::State& state) {
    const int records = int(state.range(0));
    if (Workbook(records).isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return nullptr;
    }
    SkinLibrary::Load(QStringLiteral(TARNWICK_BENCH_BIN_DIR "/source/Skin.rcc"));
    auto dialog = smsbench::ShownImportDialog(Workbook(records));
    return dialog;
}

void SmsTakeOut_Rows(benchmark::State& state) {
    auto dialog = Filled(state);
    if (!dialog) return;
    const int records = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!smsbench::FillGrid(*dialog, records)) {
            state.SkipWithError("the grid was not filled");
            break;
        }
        dialog->SelectAllRows();
        QApplication::processEvents();
        state.ResumeTiming();
        ListCtrl& list = dialog->List();
        int64_t bytes = 0;
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(-1, LVNI_SELECTED)) {
            bytes += list.GetItemText(row, 1).size() + list.GetItemText(row, 2).size();
            const LVFINDINFO sent{LVFI_PARAM, LPARAM(list.GetItemData(row))};
            list.DeleteItem(list.FindItem(&sent));
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(bytes);
        if (list.GetItemCount() != 0) {
            state.SkipWithError("rows were left");
            break;
        }
    }
}

void SmsTakeOut_Floor(benchmark::State& state) {
    auto dialog = Filled(state);
    if (!dialog) return;
    if (!smsbench::FillGrid(*dialog, int(state.range(0)))) {
        state.SkipWithError("the grid was not filled");
        return;
    }
    ListCtrl& list = dialog->List();
    for (auto _ : state) {
        int64_t bytes = 0;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            bytes += list.GetItemText(row, 1).size() + list.GetItemText(row, 2).size() + int64_t(list.GetItemData(row) & 1);
        }
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

QT_BENCHMARK(SmsTakeOut_Rows)->Arg(6553)->Arg(65535)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsTakeOut_Floor)->Arg(6553)->Arg(65535)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
