// 创建 of the phone-list import takes its rows out of the grid one by one: the first selected
// row is sent, and the answer finds the row it went out with by its mark and deletes it. Here
// on a tenth and on the whole of a full sheet (65,535 records), each beside a floor of the
// same size in the same run:
//   SmsTakeOut_Rows/N   every row selected, then taken out as 创建 takes them, painted after
//   SmsTakeOut_Floor/N  one pass reading each row's mark and the two texts a request carries
// and the same with painting, the window shown as the clerk sees it and the event loop run after
// each row, as it runs between one answer and the next, so that every paint it asks for is made:
//   SmsTakeOut_Painted/N       the rows taken out as 创建 takes them
//   SmsTakeOut_PaintedFloor/N  a bare Qt model and table view holding the same rows, shown with
//                              the grid's size, columns and font, every row selected, the first
//                              row removed one by one, left to itself: painted after every row
// and sent as the clerk meets it, against the stand-in server (in this process, over loopback):
//   SmsTakeOut_Sent/N   全选 and 创建 on the dialog shown, until the last row left and the list
//                       was painted empty: every answer takes its row out and the list is drawn
//                       as it holds its rows (`longest_unpainted_ms`: the longest time the rows
//                       area went without a paint while rows left)
// Each counts the paints of the rows area ("paints").
// The grid is filled from a workbook before each pass (untimed).
#include "DXPT_SmsImport.h"
#include "LoggedInClient.h"
#include "PaintCounter.h"
#include "QtBenchMain.h"
#include "SkinLibrary.h"
#include "SmsImportDialog.h"

#include "ListView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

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

// Fills the grid anew and selects every row, as the clerk does before 创建; untimed by the caller.
bool RefillAllSelected(benchmark::State& state, DXPT_SmsImport& dialog, int records) {
    if (!smsbench::FillGrid(dialog, records)) {
        state.SkipWithError("the grid was not filled");
        return false;
    }
    dialog.SelectAllRows();
    QApplication::processEvents();
    return true;
}

void SmsTakeOut_Rows(benchmark::State& state) {
    auto dialog = Filled(state);
    if (!dialog) return;
    const int records = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!RefillAllSelected(state, *dialog, records)) break;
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

void SmsTakeOut_Painted(benchmark::State& state) {
    auto dialog = Filled(state);
    if (!dialog) return;
    const int records = int(state.range(0));
    ListCtrl& list = dialog->List();
    PaintCounter counter(list.View()->viewport());
    int64_t paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!RefillAllSelected(state, *dialog, records)) break;
        const int64_t paintsBefore = counter.paints;
        state.ResumeTiming();
        int64_t bytes = 0;
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(-1, LVNI_SELECTED)) {
            bytes += list.GetItemText(row, 1).size() + list.GetItemText(row, 2).size();
            const LVFINDINFO sent{LVFI_PARAM, LPARAM(list.GetItemData(row))};
            list.DeleteItem(list.FindItem(&sent));
            QApplication::processEvents();
        }
        QApplication::processEvents();
        state.PauseTiming();
        paints += counter.paints - paintsBefore;
        state.ResumeTiming();
        benchmark::DoNotOptimize(bytes);
        if (list.GetItemCount() != 0) {
            state.SkipWithError("rows were left");
            break;
        }
    }
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}

// The longest time between two paints of a widget while it is watched.
class PaintGaps : public QObject {
public:
    explicit PaintGaps(QWidget* widget) { widget->installEventFilter(this); }
    void Start() {
        m_clock.start();
        m_last = 0;
        longest = 0;
    }
    qint64 longest = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && m_clock.isValid()) {
            const qint64 now = m_clock.elapsed();
            longest = std::max(longest, now - m_last);
            m_last = now;
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

// The client logged in to the stand-in server, for the whole run.
LoggedInClient* Client(benchmark::State& state) {
    static LoggedInClient* client = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* made = new LoggedInClient;
        QString error;
        if (made->Start(&error)) {
            client = made;
            QtBench::AtEnd([made] { delete made; });
        } else {
            delete made;
            state.SkipWithError(("the client did not log in: " + error).toStdString().c_str());
        }
    }
    return client;
}

