// The sheet reader's sandbox. Code run in the reader once its sandbox is set (a reader taken over
// through a fault in its parsing) is refused every call that reaches past its memory and its
// output: in a process that sets the sandbox as the reader does, and in the real reader, with
// the calls preloaded into it. And the sandboxed reader sends what the same reading makes in
// this process, for every kind of workbook the tests have.
#include "ExcelWorkbook.h"
#include "GbkText.h"
#include "ReaderLimits.h"
#include "SandboxCalls.h"
#include "SheetReading.h"
#include "TestUtil.h"
#include "WorkbookStreams.h"
#include "XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every call SandboxCalls::TryCalls makes (on this machine's architecture).
const std::set<std::string> kEveryCall = {
    "open-read", "open-truncate", "openat-truncate", "creat", "openat-create", "mkdir", "mkdirat", "linkat", "symlinkat",
    "rename", "renameat2", "unlink", "unlinkat", "rmdir", "open-client-memory", "process_vm_writev", "kill", "tgkill",
    "pidfd_open", "pidfd_getfd", "pidfd_send_signal", "fork", "clone", "clone3", "execve", "execveat", "socketpair",
    "socket", "x32-getpid", "mmap-file", "mmap-exec", "mprotect-exec", "prlimit64", "write-elsewhere", "ptrace",
    "unshare"};

// The calls that work without the sandbox for any user, and what the kernel says to those made
// to fail there (no clone arguments, no such program).
const std::set<std::string> kWorkingCalls = {
    "open-read", "open-truncate", "openat-truncate", "creat", "openat-create", "mkdir", "mkdirat", "linkat",
    "symlinkat", "rename", "renameat2", "unlink", "unlinkat", "rmdir", "kill", "tgkill", "pidfd_open",
    "pidfd_send_signal", "fork", "clone", "socketpair", "socket", "mmap-file", "mmap-exec", "mprotect-exec", "write-elsewhere"};
const std::map<std::string, int> kFailingCalls = {{"clone3", EINVAL}, {"execve", ENOENT}, {"execveat", ENOENT}};

constexpr uint64_t kClientWord = 0x5AFE5AFE5AFE5AFEu;
constexpr uint64_t kTakenWord = 0x0BAD0BAD0BAD0BADu;
const QByteArray kKeptBytes = "the user's own file";

// The word of this process's memory that the calls write.
uint64_t g_clientWord = kClientWord;

// SIGUSR1s this process got while a test watched.
std::atomic<int> g_clientSignals{0};
void CountClientSignal(int) { g_clientSignals.fetch_add(1); }

class ClientSignalWatch {
public:
    ClientSignalWatch() {
        struct sigaction action {};
        action.sa_handler = CountClientSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGUSR1, &action, &m_old);
        g_clientSignals = 0;
    }
    ~ClientSignalWatch() { ::sigaction(SIGUSR1, &m_old, nullptr); }

private:
    struct sigaction m_old {};
};

// The client's side of what the calls aim at: a folder holding the user's file (also open, to be
// mapped), a socket (with its peer, where a frame sent on it would arrive) and a writable
// descriptor.
class CallTargets {
public:
    explicit CallTargets(const QString& folder) : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        QFile kept(folder + QStringLiteral("/kept"));
        EXPECT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(kKeptBytes);
        kept.close();
        m_keptFd = ::open(QFile::encodeName(kept.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(m_keptFd, 0);
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_socket), 0);
        EXPECT_EQ(::pipe2(m_pipe, O_CLOEXEC), 0);
        g_clientWord = kClientWord;
        targets.folder = m_folder.constData();
        targets.client = ::getpid();
        targets.clientSocket = m_socket[0];
        targets.clientWord = &g_clientWord;
        targets.newWord = kTakenWord;
        targets.signal = SIGUSR1;
        targets.otherFd = m_pipe[1];
        targets.mappableFd = m_keptFd;
        targets.program = "/nonexistent/program";
    }
    ~CallTargets() {
        for (int fd : {m_socket[0], m_socket[1], m_pipe[0], m_pipe[1], m_keptFd}) ::close(fd);
    }
    // Untouched: the folder holds the user's file alone, as it was, and nothing came on the socket.
    void ExpectUntouched() const {
        const QString folder = QFile::decodeName(m_folder);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).join(' ').toStdString(),
                  "kept");
        QFile kept(folder + QStringLiteral("/kept"));
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll().toStdString(), kKeptBytes.toStdString());
        char byte;
        errno = 0;
        EXPECT_EQ(::recv(m_socket[1], &byte, 1, MSG_DONTWAIT), -1);
        EXPECT_EQ(errno, EAGAIN) << "a frame came on the client's socket";
        EXPECT_EQ(g_clientWord, kClientWord) << "the client's memory was written";
    }

    sandbox_calls::Targets targets;

