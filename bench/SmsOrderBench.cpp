// 创建 of the SMS order page over a big office's phone list, and what the client holds for it:
//   SmsOrder_Press/N        N recipients imported from a text file (文件导入, untimed); the press of
//                           创建 until its first request has gone, and the window painted after it
//   SmsOrder_PressFloor/N   a bare Qt model and table view shown with the same N rows: every row
//                           selected, the first row's name and number read into a request, the
//                           view painted after it
//   SmsOrder_Memory/N       resident growth of the page holding an imported list of N phones with
//                           names of ten characters (the biggest list a big office has), then
//                           while 创建 sends its rows; beside the file's own size (the floor)
// 文件导入 as the clerk meets it, the page shown in a window of a clerk's screen size, from the press
// to the rows painted, with the longest time the window went without painting or answering
// (`longest_turn_ms`: its event loop did not turn):
//   SmsOrder_TextImport/N        a list of N phones with names of ten characters
//   SmsOrder_TextImportFloor/N   a bare Qt model and table view taking the same list: read, split
//                                into its rows and inserted with Qt's own calls, then painted
//   SmsOrder_TextImportRefused/N N lines of one-character names and numbers (64 MB of them), refused
//   SmsOrder_MemoryRefused/N     the resident peak over that refusal, beside the file's size
// No server: the page's requests find no main window and go nowhere, its answers are handed to it
// as the connection hands them.
#include "DXPT_SmsCreate.h"
#include "FileDialog.h"
#include "GbkText.h"
#include "HostedPage.h"
#include "PaintCounter.h"
#include "QtBenchMain.h"
#include "ResidentMemory.h"
#include "ResultSetBuilder.h"

#include "ListView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ten-character names (GBK) and eleven-digit numbers, one recipient a line, CR LF.
const char* const kSurnames = "张王李赵刘陈杨黄周吴";
const char* const kGiven = "建华明芳强伟静丽军磊洋勇艳杰娟涛超秀英敏";

QByteArray Name(int i) {
    QString name;
    const QString surnames = QString::fromUtf8(kSurnames);
    const QString given = QString::fromUtf8(kGiven);
    name += surnames[i % surnames.size()];
    for (int k = 1; k < 10; ++k) name += given[(i / (k * 3 + 1) + k) % given.size()];
    return GbkText::FromUnicode(name);
}

QByteArray Mobile(int i) { return "13" + QByteArray::number(100000000 + i * 7 % 900000000); }

// The list file `name` in the benchmark's folder, written once by `write`; empty when it cannot
// be written.
const QString& ListFile(const QString& name, const std::function<bool(QFile&)>& write) {
    static QTemporaryDir dir;
    static std::map<QString, QString> paths;
    auto it = paths.find(name);
    if (it != paths.end()) return it->second;
    const QString path = dir.filePath(name);
    QFile f(path);
    const bool written = f.open(QIODevice::WriteOnly) && write(f);
    return paths.emplace(name, written ? path : QString()).first->second;
}

// The list of `phones` lines.
const QString& PhoneList(int phones) {
    return ListFile(QStringLiteral("phones%1.txt").arg(phones), [phones](QFile& f) {
        QByteArray bytes;
        bytes.reserve(qsizetype(phones) * 36);
        for (int i = 0; i < phones; ++i) bytes += Name(i) + '\t' + Mobile(i) + "\r\n";
        return f.write(bytes) == bytes.size();
    });
}

// A list of `rows` lines of one-character names and numbers ("a 1"): the most rows 64 MB holds.
const QString& ShortLinesList(qint64 rows) {
    return ListFile(QStringLiteral("short%1.txt").arg(rows), [rows](QFile& f) {
        const QByteArray piece = QByteArray("a 1\n").repeated(1 << 16);
        bool written = true;
        for (qint64 done = 0; written && done < rows; done += 1 << 16) {
            const qint64 n = std::min<qint64>(1 << 16, rows - done);
            written = f.write(piece.constData(), n * 4) == n * 4;
        }
        return written;
    });
}

class Page : public DXPT_SmsCreate {
public:
    void Answer(uint32_t code, const QByteArray& table) {
        OnReply(code, reinterpret_cast<const uint8_t*>(table.constData()), int(table.size()));
    }
};

// The page shown in a window of a clerk's screen size.
struct ShownPage : HostedPage<Page> {
    ShownPage() : HostedPage(1200, 900) { Show(); }
    // 文件导入 of the list, as the clerk picks it.
    bool Import(const QString& path, int phones) {
        FileDialog::Hook files;
        files.PushFileName(path);
        page.ImportTextFile();
        QApplication::processEvents();
        return page.Recipients().GetItemCount() == phones;
    }
};

