// A page's request chain against the stand-in server, beside its floor, both in the same run
// and against the same devserver process on the loopback:
//   Chain_Page   the logged-in client opens the customer information page (a click on its
//                node), which runs its eleven-request dictionary chain, each request sent when
//                the previous reply has been handled; timed to the last reply handled
//   Chain_Floor  the same eleven requests as bare round trips over one socket: the request
//                built, sent, the reply read and inflated, nothing else
#include "App.h"
#include "AppPaths.h"
#include "CKORVELDlg.h"
#include "CWnd_DA.h"
#include "DA_CustomerInfo.h"
#include "DA_OrderReview.h"
#include "Dialog.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "Login.h"
#include "MessageBoxHook.h"
#include "ModuleFrame.h"
#include "ModuleWnd.h"
#include "QtBenchMain.h"
#include "ServerAddress.h"
#include "WireProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include "TiedProgram.h"
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChainEmployee = 10001;
constexpr char kChainPassword[] = "517";

// The client side's processor time, every thread of this process (the server is another
// process): on a busy machine a steadier comparison than the wall clock.
double ProcessCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Page faults of every thread of this process: on this kind of machine each fresh page costs
// tens of microseconds, so an opening that takes new pages each time shows here first.
long ProcessPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// --- the devserver process -------------------------------------------------------------------

class ServerProcess {
public:
    ServerProcess() {
        int out[2];
        if (pipe(out) != 0) return;
        // It ends with the benchmark, also when a crash or a kill ends that.
        tied::Spawn spawn;
        spawn.args = {TARNWICK_DEVSERVER, "--port", "0", "--data", TARNWICK_DEVSERVER_DATA};
        spawn.env = tied::EnvironmentWith({});
        spawn.out = out[1];
        m_pid = tied::Start(spawn);
        const int rc = m_pid > 0 ? 0 : -1;
        close(out[1]);
        if (rc != 0) {
            m_pid = -1;
            close(out[0]);
            return;
        }
        // It prints the port it listens on once it is ready.
        std::string text;
        char buf[128];
        pollfd p{out[0], POLLIN, 0};
        while (text.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, size_t(n));
        }
        m_out = out[0];
        // "devserver listening on 127.0.0.1:<port>"
        const size_t colon = text.rfind(':');
        if (colon != std::string::npos) m_port = std::atoi(text.c_str() + colon + 1);
    }
    ~ServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

ServerProcess& Server() {
    static ServerProcess server;
    return server;
}

// --- the floor: bare round trips -------------------------------------------------------------

class BareSocket {
public:
    ~BareSocket() {
        if (m_fd >= 0) close(m_fd);
    }

    bool Connect(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }

    bool LogIn() {
        std::vector<uint8_t> ask;
        if (!ReadMessage(&ask) || ask.size() < 4 || wire::ReadU32(ask.data()) != wire::MSG_LOGIN_ASK) return false;
        std::vector<uint8_t> payload(4 + wire::kLoginBlock, 0);
        wire::WriteU32(payload.data(), wire::MSG_LOGIN);
        const std::string number = std::to_string(kChainEmployee);
        std::memcpy(payload.data() + 4, number.data(), number.size());
        std::memcpy(payload.data() + 4 + 50, kChainPassword, sizeof kChainPassword - 1);
        if (!SendPayload(payload.data(), payload.size())) return false;
        std::vector<uint8_t> reply;
        return ReadMessage(&reply) && reply.size() >= 8 && wire::ReadU32(reply.data()) == wire::MSG_LOGIN &&
               wire::ReadU32(reply.data() + 4) != 0;
    }

    // The simple request {kind, handle, 0, 0, code, employee} as MSG_REQUEST; its reply read
    // and inflated. The inflated size, or -1.
    long RoundTrip(uint32_t code) {
        uint8_t payload[4 + wire::kRequestFiller + 24] = {};
        wire::WriteU32(payload, wire::MSG_REQUEST);
        uint8_t* block = payload + 4 + wire::kRequestFiller;
        wire::WriteU32(block, DictRequests::kDefaultKind);
        wire::WriteU32(block + 4, 1);
        wire::WriteU32(block + 16, code);
        wire::WriteU32(block + 20, uint32_t(kChainEmployee));
        if (!SendPayload(payload, sizeof payload)) return -1;
        if (!ReadMessage(&m_reply) || m_reply.size() < size_t(wire::kReplyHeader)) return -1;
        const uLong length = wire::ReadU32(m_reply.data() + 16);
        if (wire::ReadU32(m_reply.data() + 20) != code) return -1;
        m_inflated.resize(length + 1);
        uLongf out = length;
        if (uncompress(m_inflated.data(), &out, m_reply.data() + wire::kReplyHeader,
                       uLong(m_reply.size() - size_t(wire::kReplyHeader))) != Z_OK) {
            return -1;
        }
        return long(out);
    }

private:
    bool SendPayload(uint8_t* payload, size_t size) {
        std::vector<uint8_t> frame(4 + size);
        wire::WriteU32(frame.data(), uint32_t(frame.size()));
        std::memcpy(frame.data() + 4, payload, size);
        wire::Scramble(frame.data() + 4, size, wire::kDefaultScrambleMask);
        size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = send(m_fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }

    bool Fill(size_t want) {
        while (m_in.size() - m_at < want) {
            if (m_at > 0) {
                m_in.erase(m_in.begin(), m_in.begin() + long(m_at));
                m_at = 0;
            }
            uint8_t buf[65536];
            const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            m_in.insert(m_in.end(), buf, buf + n);
        }
        return true;
    }

    // Fragments of one channel up to the one that ends the message (part 2).
    bool ReadMessage(std::vector<uint8_t>* message) {
        message->clear();
        for (;;) {
            if (!Fill(4)) return false;
            const uint32_t length = wire::ReadU32(m_in.data() + m_at);
            if (length < uint32_t(4 + wire::kFragmentHeader) || length > uint32_t(wire::kMaxFrame)) return false;
            if (!Fill(length)) return false;
            const uint8_t* frame = m_in.data() + m_at;
            const uint32_t type = wire::ReadU32(frame + 4);
            if (type % 10 == 0) message->clear();
            message->insert(message->end(), frame + 4 + wire::kFragmentHeader, frame + length);
            m_at += length;
            if (type % 10 == 2) return true;
        }
    }

    int m_fd = -1;
    std::vector<uint8_t> m_in;
    size_t m_at = 0;
    std::vector<uint8_t> m_reply;
    std::vector<uint8_t> m_inflated;
};

void Chain_Floor(benchmark::State& state) {
    if (Server().Port() <= 0) {
        state.SkipWithError("devserver did not start");
        return;
    }
    BareSocket socket;
    if (!socket.Connect(Server().Port()) || !socket.LogIn()) {
        state.SkipWithError("the bare socket could not log in");
        return;
    }
    long bytes = 0;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        for (const DA_CustomerInfo::DictStep& step : DA_CustomerInfo::kDictChain) {
            const long inflated = socket.RoundTrip(step.code);
            if (inflated < 0) {
                state.SkipWithError("a round trip failed");
                return;
            }
            bytes += inflated;
        }
    }
    state.counters["requests"] = DA_CustomerInfo::kDictCount;
    state.counters["client_cpu_ms"] =
        benchmark::Counter((ProcessCpuSeconds() - cpuStart) * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["inflated_bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
QT_BENCHMARK(Chain_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// --- the client ------------------------------------------------------------------------------

// The real client logged in to the devserver process, its main window open, the customer
// records module (which holds the page) open.
class LoggedIn {
public:
    LoggedIn() { m_error = Start(); }
    ~LoggedIn() {
        if (m_main) {
            if (m_main->IsCreated()) m_main->DestroyWindow();
            m_main.reset();
        }
        if (m_app) {
            m_app->SetMainWnd(nullptr);
            m_app->ExitInstance();
        }
        ServerAddress::SetOpenFunction(nullptr);
        ModuleFrame::SetUrlOpener(nullptr);
        AppPaths::SetExeFolderOverride(QString());
    }

    const std::string& Error() const { return m_error; }
    CKORVELDlg& Main() { return *m_main; }
    ModuleWnd* Module() const { return m_module; }

    // Runs the event loop, sleeping while it has nothing to do, until no request is awaited
    // (the status bar's own timer wakes it at least twice a second).
    bool WaitIdle() {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (m_main->GetStatusBar().LoadingCount() > 0) {
            if (Clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

private:
    std::string Start() {
        if (Server().Port() <= 0) return "devserver did not start";
        if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath("source")) return "no folder";
        QFile cfg(m_folder.path() + "/source/cfg.htm");
        if (!cfg.open(QIODevice::WriteOnly)) return "cannot write cfg.htm";
        cfg.write(QByteArray("[Svr]\r\nlink=127.0.0.1\r\nport=") + QByteArray::number(Server().Port()) +
                  "\r\n[custom]\r\nDefaultPassword=517\r\n");
        cfg.close();
        if (!QFile::link(QStringLiteral(TARNWICK_BENCH_BIN_DIR "/source/Skin.rcc"), m_folder.path() + "/source/Skin.rcc")) {
            return "cannot link the skin";
        }
        AppPaths::SetExeFolderOverride(m_folder.path());
        // Addresses the module would open in a browser go nowhere.
        ServerAddress::SetOpenFunction([](const QUrl&) { return true; });
        ModuleFrame::SetUrlOpener([](const QString&) {});
        ModuleWnd::Register(CWnd_DA::Table());

        m_app = std::make_unique<App>();
        MessageBoxHook boxes;
        if (!m_app->StartSockets() || !m_app->S_LoadSource()) return "start-up failed";
        m_app->LoadFontSettings();
        SetDialogBkColor(RGB(255, 255, 255), RGB(0, 0, 0));
        int result = -1;
        {
            Dialog::ScopedOpenHook hook([](Dialog& dlg) {
                auto* login = dynamic_cast<Login*>(&dlg);
                if (!login) return;
                login->GetDlgItem(1001)->SetWindowText(QByteArray::number(kChainEmployee));
                login->GetDlgItem(1002)->SetWindowText(kChainPassword);
                login->OnLogin();
                QTimer::singleShot(10000, login->GetWidget(), [login] { login->EndDialog(IDCANCEL); });
            });
            Login login;
            result = login.DoModal();
        }
        if (result != IDOK) return "login failed";
        CKORVELDlg::SetHeartbeatPeriod(3600 * 1000);  // no heartbeat mixes into the figure
        m_main = std::make_unique<CKORVELDlg>();
        m_app->SetMainWnd(m_main.get());
        if (!m_main->Create(nullptr)) return "the main window did not open";
        if (!m_main->ShowModule(CWnd_DA::kModuleNumber)) return "the module did not open";
        for (int i = 0; i < CKORVELDlg::kSlotCount && !m_module; ++i) {
            auto* module = dynamic_cast<ModuleWnd*>(m_main->GetModuleSlot(i));
            if (module && module->Frame().PageForFunction(DA_CustomerInfo::kFunctionId)) m_module = module;
        }
        if (!m_module) return "the module has no customer information page";
        if (!WaitIdle()) return "the module's opening requests were not answered";
        return std::string();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<App> m_app;
    std::unique_ptr<CKORVELDlg> m_main;
    ModuleWnd* m_module = nullptr;
    std::string m_error;
};

// Made at the first use and ended before the application goes.
LoggedIn& Client() {
    static LoggedIn* client = [] {
        auto* made = new LoggedIn;
        QtBench::AtEnd([made] { delete made; });
        return made;
    }();
    return *client;
}

// The timed part: a click on the page's node, then the event loop until the last reply of the
// chain has been handled. A function of its own so that a profiler can be pointed at it.
[[gnu::noinline]] bool OpenPageAndRunChain(LoggedIn& client) {
    client.Module()->Pane().Tree().SendSelection(Point{5, 7}, DA_CustomerInfo::kFunctionId);
    return client.WaitIdle();
}

void Chain_Page(benchmark::State& state) {
    LoggedIn& client = Client();
    if (!client.Error().empty()) {
        state.SkipWithError(client.Error().c_str());
        return;
    }
    auto* page = dynamic_cast<DA_CustomerInfo*>(client.Module()->Frame().PageForFunction(DA_CustomerInfo::kFunctionId));
    ComboBox* last = page ? page->Dictionary(DA_CustomerInfo::kDictChain.back().comboId) : nullptr;
    if (!last) {
        state.SkipWithError("no customer information page");
        return;
    }
    double cpu = 0;
    long faults = 0;
    for (auto _ : state) {
        // Another page first, untimed, so that each opening shows the page afresh.
        client.Module()->Pane().Tree().SendSelection(Point{5, 7}, DA_OrderReview::kFunctionId);
        if (!client.WaitIdle()) {
            state.SkipWithError("the other page's requests were not answered");
            return;
        }
        last->ResetContent();
        // The other page's repaint belongs to it, not to the figure.
        QCoreApplication::processEvents();
        const double cpuStart = ProcessCpuSeconds();
        const long faultsStart = ProcessPageFaults();
        const Clock::time_point start = Clock::now();
        if (!OpenPageAndRunChain(client)) {
            state.SkipWithError("the chain did not end");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        cpu += ProcessCpuSeconds() - cpuStart;
        faults += ProcessPageFaults() - faultsStart;
        if (last->GetCount() < 1 || !page->IsWindowVisible()) {
            state.SkipWithError("the last dictionary was not filled or the page is not shown");
            return;
        }
    }
    state.counters["requests"] = DA_CustomerInfo::kDictCount;
    state.counters["client_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["page_faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
QT_BENCHMARK(Chain_Page)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

}  // namespace