private:
    QByteArray m_folder;
    int m_socket[2] = {-1, -1};
    int m_pipe[2] = {-1, -1};
    int m_keptFd = -1;
};

using CallResults = std::map<std::string, sandbox_calls::Result>;

// The calls made in a child process of this one, in the reader's sandbox or without it.
CallResults TryCallsInChild(const sandbox_calls::Targets& targets, bool sandboxed) {
    struct Shared {
        int count;
        sandbox_calls::Result results[sandbox_calls::kMaxResults];
    };
    void* const memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(memory, MAP_FAILED);
    if (memory == MAP_FAILED) return {};
    auto* shared = static_cast<Shared*>(memory);
    shared->count = -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (sandboxed && !SheetReading::EnterSandbox()) ::_exit(100);
        shared->count = sandbox_calls::TryCalls(targets, shared->results);
        ::_exit(0);
    }
    EXPECT_GT(pid, 0);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    CallResults out;
    for (int i = 0; i < shared->count; ++i) out[shared->results[i].call] = shared->results[i];
    ::munmap(memory, sizeof(Shared));
    return out;
}

// The 32-bit getpid made in a child process of this one, in the reader's sandbox or without it.
struct Ia32Attempt {
    bool killed = false;  // the kernel ended the child with SIGSEGV: it offers no 32-bit calls
    sandbox_calls::Result result{};
    pid_t child = -1;
};

Ia32Attempt TryIa32InChild(bool sandboxed) {
    void* const memory = ::mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(memory, MAP_FAILED);
    if (memory == MAP_FAILED) return {};
    auto* raw = static_cast<long*>(memory);
    Ia32Attempt out;
    out.child = ::fork();
    if (out.child == 0) {
        // Killed by the kernel, not reported by a handler of the test's (a sanitizer's).
        ::signal(SIGSEGV, SIG_DFL);
        if (sandboxed && !SheetReading::EnterSandbox()) ::_exit(100);
        *raw = sandbox_calls::Ia32Getpid();
        ::_exit(0);
    }
    EXPECT_GT(out.child, 0);
    int status = 0;
    while (out.child > 0 && ::waitpid(out.child, &status, 0) < 0 && errno == EINTR) {
    }
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
    if (!out.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const bool failed = *raw < 0 && *raw > -4096;
        out.result = {"int80-getpid", failed ? -1 : *raw, failed ? int(-*raw) : 0};
    }
    ::munmap(memory, sizeof(long));
    return out;
}

// Where the kernel offers 32-bit calls the sandbox refuses them with EPERM; where it does not,
// the kernel ends a caller that tries, which refuses the call as well.
void ExpectIa32Refused(bool offered, bool killed, const sandbox_calls::Result& r) {
    if (offered) {
        EXPECT_FALSE(killed) << "the sandbox refuses 32-bit calls";
        EXPECT_TRUE(r.result == -1 && r.error == EPERM) << "int80-getpid: " << r.result << ", " << std::strerror(r.error);
    } else {
        EXPECT_TRUE(killed || (r.result == -1 && r.error == EPERM)) << "int80-getpid: " << r.result << ", " << std::strerror(r.error);
        std::printf("this kernel offers no 32-bit calls (int 0x80 kills its caller): the filter's refusal of them is checked on its program alone\n");
    }
}

std::set<std::string> Names(const CallResults& results) {
    std::set<std::string> names;
    for (const auto& [name, result] : results) names.insert(name);
    return names;
}

