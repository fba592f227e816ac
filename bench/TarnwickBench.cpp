// The client's speed and memory, each measured against a floor in the same run; scripts/bench
// turns the pairs into ratios. Pairs: ReplyPath (frames in, list filled) against zlib
// uncompress plus one pass over the cells; ReplyMemory (resident growth while the filled
// list is held) against the inflated size; SortText (the list sorted by a text column)
// against std::sort of the same keys; Startup (the login dialog painted) against a bare Qt
// dialog program.
#include "BigReply.h"
#include "ListCtrl.h"
#include "NetBuffer.h"
#include "NetClient.h"
#include "QtBenchMain.h"
#include "ResidentMemory.h"
#include "ResultReader.h"
#include "ServerDispatcher.h"
#include "SortFloor.h"
#include "TiedProgram.h"
#include "Wnd.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

// The window a page would be: receives the reply block (request code, then the table) and
// either makes one pass over the cells or fills its list, as a page's reply handler does.
class ReplyWindow : public Wnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_NET_REPLY || lParam < 4) return 0;
        const char* block = reinterpret_cast<const char*>(wParam);
        ++replies;
        if (fill) {
            ResultReader::FillListFromResult(block + 4, int(lParam) - 4, list, &scratch, &current);
            rows = list->GetItemCount();
        } else {
            rows = BigReply::PassOverCells(block + 4, int(lParam) - 4, &sum);
        }
        return 0;
    }
    bool fill = false;
    ListCtrl* list = nullptr;
    NetBuffer scratch;
    int current = -1;
    int replies = 0;
    int rows = 0;
    uint64_t sum = 0;
};

ReplyWindow& Window() {
    static ReplyWindow window;
    return window;
}

// A page's list in a shown window, as the reply path fills it.
struct ListPage {
    Wnd host;
    ListCtrl list;
    ListPage() {
        host.Create(WS_POPUP, Rect{0, 0, 1000, 700}, nullptr);
        list.Create(LVS_REPORT | LVS_SHOWSELALWAYS | WS_VISIBLE, Rect{0, 0, 980, 680}, &host, 1010);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        host.ShowWindow(SW_SHOW);
    }
};

const BigReply& Reply() {
    static const BigReply reply(BigReply::kRows, BigReply::kColumns, Window().GetSafeHwnd());
    return reply;
}

// The main window's part for the dispatcher: no login, no modules, counts replies done.
class BenchHost : public ServerDispatcher::Host {
public:
    void OnServerLoginAsk() override {}
    void OnServerLoginReply(const uint8_t*, int) override {}
    std::vector<HWND> BroadcastTargets() override { return {}; }
    void OnDataReplyDone() override { ++done; }
    int done = 0;
};

// Hands every frame of the reply to the dispatcher as the receive thread would.
bool DispatchReply(ServerDispatcher& dispatcher) {
    bool delivered = false;
    for (const QByteArray& payload : Reply().Payloads()) {
        const NetDataInfo info{3, 0, reinterpret_cast<const uint8_t*>(payload.constData()), uint32_t(payload.size())};
        delivered = dispatcher.Dispatch(info) || delivered;
    }
    return delivered;
}

// --- Reply path --------------------------------------------------------------------------

// The floor: inflate the stream into a block of the announced size and read every cell once.
void ReplyPath_Floor(benchmark::State& state) {
    const QByteArray stream = Reply().Stream();
    const uLong inflated = uLong(Reply().Result().size());
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[inflated]);
        uLongf outLen = inflated;
        if (uncompress(out.get(), &outLen, reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())) != Z_OK) {
            state.SkipWithError("uncompress failed");
            break;
        }
        uint64_t sum = 0;
        const int rows = BigReply::PassOverCells(reinterpret_cast<const char*>(out.get()), int(outLen), &sum);
        benchmark::DoNotOptimize(sum);
        if (rows != BigReply::kRows) state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = BigReply::kRows;
    state.counters["inflated_bytes"] = double(inflated);
    state.counters["stream_bytes"] = double(stream.size());
    state.counters["frames"] = double(Reply().Payloads().size());
}
QT_BENCHMARK(ReplyPath_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client up to the delivery: frames -> dispatcher (reassembly, inflate) -> the window's
// one pass over the cells. A fresh dispatcher each time, as for the first large reply.
void ReplyPath_Delivery(benchmark::State& state) {
    Reply();
    for (auto _ : state) {
        BenchHost host;
        ServerDispatcher dispatcher(host);
        const int before = Window().replies;
        DispatchReply(dispatcher);
        if (Window().replies != before + 1 || Window().rows != BigReply::kRows || host.done != 1) {
            state.SkipWithError("the reply was not delivered whole");
            break;
        }
    }
}
QT_BENCHMARK(ReplyPath_Delivery)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole client side: frames -> dispatcher -> delivery -> FillListFromResult into the list.
void ReplyPath_Client(benchmark::State& state) {
    Reply();
    ListPage page;
    Window().fill = true;
    Window().list = &page.list;
    for (auto _ : state) {
        BenchHost host;
        ServerDispatcher dispatcher(host);
        const int before = Window().replies;
        DispatchReply(dispatcher);
        if (Window().replies != before + 1 || page.list.GetItemCount() != BigReply::kRows || host.done != 1) {
            state.SkipWithError("the list was not filled");
            break;
        }
    }
    Window().fill = false;
    Window().list = nullptr;
}
QT_BENCHMARK(ReplyPath_Client)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Memory -------------------------------------------------------------------------------

// Resident growth from before the first frame of the reply to after its delivery to a fresh
// dispatcher, taken while the dispatcher with its buffers is still held; recorded with the
// dispatcher's inflate capacity.
void RecordDeliveryGrowth(benchmark::State& state) {
    const long before = ResidentMemory::TrimmedBytes();
    auto host = std::make_unique<BenchHost>();
    auto dispatcher = std::make_unique<ServerDispatcher>(*host);
    DispatchReply(*dispatcher);
    const long after = ResidentMemory::TrimmedBytes();
    state.counters["resident_growth"] = double(after - before);
    state.counters["inflate_capacity"] = double(dispatcher->InflateCapacity());
}

// The floor of the memory figure is the inflated size itself; this records it for the script.
void ReplyMemory_Floor(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Reply().Result().size());
    state.counters["bytes"] = double(Reply().Result().size());
}
QT_BENCHMARK(ReplyMemory_Floor)->Iterations(1);

// Resident growth from before the first frame to after the delivery, while everything the
// client keeps is still held (here the dispatcher with its buffers; the filled list joins it
// with the list control). Freed memory is handed back to the system before each reading.
void ReplyMemory_Delivery(benchmark::State& state) {
    Reply();
    for (auto _ : state) {
        RecordDeliveryGrowth(state);
        if (Window().rows != BigReply::kRows) state.SkipWithError("the reply was not delivered whole");
    }
}
QT_BENCHMARK(ReplyMemory_Delivery)->Iterations(1);

// Resident growth from before the first frame to the filled list, while the client holds
// everything it keeps afterwards: the list and the main window's dispatcher with its buffers.
void ReplyMemory_Client(benchmark::State& state) {
    Reply();
    auto page = std::make_unique<ListPage>();
    Window().fill = true;
    Window().list = &page->list;
    for (auto _ : state) {
        RecordDeliveryGrowth(state);
        if (page->list.GetItemCount() != BigReply::kRows) state.SkipWithError("the list was not filled");
    }
    Window().fill = false;
    Window().list = nullptr;
}
QT_BENCHMARK(ReplyMemory_Client)->Iterations(1);

// --- Sorting by a text column -----------------------------------------------------------

void SortText_Floor(benchmark::State& state) {
    const std::vector<std::string_view> keys = Reply().TextKeys();
    TimeKeySort(state, keys);
    state.counters["keys"] = double(keys.size());
}
QT_BENCHMARK(SortText_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filled list sorted by the same column, ascending, from the order the rows arrived in.
void SortText_List(benchmark::State& state) {
    ListPage page;
    NetBuffer scratch;
    int current = -1;
    const QByteArray& result = Reply().Result();
    for (auto _ : state) {
        state.PauseTiming();
        ResultReader::FillListFromResult(result.constData(), int(result.size()), &page.list, &scratch, &current);
        BOOL descending = 1;  // flips to ascending
        state.ResumeTiming();
        ResultReader::SortListByColumn(&page.list, Reply().TextColumn(), &descending);
    }
    if (page.list.GetItemCount() != BigReply::kRows) state.SkipWithError("the list was not filled");
}
QT_BENCHMARK(SortText_List)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Start-up -----------------------------------------------------------------------------

// Starts the program with the paint probe preloaded and returns the seconds from the spawn to
// its first painted window of that title; below 0 when it never showed one.
double TimeToShown(const std::string& program, const std::string& dir, const char* title) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.starts_with("LD_PRELOAD=") || v.starts_with("QT_QPA_PLATFORM=") || v.starts_with("TARNWICK_PROBE_TITLE=")) continue;
        env.emplace_back(v);
    }
    env.push_back("LD_PRELOAD=" TARNWICK_STARTUP_PROBE);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back(std::string("TARNWICK_PROBE_TITLE=") + title);

    int out[2];
    if (pipe(out) != 0) return -1;
    tied::Spawn spawn;
    spawn.args = {program};
    spawn.env = env;
    spawn.out = out[1];
    spawn.dir = dir;

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    // It ends with the benchmark, also when a crash or a kill ends that.
    const pid_t pid = tied::Start(spawn);
    const int rc = pid > 0 ? 0 : -1;
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buf[256];
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    close(out[0]);
    kill(pid, SIGKILL);  // gone already when it showed its window
    waitpid(pid, nullptr, 0);
    const size_t at = text.find("shown ");
    if (at == std::string::npos) return -1;
    const long long shown = std::atoll(text.c_str() + at + 6);
    const long long begun = (long long)start.tv_sec * 1000000000LL + start.tv_nsec;
    return double(shown - begun) / 1e9;
}

void RunStartup(benchmark::State& state, const std::string& program, const char* title) {
    if (access(program.c_str(), X_OK) != 0) {
        state.SkipWithError(("not built: " + program).c_str());
        return;
    }
    for (auto _ : state) {
        const double seconds = TimeToShown(program, TARNWICK_BENCH_BIN_DIR, title);
        if (seconds < 0) {
            state.SkipWithError("no window was shown");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void Startup_Floor(benchmark::State& state) { RunStartup(state, TARNWICK_BARE_DIALOG, "Ostrellan"); }
QT_BENCHMARK(Startup_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void Startup_Client(benchmark::State& state) {
    RunStartup(state, TARNWICK_BENCH_BIN_DIR "/" TARNWICK_CLIENT_EXE, "Ostrellan");
}
QT_BENCHMARK(Startup_Client)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
