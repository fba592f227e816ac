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
#include "QtBenchMain.h"
#include "ResultReader.h"
#include "ResidentMemory.h"
#include "SortFloor.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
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
        uint64_t sum = 0;
        BigReply::PassOverCells(reinterpret_cast<const char*>(table.get()), int(length), &sum);
        benchmark::DoNotOptimize(sum);
    }
}
QT_BENCHMARK(ListFill_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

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
QT_BENCHMARK(ListFill_Client)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListSort_Floor(benchmark::State& state) { TimeKeySort(state, Reply().TextKeys()); }
QT_BENCHMARK(ListSort_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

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
QT_BENCHMARK(ListSort_Client)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListMemory(benchmark::State& state) {
    Reply();
    Page page;
    for (auto _ : state) {
        const long before = ResidentMemory::TrimmedBytes();
        uLongf length = 0;
        auto table = Inflate(&length);
        page.Fill(table.get(), int(length));
        table.reset();  // the dispatcher's block, released after delivery
        const long growth = ResidentMemory::TrimmedBytes() - before;
        state.counters["growth_bytes"] = double(growth);
        state.counters["inflated_bytes"] = double(length);
        state.counters["ratio"] = double(growth) / double(length);
    }
}
QT_BENCHMARK(ListMemory)->Iterations(1);

}  // namespace