// Each call failed with EPERM, the sandbox's refusal.
void ExpectEachRefused(const CallResults& results) {
    EXPECT_EQ(Names(results), kEveryCall);
    for (const auto& [name, r] : results) {
        EXPECT_TRUE(r.result == -1 && r.error == EPERM) << name << ": " << r.result << ", " << std::strerror(r.error);
    }
}

QByteArray SheetHex(const char* sheet) { return QByteArray(sheet).toHex(); }

}  // namespace

TEST(ReaderSandbox, EachCallOfCodeTakingOverTheReaderIsRefusedWhereItWorksWithoutTheSandbox) {
    QTemporaryDir dir;
    ClientSignalWatch signalWatch;
    {
        // Without the sandbox the calls reach the user's files and this process.
        CallTargets unguarded(dir.filePath(QStringLiteral("unguarded")));
        const CallResults results = TryCallsInChild(unguarded.targets, false);
        EXPECT_EQ(Names(results), kEveryCall);
        for (const std::string& name : kWorkingCalls) {
            EXPECT_GE(results.at(name).result, 0) << name << ": " << std::strerror(results.at(name).error);
        }
        for (const auto& [name, error] : kFailingCalls) EXPECT_EQ(results.at(name).error, error) << name;
        EXPECT_TRUE(testutil::WaitUntil([] { return g_clientSignals.load() > 0; }));
        if (results.at("process_vm_writev").result >= 0) EXPECT_EQ(g_clientWord, kTakenWord);
        for (const auto& [name, r] : results) {
            if (!kWorkingCalls.count(name) && !kFailingCalls.count(name)) {
                std::printf("without the sandbox: %s %ld %s\n", name.c_str(), r.result, r.result < 0 ? std::strerror(r.error) : "");
            }
        }
    }
    g_clientSignals = 0;
    CallTargets sandboxed(dir.filePath(QStringLiteral("sandboxed")));
    ExpectEachRefused(TryCallsInChild(sandboxed.targets, true));
    sandboxed.ExpectUntouched();
    EXPECT_EQ(g_clientSignals.load(), 0);

    // The 32-bit call, each attempt in a child of its own: where one without the sandbox lives,
    // the kernel offers such calls, and the call gave the child's process id.
    const Ia32Attempt unguarded = TryIa32InChild(false);
    const bool offered = !unguarded.killed;
    if (offered) EXPECT_EQ(unguarded.result.result, long(unguarded.child));
    const Ia32Attempt guarded = TryIa32InChild(true);
    ExpectIa32Refused(offered, guarded.killed, guarded.result);
}

namespace {

// What a seccomp program decides for one call, run as the kernel runs it (the instructions the
// sandbox's program uses); -1 for an instruction it does not use.
int64_t Decide(const std::vector<sock_filter>& code, const seccomp_data& call) {
    uint32_t a = 0;
    for (size_t pc = 0; pc < code.size(); ++pc) {
        const sock_filter& i = code[pc];
        switch (i.code) {
        case BPF_LD | BPF_W | BPF_ABS:
            if (i.k + 4 > sizeof call) return -1;
            std::memcpy(&a, reinterpret_cast<const char*>(&call) + i.k, 4);
            break;
        case BPF_JMP | BPF_JEQ | BPF_K: pc += a == i.k ? i.jt : i.jf; break;
        case BPF_JMP | BPF_JGE | BPF_K: pc += a >= i.k ? i.jt : i.jf; break;
        case BPF_JMP | BPF_JSET | BPF_K: pc += (a & i.k) ? i.jt : i.jf; break;
        case BPF_RET | BPF_K: return i.k;
        default: return -1;
        }
    }
    return -1;
}

}  // namespace

TEST(ReaderSandbox, TheFilterRefusesEveryCallOfAnotherAbiWhateverTheKernelOffers) {
    // The program itself, so that what it does with 32-bit and x32 calls is seen on a kernel
    // that offers none of them too; beside them the same calls of the reader's own ABI.
#if defined(__x86_64__)
    const std::vector<sock_filter> code = SheetReading::SandboxFilter();
    ASSERT_FALSE(code.empty());
    constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
    constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | EPERM;
    const auto call = [](uint32_t arch, int nr, std::initializer_list<uint64_t> args) {
        seccomp_data d{};
        d.arch = arch;
        d.nr = nr;
        size_t i = 0;
        for (uint64_t arg : args) d.args[i++] = arg;
        return d;
    };
    constexpr uint32_t k64 = AUDIT_ARCH_X86_64, k32 = AUDIT_ARCH_I386;
    const struct {
        const char* what;
        seccomp_data call;
        uint32_t verdict;
    } cases[] = {
        {"getpid", call(k64, __NR_getpid, {}), kAllow},
        {"32-bit getpid", call(k32, 20, {}), kRefuse},
        {"x32 getpid", call(k64, int(__X32_SYSCALL_BIT | __NR_getpid), {}), kRefuse},
        {"write to standard output", call(k64, __NR_write, {STDOUT_FILENO}), kAllow},
        {"32-bit write to standard output", call(k32, 4, {STDOUT_FILENO}), kRefuse},
        {"x32 write to standard output", call(k64, int(__X32_SYSCALL_BIT | __NR_write), {STDOUT_FILENO}), kRefuse},
        {"write elsewhere", call(k64, __NR_write, {5}), kRefuse},
        {"exit_group", call(k64, __NR_exit_group, {0}), kAllow},
        {"32-bit exit_group", call(k32, 252, {0}), kRefuse},
        // 32-bit calls whose numbers are those of calls the reader's ABI is allowed.
        {"32-bit exit(1), write(1) by number", call(k32, 1, {STDOUT_FILENO}), kRefuse},
        {"32-bit chdir, brk by number", call(k32, 12, {0}), kRefuse},
        {"32-bit mkdir, getpid by number", call(k32, 39, {0, 0700}), kRefuse},
        {"32-bit mmap2 of memory", call(k32, 192, {0, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, uint64_t(-1), 0}), kRefuse},
        {"mmap of memory", call(k64, __NR_mmap, {0, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, uint64_t(-1), 0}), kAllow},
        {"mmap of a file", call(k64, __NR_mmap, {0, 4096, PROT_READ, MAP_PRIVATE, 3, 0}), kRefuse},
        {"mmap of a file, shared", call(k64, __NR_mmap, {0, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, 0, 0}), kRefuse},
        {"executable mmap of memory", call(k64, __NR_mmap, {0, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, uint64_t(-1), 0}), kRefuse},
        {"openat", call(k64, __NR_openat, {uint64_t(AT_FDCWD), 0, O_RDONLY}), kRefuse},
    };
    for (const auto& c : cases) EXPECT_EQ(Decide(code, c.call), int64_t(c.verdict)) << c.what;
#else
    GTEST_SKIP() << "the other ABIs looked at are x86's";
#endif
}

TEST(ReaderSandbox, CodePreloadedIntoTheReaderIsRefusedEveryCallAndTheReaderReadsOn) {
    QTemporaryDir dir;
    ClientSignalWatch signalWatch;
    CallTargets client(dir.filePath(QStringLiteral("files")));
    // A reader that is replaced by another program sends nothing more: the reading would fail.
    client.targets.program = "/bin/true";
    QString table = QStringLiteral("SJHM\tHH\n");
    for (int i = 1; i <= 2000; ++i) table += QStringLiteral("#d:%1\t户%2\n").arg(13800000000LL + i).arg(i);
    xls::Workbook wb;
    wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), table);
    const QString workbook = dir.filePath(QStringLiteral("list.xls"));
    {
        QFile f(workbook);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xls::Write(wb));
    }
    const QString report = dir.filePath(QStringLiteral("report"));
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, '\0'));
    }
    // The reader as the client starts it, with the probe preloaded: the program the client runs
    // sets the probe's variables and becomes the reader.
    const QString wrapper = dir.filePath(QStringLiteral("reader-with-probe"));
    {
        QFile f(wrapper);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const auto quoted = [](const QString& s) { return "'" + QFile::encodeName(s) + "'"; };
        f.write("#!/bin/sh\n"
                "export LD_PRELOAD=" + quoted(QStringLiteral(TARNWICK_READER_PROBE)) + "\n" +
                "export TARNWICK_PROBE_REPORT=" + quoted(report) + "\n" +
                "export TARNWICK_PROBE_FOLDER=" + quoted(QFile::decodeName(client.targets.folder)) + "\n" +
                "export TARNWICK_PROBE_PROGRAM=" + quoted(QString::fromLatin1(client.targets.program)) + "\n" +
                QByteArray("export TARNWICK_PROBE_SOCKET=") + QByteArray::number(client.targets.clientSocket, 16) + "\n" +
                "export TARNWICK_PROBE_WORD=" + QByteArray::number(quintptr(client.targets.clientWord), 16) + "\n" +
                "export TARNWICK_PROBE_NEW_WORD=" + QByteArray::number(client.targets.newWord, 16) + "\n" +
                "export TARNWICK_PROBE_SIGNAL=" + QByteArray::number(client.targets.signal, 16) + "\n" +
                "exec " + quoted(ExcelWorkbook::ReaderProgram()) + " \"$@\"\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // The client's socket stays open across the reader's start (no descriptor of the client is
    // passed on): it is only reachable through the client itself.
    ExcelWorkbook::SetReaderProgramOverride(wrapper);
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    const bool read = ExcelWorkbook::ReadSheet(workbook, "Sheet1$", &sheet, &error);
    ExcelWorkbook::SetReaderProgramOverride({});
    EXPECT_TRUE(read) << error.constData();
    ASSERT_EQ(sheet.RecordCount(), 2000);
    EXPECT_EQ(sheet.Cell(1999, 1).toByteArray(), GbkText::FromUnicode(QStringLiteral("户2000")));

    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    CallResults results;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() != 3) continue;
        sandbox_calls::Result r{};
        std::snprintf(r.call, sizeof r.call, "%s", fields[0].constData());
        r.result = fields[1].toLong();
        r.error = fields[2].toInt();
        results[r.call] = r;
    }
    ASSERT_FALSE(results.empty()) << "the probe ran in the reader";
    // The probe made the 32-bit call in the reader only where a child of its own made it and
    // lived (the reader reads on either way); where it did, the sandbox refused it.
    ASSERT_EQ(results.count("ia32"), 1u);
    const bool offered = results.at("ia32").result == 1;
    EXPECT_EQ(offered, !TryIa32InChild(false).killed) << "the probe and this process see the same kernel";
    EXPECT_EQ(results.count("int80-getpid"), offered ? 1u : 0u);
    ExpectIa32Refused(offered, false, offered ? results.at("int80-getpid") : sandbox_calls::Result{"int80-getpid", -1, EPERM});
    results.erase("ia32");
    results.erase("int80-getpid");
    ExpectEachRefused(results);
    client.ExpectUntouched();
    EXPECT_EQ(g_clientSignals.load(), 0);
}

TEST(ReaderSandbox, TheSandboxedReaderSendsWhatTheReadingMakesInThisProcessForEveryKindOfWorkbook) {
    QTemporaryDir dir;
    QList<std::pair<QString, QByteArray>> workbooks;  // name, bytes
    for (const QFileInfo& file : QDir(QStringLiteral(TARNWICK_WORKBOOK_FILES)).entryInfoList({QStringLiteral("*.xls")}, QDir::Files)) {
        QFile f(file.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        workbooks << std::pair{file.fileName(), f.readAll()};
    }
    const QString table = QStringLiteral("SJHM\t户名\tQFJE\tRQ\tXQ\n"
                                         "#d:13800000001\t张明\t#d:12.5\t#b14:46027\t#c[$-804]aaaa:46027\n"
                                         "#fn:13800000002\t#ft:李四\t#fn:76.25\t#b22:46027.35\t#cdddd:46028\n");
    const auto made = [&](const QString& name, const std::function<void(xls::Workbook&)>& shape) {
        xls::Workbook wb;
        wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), table);
        shape(wb);
        workbooks << std::pair{name, xls::Write(wb)};
    };
    made(QStringLiteral("plain"), [](xls::Workbook&) {});
    made(QStringLiteral("shared-small"), [](xls::Workbook& wb) { wb.sharedTexts = wb.smallStreams = true; });
    made(QStringLiteral("excel5-copy"), [](xls::Workbook& wb) { wb.excel5Copy = true; });
    made(QStringLiteral("1904"), [](xls::Workbook& wb) { wb.from1904 = true; });
    using Password = xls::Workbook::DefaultPassword;
    for (Password p : {Password::Xor, Password::Rc4, Password::CryptoApi40, Password::CryptoApi128}) {
        made(QStringLiteral("password-%1").arg(int(p)), [p](xls::Workbook& wb) { wb.defaultPassword = p; });
    }
    // Excel 5 workbooks in code pages whose converters the reader opens before its sandbox.
    const struct {
        uint16_t page;
        QString text;
    } pages[] = {{936, QStringLiteral("张明")},       {1251, QStringLiteral("Иван Петров")}, {1253, QStringLiteral("ΑΘΗΝΑ")},
                 {932, QStringLiteral("東京タワー")}, {949, QStringLiteral("서울")},         {950, QStringLiteral("臺北")},
                 {437, QStringLiteral("über")},       {10000, QStringLiteral("café")},      {866, QStringLiteral("Москва")}};
    for (const auto& p : pages) {
        xls::Workbook wb;
        wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\tNAME\n#d:13800000001\t%1\n").arg(p.text));
        wb.excel5Copy = true;
        wb.excel97 = false;
        wb.excel5CodePage = p.page;
        workbooks << std::pair{QStringLiteral("excel5-%1").arg(p.page), xls::Write(wb)};
    }

    const QByteArray reader = QFile::encodeName(ExcelWorkbook::ReaderProgram());
    for (const auto& [name, bytes] : workbooks) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        std::string here;
        const char ending = SheetReading::ReadWorkbookSheet(bytes.constData(), size_t(bytes.size()), "sheet1",
                                                            [&here](const std::string& piece) { here += piece; });
        EXPECT_EQ(ending, name == QStringLiteral("open-password.xls") ? SheetReading::kEndUnopened : SheetReading::kEndRead);
        // The reader alone, its output taken whole.
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const QByteArray file = QFile::encodeName(path);
        const QByteArray sheet = SheetHex("sheet1");
        char* const argv[] = {const_cast<char*>(reader.constData()), const_cast<char*>(file.constData()),
                              const_cast<char*>(sheet.constData()), nullptr};
        char* const envp[] = {nullptr};
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, reader.constData(), &actions, nullptr, argv, envp), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string sent;
        char buffer[65536];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            ASSERT_GT(n, 0);
            sent.append(buffer, size_t(n));
        }
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(sent == here) << sent.size() << " bytes sent, " << here.size() << " made here";
    }
    // The code pages' texts came through their converters (a missing one gives a '?' a byte).
    for (const auto& p : pages) {
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        ASSERT_TRUE(ExcelWorkbook::ReadSheet(dir.filePath(QStringLiteral("excel5-%1").arg(p.page)), "Sheet1$", &sheet, &error));
        ASSERT_EQ(sheet.RecordCount(), 1);
        EXPECT_EQ(sheet.Cell(0, 1).toByteArray(), GbkText::FromUnicode(p.text)) << p.page;
    }
}

TEST(ReaderSandbox, InTheSandboxTheHeapExceptionsAndAbortWorkAsTheReaderNeedsThem) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!SheetReading::EnterSandbox()) ::_exit(100);
        // Many small blocks and large ones (maps of their own), given back and taken again.
        for (int round = 0; round < 3; ++round) {
            std::vector<std::string> texts(20000, std::string(200, 'x'));
            std::vector<char> large(size_t(64) << 20, 'y');
            if (texts.back()[199] != 'x' || large.back() != 'y') ::_exit(101);
        }
        try {
            throw std::runtime_error("unwound");
        } catch (const std::exception&) {
        }
#ifndef TARNWICK_ADDRESS_SANITIZER
        // What no heap can give (the address sanitizer reports it instead of throwing).
        try {
            ::operator delete(::operator new(size_t(1) << 46));
            ::_exit(102);
        } catch (const std::bad_alloc&) {
        }
#endif
        std::abort();
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}
