// The report list under the reply benchmarks' table (BigReply: 200,000 rows x 10 columns),
// each figure beside its floor measured in the same run:
//   ListFill_Client   inflate + FillListFromResult into a shown list
//   ListFill_Floor    inflate + one pass over the cells
//   ListSort_Client   SortListByColumn on the filled list by the name column (GBK order)
//   ListSort_Floor    std::sort of the same keys
//   ListMemory        resident growth while the filled list is held, once the inflated reply
//                     is released, against the inflated size (counters growth, inflated, ratio)
#include "BigReply.h"
#include "ListCtrl.h"
#include "NetBuffer.h"
#include "ResultReader.h"
#include "ResultSet.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

namespace {

const BigReply& Reply() {
    static const BigReply reply(BigReply::kRows, BigReply::kColumns, 0x10001);
    return reply;
}

// A shown window with a report list, as a page has it.
struct Page {
    Wnd host;
    ListCtrl list;
    NetBuffer scratch;
    int current = -1;
    Page() {
        host.Create(WS_POPUP, Rect{0, 0, 900, 600}, nullptr);
        list.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, Rect{0, 0, 900, 600},
                    &host, 1010);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        host.ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
    bool Fill(const uint8_t* table, int length) {
        const bool ok = ResultReader::FillListFromResult(table, length, &list, &scratch, &current);
        QApplication::processEvents();  // the list paints what it shows
        return ok && list.GetItemCount() == BigReply::kRows;
    }
};

// Inflates the reply's stream into a new block of the announced size.
std::unique_ptr<uint8_t[]> Inflate(uLongf* length) {
    static const QByteArray stream = Reply().Stream();
    *length = uLong(Reply().Result().size());
    std::unique_ptr<uint8_t[]> out(new uint8_t[*length]);
    if (uncompress(out.get(), length, reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())) != Z_OK) {
        return nullptr;
    }
    return out;
}

void ListFill_Floor(benchmark::State& state) {
    Reply();
    for (auto _ : state) {
        uLongf length = 0;
        const auto table = Inflate(&length);
        const ResultSet rs(reinterpret_cast<const char*>(table.get()), int(length));
        std::vector<Cell> cells(size_t(rs.ColumnCount()));
        ResultSet::RowCursor cursor(rs);
        uint64_t sum = 0;
        while (cursor.Next(cells.data())) {
            for (const Cell& c : cells) sum += uint64_t(c.length) + (c.length ? uint8_t(c.data[0]) : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ListFill_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListFill_Client(benchmark::State& state) {
    Page page;
    {
        uLongf length = 0;
        const auto table = Inflate(&length);
        page.Fill(table.get(), int(length));  // fonts and glyphs loaded before the clock runs
    }
    for (auto _ : state) {
        uLongf length = 0;
        const auto table = Inflate(&length);
        if (!page.Fill(table.get(), int(length))) {
            state.SkipWithError("the list was not filled");
            break;
        }
    }
}
BENCHMARK(ListFill_Client)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string_view> Keys() {
    const QByteArray& result = Reply().Result();
    const ResultSet rs(result.constData(), int(result.size()));
    std::vector<Cell> cells(size_t(rs.ColumnCount()));
    std::vector<std::string_view> keys;
    ResultSet::RowCursor cursor(rs);
    while (cursor.Next(cells.data())) {
        const Cell& c = cells[size_t(Reply().TextColumn())];
        keys.emplace_back(c.data, size_t(c.length));
    }
    return keys;
}

void ListSort_Floor(benchmark::State& state) {
    const std::vector<std::string_view> keys = Keys();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string_view> v = keys;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(ListSort_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListSort_Client(benchmark::State& state) {
    Page page;
    const QByteArray& result = Reply().Result();
    for (auto _ : state) {
        state.PauseTiming();
        page.Fill(reinterpret_cast<const uint8_t*>(result.constData()), int(result.size()));
        BOOL descending = 1;  // flipped to ascending
        state.ResumeTiming();
        ResultReader::SortListByColumn(&page.list, Reply().TextColumn(), &descending);
        QApplication::processEvents();
    }
}
BENCHMARK(ListSort_Client)->Unit(benchmark::kMillisecond)->UseRealTime();

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void ListMemory(benchmark::State& state) {
    Reply();
    Page page;
    for (auto _ : state) {
        malloc_trim(0);
        const long before = ResidentBytes();
        uLongf length = 0;
        auto table = Inflate(&length);
        page.Fill(table.get(), int(length));
        table.reset();  // the dispatcher's block, released after delivery
        malloc_trim(0);
        const long growth = ResidentBytes() - before;
        state.counters["growth_bytes"] = double(growth);
        state.counters["inflated_bytes"] = double(length);
        state.counters["ratio"] = double(growth) / double(length);
    }
}
BENCHMARK(ListMemory)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
