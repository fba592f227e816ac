#include "VirtualDesktop.h"

#include "XDisplayProbe.h"

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts a program that ends with this process however it ends; its output goes to /dev/null
// (openbox's notes would mix into the test's), `keepFd` stays open in it. -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int keepFd) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: only calls that are safe between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd) close(fd);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Ends a program started here: asked first, then killed.
void End(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

std::string Found(const char* program) {
    return QStandardPaths::findExecutable(QString::fromLatin1(program)).toStdString();
}

std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& replaced) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool kept = true;
        for (const auto& [name, value] : replaced) kept &= entry.rfind(name + "=", 0) != 0;
        if (kept) env.push_back(entry);
    }
    for (const auto& [name, value] : replaced) env.push_back(name + "=" + value);
    return env;
}

}  // namespace

VirtualDesktop::~VirtualDesktop() { Stop(); }

bool VirtualDesktop::Start(std::string* error) {
    const std::string xvfb = Found("Xvfb");
    const std::string openbox = Found("openbox");
    if (xvfb.empty() || openbox.empty()) {
        *error = "Xvfb and openbox (Debian packages xvfb, openbox; scripts/install-deps) run this suite";
        return false;
    }
    const QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/tarnwick-desktop-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (!mkdtemp(folder.data())) {
        *error = "no temporary folder for the desktop";
        return false;
    }
    m_folder = folder.data();

    // The display: Xvfb picks a free number and writes it to the pipe.
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        *error = "no pipe";
        return false;
    }
    m_xvfb = Spawn({xvfb, "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                    std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp", "-noreset"},
                   Environment({}), numberPipe[1]);
    close(numberPipe[1]);
    std::string number;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         std::chrono::steady_clock::now() < until;) {
        pollfd p{numberPipe[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char c = 0;
        const ssize_t n = read(numberPipe[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(numberPipe[0]);
    if (m_xvfb < 0 || number.empty()) {
        *error = "the virtual display did not start";
        Stop();
        return false;
    }
    m_display = ":" + number;

    // The window manager, with a home of its own: its settings and caches go to the folder.
    const std::string home = m_folder + "/home";
    mkdir(home.c_str(), 0700);
    m_openbox = Spawn({openbox, "--sm-disable"},
                      Environment({{"DISPLAY", m_display},
                                   {"HOME", home},
                                   {"XDG_CONFIG_HOME", home + "/.config"},
                                   {"XDG_CACHE_HOME", home + "/.cache"},
                                   {"XDG_DATA_HOME", home + "/.local/share"},
                                   {"XDG_STATE_HOME", home + "/.local/state"}}),
                      -1);
    XDisplayProbe probe;
    QString why;
    bool managed = false;
    if (m_openbox > 0 && probe.Open(QByteArray::fromStdString(m_display), &why)) {
        for (int i = 0; i < 150 && !managed; ++i) {
            managed = probe.WindowManagerRuns();
            if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    probe.Close();
    if (!managed) {
        *error = "openbox did not take the display" + (why.isEmpty() ? std::string() : ": " + why.toStdString());
        Stop();
        return false;
    }
    return true;
}

void VirtualDesktop::Stop() {
    End(m_openbox);
    End(m_xvfb);
    if (!m_folder.empty()) QDir(QString::fromStdString(m_folder)).removeRecursively();
    m_folder.clear();
}
