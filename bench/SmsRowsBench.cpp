// 全选, 反选 and 删除 of the phone-list import on 60,000 rows, each beside the import that filled
// the grid, in the same run (a row-by-row selection once took minutes on such a list):
//   SmsRows_Fill       DXPT_SmsImport::ReadWorkbook of a 60,000-record workbook into the grid
//                      of a shown dialog, painted
//   SmsRows_SelectAll  全选 on the filled grid with every other row selected, painted
//   SmsRows_Invert     反选 on the same
//   SmsRows_Delete     删除 on the same: 30,000 rows out, 30,000 kept
// The selection every pass starts from is one range a row, as Ctrl-clicks leave it.
#include "DXPT_SmsImport.h"
#include "ListModel.h"
#include "ListView.h"
#include "QtBenchMain.h"
#include "SkinLibrary.h"
#include "SmsImportDialog.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSmsRows = 60000;

const QString& SmsWorkbook() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("phones.xls"));
        return smsbench::WritePhoneWorkbook(p, kSmsRows) ? p : QString();
    }();
    return path;
}

std::unique_ptr<DXPT_SmsImport> ShownDialog() {
    SkinLibrary::Load(QStringLiteral(TARNWICK_BENCH_BIN_DIR "/source/Skin.rcc"));
    return smsbench::ShownImportDialog(SmsWorkbook());
}

bool Fill(DXPT_SmsImport& dialog) { return smsbench::FillGrid(dialog, kSmsRows); }

// Every other row selected, quietly, as the user's clicks would have left it.
void SelectEveryOtherRow(DXPT_SmsImport& dialog) {
    ListModel* model = dialog.List().Model();
    QItemSelection scattered;
    const int last = model->ColumnCount() - 1;
    for (int row = 0; row < model->RowCount(); row += 2) scattered.select(model->index(row, 0), model->index(row, last));
    QItemSelectionModel* sm = dialog.List().View()->selectionModel();
    const QSignalBlocker quiet(sm);
    sm->clearSelection();
    sm->select(scattered, QItemSelectionModel::Select);
}

void SmsRows_Fill(benchmark::State& state) {
    if (SmsWorkbook().isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    auto dialog = ShownDialog();
    for (auto _ : state) {
        if (!Fill(*dialog)) {
            state.SkipWithError("the grid was not filled");
            break;
        }
    }
}
QT_BENCHMARK(SmsRows_Fill)->Unit(benchmark::kMillisecond)->UseRealTime();

// One of the three buttons' handlers, timed with the paint after it.
template <typename Act, typename Check>
void TimeOnFilledGrid(benchmark::State& state, bool refill, Act act, Check check) {
    if (SmsWorkbook().isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    auto dialog = ShownDialog();
    if (!Fill(*dialog)) {
        state.SkipWithError("the grid was not filled");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (refill && !Fill(*dialog)) {
            state.SkipWithError("the grid was not filled");
            break;
        }
        SelectEveryOtherRow(*dialog);
        QApplication::processEvents();
        state.ResumeTiming();
        act(*dialog);
        QApplication::processEvents();
        state.PauseTiming();
        const bool ok = check(*dialog);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the button did not do its work");
            break;
        }
    }
}

void SmsRows_SelectAll(benchmark::State& state) {
    TimeOnFilledGrid(
        state, false, [](DXPT_SmsImport& d) { d.SelectAllRows(); },
        [](DXPT_SmsImport& d) { return d.List().GetSelectedCount() == UINT(kSmsRows); });
}
QT_BENCHMARK(SmsRows_SelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void SmsRows_Invert(benchmark::State& state) {
    TimeOnFilledGrid(
        state, false, [](DXPT_SmsImport& d) { d.InvertSelection(); },
        [](DXPT_SmsImport& d) {
            return d.List().GetSelectedCount() == UINT(kSmsRows / 2) && d.List().GetItemState(1, LVIS_SELECTED);
        });
}
QT_BENCHMARK(SmsRows_Invert)->Unit(benchmark::kMillisecond)->UseRealTime();

void SmsRows_Delete(benchmark::State& state) {
    TimeOnFilledGrid(
        state, true, [](DXPT_SmsImport& d) { d.DeleteImportRows(); },
        [](DXPT_SmsImport& d) { return d.List().GetItemCount() == kSmsRows / 2; });
}
// Each pass reads the workbook again first (untimed): a few passes are enough.
QT_BENCHMARK(SmsRows_Delete)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace
