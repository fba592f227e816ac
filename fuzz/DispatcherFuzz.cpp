// The dispatcher of server messages on any sequence of payloads: fragments on the five
// channels, reassembly, inflate, delivery to a live window, broadcasts to three module windows,
// login asks and replies. Delivered blocks must lie within their announced bounds (the windows
// read every byte, so ASan sees any overrun). A dispatch ends at most two data replies (an
// unfinished one it discards and itself), and a one-fragment data reply always ends one, so
// the busy state can never wait for a reply that was dropped.
#include "FuzzSupport.h"
#include "NetClient.h"
#include "PayloadStream.h"
#include "ServerDispatcher.h"
#include "Wnd.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kReplyLimit = 1 << 20;  // keeps each run's allocations small; the logic is the same

volatile uint32_t g_sink = 0;

void ReadAll(const uint8_t* p, long n) {
    uint32_t s = 0;
    for (long i = 0; i < n; ++i) s += p[i];
    g_sink = g_sink + s;
}

class Receiver : public Wnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const auto* p = reinterpret_cast<const uint8_t*>(wParam);
        if (msg == WM_NET_REPLY) {
            FUZZ_CHECK(lParam >= 4 && lParam <= 4 + kReplyLimit);
            ReadAll(p, lParam + 1);  // the block ends with a zero byte behind it
            FUZZ_CHECK(p[lParam] == 0);
            ++replies;
        } else if (msg == WM_NET_BROADCAST) {
            FUZZ_CHECK(lParam >= 4);
            ReadAll(p, lParam);
            ++broadcasts;
        }
        return 0;
    }
    int replies = 0;
    int broadcasts = 0;
};

class Host : public ServerDispatcher::Host {
public:
    explicit Host(std::vector<HWND> targets) : m_targets(std::move(targets)) {}
    void OnServerLoginAsk() override { ++asks; }
    void OnServerLoginReply(const uint8_t* message, int length) override {
        FUZZ_CHECK(length >= 8);
        ReadAll(message, length);
    }
    std::vector<HWND> BroadcastTargets() override { return m_targets; }
    void OnDataReplyDone() override { ++done; }
    int asks = 0;
    int done = 0;

private:
    std::vector<HWND> m_targets;
};

Receiver* g_windows = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    // The first windows of the process: the seeds address their replies to 0x10000.
    g_windows = new Receiver[3];
    if (g_windows[0].GetSafeHwnd() != 0x10000) std::fprintf(stderr, "fuzz_dispatcher: first handle is %#x\n", g_windows[0].GetSafeHwnd());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host host({g_windows[0].GetSafeHwnd(), g_windows[1].GetSafeHwnd(), g_windows[2].GetSafeHwnd()});
    ServerDispatcher dispatcher(host);
    dispatcher.SetReplyLimit(kReplyLimit);
    const int repliesBefore = g_windows[0].replies;
    for (const auto& payload : PayloadStream::Split(data, size)) {
        const int doneBefore = host.done;
        NetDataInfo info{3, 0, payload.data(), uint32_t(payload.size())};
        dispatcher.Dispatch(info);
        FUZZ_CHECK(host.done - doneBefore <= 2);
        if (payload.size() >= 20) {
            const uint32_t type = wire::ReadU32(payload.data());
            const uint32_t code = wire::ReadU32(payload.data() + 16);
            const bool whole = ServerDispatcher::ChannelIndex(type / 10) >= 0 && type % 10 == 2 &&
                               wire::ReadU32(payload.data() + 4) == payload.size() - 16;
            if (whole && code != wire::MSG_LOGIN_ASK && code != wire::MSG_LOGIN && code != wire::MSG_BROADCAST)
                FUZZ_CHECK(host.done > doneBefore);
        }
        for (int c : {0, 1, 2, 3, 8}) FUZZ_CHECK(dispatcher.Collected(c) <= dispatcher.MessageLimit());
    }
    FUZZ_CHECK(g_windows[0].replies - repliesBefore <= host.done);
    return 0;
}