void SmsOrder_Press(benchmark::State& state) {
    const int phones = int(state.range(0));
    const QString& path = PhoneList(phones);
    if (path.isEmpty()) {
        state.SkipWithError("the phone list could not be written");
        return;
    }
    ShownPage shown;
    if (!shown.Import(path, phones)) {
        state.SkipWithError("the list was not imported whole");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        shown.page.Recipients().SetItemState(-1, 0, LVIS_SELECTED);
        QApplication::processEvents();
        state.ResumeTiming();
        shown.page.CreateOrder();
        QApplication::processEvents();
    }
    if (shown.page.Recipients().GetSelectedCount() != UINT(phones)) state.SkipWithError("创建 did not take every row");
}

// --- the floor: a bare Qt model and view -------------------------------------------------------

class BareModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::endInsertRows;
    std::vector<std::pair<QByteArray, QByteArray>> rows;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.column() == 0) return {};
        const auto& row = rows[size_t(index.row())];
        return GbkText::ToUnicode(index.column() == 1 ? row.first : row.second);
    }
};

void SmsOrder_PressFloor(benchmark::State& state) {
    const int phones = int(state.range(0));
    BareModel model;
    model.rows.reserve(size_t(phones));
    for (int i = 0; i < phones; ++i) model.rows.emplace_back(Name(i), Mobile(i));
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(400, 600);
    view.show();
    QApplication::processEvents();
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.clearSelection();
        QApplication::processEvents();
        state.ResumeTiming();
        view.selectAll();
        const QItemSelection selection = view.selectionModel()->selection();
        const int row = selection.isEmpty() ? -1 : selection.front().top();
        const QByteArray request = "'" + GbkText::FromUnicode(model.index(row, 1).data().toString()) + "''" +
                                   GbkText::FromUnicode(model.index(row, 2).data().toString()) + "'";
        bytes += request.size();
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(bytes);
}

// --- 文件导入 as the clerk meets it -------------------------------------------------------------

// The longest time the application's thread went without turning its event loop (no paint, no
// timer, no answer to the window system) while it lives: a timer due every millisecond notes
// the gap since its last turn.
class TurnMeter {
public:
    TurnMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Turned(); });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Counts the last stretch up to now.
    qint64 LongestNs() {
        Turned();
        return m_longest;
    }

private:
    void Turned() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The event loop turned until `widget` has painted since `before`, at most 10 s.
bool TurnUntilPainted(const PaintCounter& counter, int64_t before) {
    QElapsedTimer waited;
    waited.start();
    while (counter.paints == before && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return counter.paints != before;
}

// 文件导入 of a list, from the press to its rows painted, the window shown; the longest turn of
// the event loop meanwhile.
void ImportAsTheClerkDoes(benchmark::State& state, const QString& path, int expectedRows) {
    if (path.isEmpty()) {
        state.SkipWithError("the phone list could not be written");
        return;
    }
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownPage>();
        PaintCounter paints(shown->page.Recipients().View()->viewport());
        FileDialog::Hook files;
        files.PushFileName(path);
        QApplication::processEvents();
        const int64_t before = paints.paints;
        state.ResumeTiming();
        TurnMeter meter;
        shown->page.ImportTextFile();
        if (expectedRows > 0 && !TurnUntilPainted(paints, before)) {
            state.SkipWithError("the list was not painted");
            return;
        }
        longest = std::max(longest, meter.LongestNs());
        state.PauseTiming();
        if (shown->page.Recipients().GetItemCount() != expectedRows) {
            state.SkipWithError("the list did not take what it should");
            return;
        }
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = double(longest) / 1e6;
}

void SmsOrder_TextImport(benchmark::State& state) {
    const int phones = int(state.range(0));
    ImportAsTheClerkDoes(state, PhoneList(phones), phones);
}

// 64 MB of the shortest lines: refused, its window answering meanwhile.
void SmsOrder_TextImportRefused(benchmark::State& state) {
    ImportAsTheClerkDoes(state, ShortLinesList(state.range(0)), 0);
}

// The floor: a bare Qt model and table view shown as the page's list is, the file read and split
// into its rows with Qt's own calls on the application's thread, the rows inserted in one go and
// painted. `insert_turn_ms` is the turn of the insertion and its paint alone, which any Qt view
// given the rows at once pays.
void SmsOrder_TextImportFloor(benchmark::State& state) {
    const int phones = int(state.range(0));
    const QString& path = PhoneList(phones);
    if (path.isEmpty()) {
        state.SkipWithError("the phone list could not be written");
        return;
    }
    qint64 longest = 0;
    qint64 insertTurn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<BareModel>();
        auto view = std::make_unique<QTableView>();
        view->setModel(model.get());
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->resize(400, 600);
        view->show();
        PaintCounter paints(view->viewport());
        QApplication::processEvents();
        const int64_t before = paints.paints;
        state.ResumeTiming();
        TurnMeter meter;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the phone list could not be read");
            return;
        }
        const QByteArray bytes = file.readAll();
        std::vector<std::pair<QByteArray, QByteArray>> rows;
        for (const QByteArray& line : bytes.split('\n')) {
            const QList<QByteArray> pieces = line.simplified().split(' ');
            if (pieces.size() >= 2) rows.emplace_back(pieces[0], pieces[1]);
        }
        QElapsedTimer insert;
        insert.start();
        model->beginInsertRows(QModelIndex(), 0, int(rows.size()) - 1);
        model->rows = std::move(rows);
        model->endInsertRows();
        if (!TurnUntilPainted(paints, before)) {
            state.SkipWithError("the view was not painted");
            return;
        }
        insertTurn = std::max(insertTurn, insert.nsecsElapsed());
        longest = std::max(longest, meter.LongestNs());
        state.PauseTiming();
        if (model->rowCount() != phones) {
            state.SkipWithError("the view did not take every row");
            return;
        }
        view.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = double(longest) / 1e6;
    state.counters["insert_turn_ms"] = double(insertTurn) / 1e6;
}

// --- memory ------------------------------------------------------------------------------------

// The peak taken back to what is resident now; false where the kernel does not offer it.
bool ResetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    return bool(refs.flush());
}

long PeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    }
    return -1;
}

void SmsOrder_Memory(benchmark::State& state) {
    const int phones = int(state.range(0));
    const QString& path = PhoneList(phones);
    if (path.isEmpty()) {
        state.SkipWithError("the phone list could not be written");
        return;
    }
    const double fileBytes = double(QFile(path).size());
    auto shown = std::make_unique<ShownPage>();
    const QByteArray order = ResultSetBuilder(QStringList{"工单号"}).AddRow({"2001"}).ToWire();
    const QByteArray accepted = ResultSetBuilder::Outcome(1, QString(), QString()).ToWire();
    constexpr int kSent = 100000;
    for (auto _ : state) {
        const long before = ResidentMemory::TrimmedBytes();
        const bool peakKept = ResetPeak();
        if (!shown->Import(path, phones)) {
            state.SkipWithError("the list was not imported whole");
            return;
        }
        const long peak = PeakBytes();
        const long loaded = ResidentMemory::TrimmedBytes();
        // 创建, the order's answer, then the answers of the first rows.
        shown->page.CreateOrder();
        QApplication::processEvents();
        shown->page.Answer(DXPT_SmsCreate::MSG_SMS_ORDER_NEW, order);
        long sendingPeak = 0;
        for (int i = 0; i < kSent; ++i) {
            shown->page.Answer(DXPT_SmsCreate::MSG_SMS_RECIPIENT, accepted);
            if (i % 1000 == 0) {
                QApplication::processEvents();
                if (i % 20000 == 0) sendingPeak = std::max(sendingPeak, ResidentMemory::TrimmedBytes());
            }
        }
        QApplication::processEvents();
        sendingPeak = std::max(sendingPeak, ResidentMemory::TrimmedBytes());
        state.counters["held_MB"] = double(loaded - before) / 1e6;
        state.counters["import_peak_MB"] = peakKept && peak > 0 ? double(peak - before) / 1e6 : -1;
        state.counters["sending_MB"] = double(sendingPeak - before) / 1e6;
        state.counters["file_MB"] = fileBytes / 1e6;
        state.counters["held_per_file"] = double(loaded - before) / fileBytes;
    }
}

// The same 64 MB of the shortest lines, refused: what the attempt takes at its peak.
void SmsOrder_MemoryRefused(benchmark::State& state) {
    const QString& path = ShortLinesList(state.range(0));
    if (path.isEmpty()) {
        state.SkipWithError("the phone list could not be written");
        return;
    }
    const double fileBytes = double(QFile(path).size());
    auto shown = std::make_unique<ShownPage>();
    for (auto _ : state) {
        const long before = ResidentMemory::TrimmedBytes();
        const bool peakKept = ResetPeak();
        FileDialog::Hook files;
        files.PushFileName(path);
        shown->page.ImportTextFile();
        QApplication::processEvents();
        const long peak = PeakBytes();
        if (shown->page.Recipients().GetItemCount() != 0) {
            state.SkipWithError("the list was taken");
            return;
        }
        state.counters["refused_peak_MB"] = peakKept && peak > 0 ? double(peak - before) / 1e6 : -1;
        state.counters["held_MB"] = double(ResidentMemory::TrimmedBytes() - before) / 1e6;
        state.counters["file_MB"] = fileBytes / 1e6;
    }
}

}  // namespace

QT_BENCHMARK(SmsOrder_Press)->Arg(580000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsOrder_PressFloor)->Arg(580000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsOrder_TextImport)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsOrder_TextImportFloor)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsOrder_TextImportRefused)->Arg(qint64(64) << 18)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsOrder_Memory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
QT_BENCHMARK(SmsOrder_MemoryRefused)->Arg(qint64(64) << 18)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