void SmsTakeOut_Sent(benchmark::State& state) {
    LoggedInClient* client = Client(state);
    if (!client) return;
    const int records = int(state.range(0));
    // Numbers the server accepts (it refuses one of the other workbook's).
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sent%1.xls").arg(records));
    if (!QFile::exists(path) && !smsbench::WritePhoneWorkbook(path, records, 13900000000.0)) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    SkinLibrary::Load(QStringLiteral(TARNWICK_BENCH_BIN_DIR "/source/Skin.rcc"));
    auto dialog = smsbench::ShownImportDialog(path);
    ListCtrl& list = dialog->List();
    PaintCounter counter(list.View()->viewport());
    PaintGaps gaps(list.View()->viewport());
    int64_t paints = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!RefillAllSelected(state, *dialog, records)) break;
        const int64_t paintsBefore = counter.paints;
        const int sentBefore = client->Server().RecordCount();
        gaps.Start();
        state.ResumeTiming();
        dialog->SendSelectedImportRows();
        while (list.GetItemCount() > 0 && dialog->Sending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        state.PauseTiming();
        longest = std::max(longest, gaps.longest);
        paints += counter.paints - paintsBefore;
        const int sent = client->Server().RecordCount() - sentBefore;
        state.ResumeTiming();
        if (list.GetItemCount() != 0 || sent < records) {
            state.SkipWithError("rows were left");
            break;
        }
    }
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
    state.counters["longest_unpainted_ms"] = double(longest);
}

// The grid's rows as a bare model holds them: their texts, decoded once.
class BareRows : public QAbstractTableModel {
public:
    std::deque<std::vector<QString>> rows;
    int columns = 0;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return rows[size_t(index.row())][size_t(index.column())];
    }
    void RemoveFirst() {
        beginRemoveRows(QModelIndex(), 0, 0);
        rows.pop_front();
        endRemoveRows();
    }
};

void SmsTakeOut_PaintedFloor(benchmark::State& state) {
    auto dialog = Filled(state);
    if (!dialog) return;
    const int records = int(state.range(0));
    if (!smsbench::FillGrid(*dialog, records)) {
        state.SkipWithError("the grid was not filled");
        return;
    }
    ListCtrl& list = dialog->List();
    std::vector<std::vector<QString>> texts(static_cast<size_t>(records));
    for (int row = 0; row < records; ++row) {
        for (int c = 0; c < list.GetColumnCount(); ++c) texts[size_t(row)].push_back(list.GetItemTextW(row, c));
    }
    QTableView view;
    view.setFont(list.View()->font());
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setWordWrap(false);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(list.View()->RowHeight());
    view.resize(list.View()->size());
    PaintCounter counter(view.viewport());
    int64_t paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BareRows model;
        model.columns = list.GetColumnCount();
        model.rows.assign(texts.begin(), texts.end());
        view.setModel(&model);
        for (int c = 0; c < model.columns; ++c) view.setColumnWidth(c, list.GetColumnWidth(c));
        view.show();
        view.selectAll();
        QApplication::processEvents();
        const int64_t paintsBefore = counter.paints;
        state.ResumeTiming();
        while (model.rowCount() > 0) {
            model.RemoveFirst();
            QApplication::processEvents();
        }
        QApplication::processEvents();
        state.PauseTiming();
        paints += counter.paints - paintsBefore;
        view.setModel(nullptr);
        state.ResumeTiming();
    }
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}

}  // namespace

QT_BENCHMARK(SmsTakeOut_Rows)->Arg(6553)->Arg(65535)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsTakeOut_Floor)->Arg(6553)->Arg(65535)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsTakeOut_Painted)->Arg(6553)->Arg(65535)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsTakeOut_Sent)->Arg(6553)->Arg(65535)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Left to itself the bare view paints its whole rows area after every row: a tenth is enough.
QT_BENCHMARK(SmsTakeOut_PaintedFloor)->Arg(6553)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
