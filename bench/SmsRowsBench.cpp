// The phone-list import's grid on 60,000 rows: its filling, 全选, 反选 and 删除, each beside the
// same on a bare Qt model and view (BareGrid) in the same run, a floor that owes nothing to the
// grid (a row-by-row selection once took minutes on such a list):
//   SmsRows_Fill       DXPT_SmsImport::ReadWorkbook of a 60,000-record workbook into the grid
//                      of a shown dialog, painted
//   SmsRows_SelectAll  全选 on the filled grid with every other row selected, painted
//   SmsRows_Invert     反选 on the same
//   SmsRows_Delete     删除 on the same: 30,000 rows out, 30,000 kept
//   SmsRows_*Floor     the same on the bare grid: the workbook read by FreeXL into its model;
//                      the selection cleared, then QTableView::selectAll; the selection cleared,
//                      then the rows that were not selected selected in one call; the selected
//                      rows taken out of the model in one reset; each painted (the selection is
//                      cleared first since Qt compares an old selection with a new one range by
//                      range, which on 30,000 ranges takes seconds)
// The selection every pass starts from is one range a row, as Ctrl-clicks leave it.
#include "BareGrid.h"
#include "CoreTurns.h"
#include "DXPT_SmsImport.h"
#include "GbkText.h"
#include "ListModel.h"
#include "ListView.h"
#include "QtBenchMain.h"
#include "SkinLibrary.h"
#include "SmsImportDialog.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// --- the floors ---------------------------------------------------------------------------------

// The bare grid as large as the dialog's, with its font, columns, texts and settings; the dialog
// is gone before anything is timed.
std::unique_ptr<smsbench::BareGrid> ShownBareGrid() {
    auto dialog = ShownDialog();
    if (!Fill(*dialog)) return nullptr;
    auto grid = std::make_unique<smsbench::BareGrid>(*dialog->List().View(), GbkText::ToUnicode(dialog->m_template),
                                                     GbkText::ToUnicode(dialog->m_start), GbkText::ToUnicode(dialog->m_end),
                                                     QString::number(dialog->m_retry));
    dialog->DestroyWindow();
    dialog.reset();
    QApplication::processEvents();
    return grid;
}

bool FillBare(smsbench::BareGrid& grid) { return grid.Fill(QFile::encodeName(SmsWorkbook()), kSmsRows); }

void SmsRows_FillFloor(benchmark::State& state) {
    if (SmsWorkbook().isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    auto grid = ShownBareGrid();
    if (!grid) {
        state.SkipWithError("the dialog's grid was not filled");
        return;
    }
    // On each core in turn, as the import's floor (XlsImport_Floor): the import spreads over two.
    smsbench::CoreTurns cores;
    for (auto _ : state) {
        state.PauseTiming();
        const bool warmed = !cores.Next() || FillBare(*grid);
        state.ResumeTiming();
        if (!warmed || !FillBare(*grid)) {
            state.SkipWithError("the bare grid was not filled");
            break;
        }
    }
}
QT_BENCHMARK(SmsRows_FillFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename Act, typename Check>
void TimeOnFilledBareGrid(benchmark::State& state, bool refill, Act act, Check check) {
    if (SmsWorkbook().isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    auto grid = ShownBareGrid();
    if (!grid || !FillBare(*grid)) {
        state.SkipWithError("the bare grid was not filled");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (refill && !FillBare(*grid)) {
            state.SkipWithError("the bare grid was not filled");
            break;
        }
        smsbench::SelectEveryOtherRow(grid->View());
        QApplication::processEvents();
        state.ResumeTiming();
        act(*grid);
        QApplication::processEvents();
        state.PauseTiming();
        const bool ok = check(*grid);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the bare grid did not do the work");
            break;
        }
    }
}

int SelectedRowCount(smsbench::BareGrid& grid) {
    int count = 0;
    for (char flag : smsbench::SelectedFlags(grid.View())) count += flag;
    return count;
}

void SmsRows_SelectAllFloor(benchmark::State& state) {
    TimeOnFilledBareGrid(
        state, false,
        [](smsbench::BareGrid& g) {
            // Cleared first: Qt compares the old selection with the new range by range.
            g.View().selectionModel()->clearSelection();
            g.View().selectAll();
        },
        [](smsbench::BareGrid& g) { return SelectedRowCount(g) == kSmsRows; });
}
QT_BENCHMARK(SmsRows_SelectAllFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void SmsRows_InvertFloor(benchmark::State& state) {
    TimeOnFilledBareGrid(
        state, false,
        [](smsbench::BareGrid& g) {
            const std::vector<char> selected = smsbench::SelectedFlags(g.View());
            const QAbstractItemModel& model = g.Model();
            const int last = model.columnCount() - 1;
            QItemSelection others;
            for (int row = 0; row < int(selected.size());) {
                if (selected[size_t(row)]) {
                    ++row;
                    continue;
                }
                int end = row;
                while (end + 1 < int(selected.size()) && !selected[size_t(end + 1)]) ++end;
                others.append(QItemSelectionRange(model.index(row, 0), model.index(end, last)));
                row = end + 1;
            }
            g.View().selectionModel()->clearSelection();
            g.View().selectionModel()->select(others, QItemSelectionModel::Select);
        },
        [](smsbench::BareGrid& g) {
            const std::vector<char> selected = smsbench::SelectedFlags(g.View());
            return SelectedRowCount(g) == kSmsRows / 2 && selected.size() > 1 && selected[1] && !selected[0];
        });
}
QT_BENCHMARK(SmsRows_InvertFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void SmsRows_DeleteFloor(benchmark::State& state) {
    TimeOnFilledBareGrid(
        state, true, [](smsbench::BareGrid& g) { g.Model().RemoveFlagged(smsbench::SelectedFlags(g.View())); },
        [](smsbench::BareGrid& g) { return g.Model().rowCount() == kSmsRows / 2; });
}
QT_BENCHMARK(SmsRows_DeleteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace
