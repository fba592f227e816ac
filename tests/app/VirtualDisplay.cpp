/*
 * Runs an Xvfb server of the object's own on a display number picked at random. Start makes a
 * private folder and offers numbers to StartOn, which writes the cookie, starts the server and
 * waits on a pipe until the server says its number. Stop ends the server and deletes the folder.
 * Start calls it first, and again when it fails after making the folder, so one object can be
 * started repeatedly. The cookie, runtime and screen paths are all derived from m_folder, which is
 * empty while nothing is set up.
 */
#include "VirtualDisplay.h"

#include "ProcessTable.h"
#include "TestUtil.h"
#include "TiedProgram.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <chrono>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether any server holds display `number`: its socket (a file or an abstract name) or its lock.
bool DisplayNumberTaken(int number) {
    const std::string n = std::to_string(number);
    struct stat st {};
    // lstat does not follow links, so a dangling link under one of these names counts as taken
    // too.
    if (lstat(("/tmp/.X11-unix/X" + n).c_str(), &st) == 0 || lstat(("/tmp/.X" + n + "-lock").c_str(), &st) == 0) {
        return true;
    }
    // Servers started by StartOn leave neither a socket file nor a lock file, so the abstract name
    // is the one trace by which they are found here.
    return testutil::UnixSocketOpen("@/tmp/.X11-unix/X" + QByteArray::fromStdString(n));
}

// An Xauthority file with one entry for any address of display `number`: the cookie Xvfb checks.
bool WriteCookie(const std::string& path, int number) {
    unsigned char cookie[16];
    if (getrandom(cookie, sizeof cookie, 0) != ssize_t(sizeof cookie)) return false;
    QByteArray entry;
    // Each field is a 16-bit length, high byte first, and then its bytes: display 2000 becomes 00
    // 04 "2000", and the 18-byte protocol name starts with 00 12.
    auto counted = [&](const QByteArray& bytes) {
        entry.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xFF)).append(bytes);
    };
    entry.append("\xFF\xFF", 2);  // FamilyWild: whatever way a client reaches the display
    counted({});
    counted(QByteArray::number(number));
    counted("MIT-MAGIC-COOKIE-1");
    counted(QByteArray(reinterpret_cast<const char*>(cookie), sizeof cookie));
    // O_EXCL refuses a file that exists already, which is why StartOn removes the previous
    // attempt's file first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, entry.constData(), size_t(entry.size())) == entry.size();
    ::close(fd);
    return written;
}

}  // namespace

VirtualDisplay::~VirtualDisplay() { Stop(); }

// Meaningful after a successful Start: before it DISPLAY is empty and the paths have no folder in
// front of them.
std::vector<std::pair<std::string, std::string>> VirtualDisplay::Environment() const {
    return {{"DISPLAY", m_display}, {"XAUTHORITY", XAuthority()}, {"XDG_RUNTIME_DIR", m_folder + "/runtime"}};
}

bool VirtualDisplay::Start(const Options& options, std::string* error) {
    Stop();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        *error = "Xvfb (Debian package xvfb; scripts/install-deps) runs this suite";
        return false;
    }
    m_folder = testutil::PrivateFolder("tarnwick-display");
    if (m_folder.empty() || mkdir((m_folder + "/runtime").c_str(), 0700) != 0 ||
        mkdir(ScreenFolder().c_str(), 0700) != 0) {
        *error = "no private folder for the display";
        Stop();
        return false;
    }
    std::mt19937 pick(std::random_device{}());
    // Both ends are included: 2000 to 29999.
    std::uniform_int_distribution<int> numbers(kLowestNumber, kLowestNumber + kNumbers - 1);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int number = numbers(pick);
        if (DisplayNumberTaken(number)) continue;
        // Another server may take the number after the check above; StartOn then fails and the
        // next number is tried. Numbers found taken use up attempts as well.
        if (StartOn(number, options, error)) return true;
    }
    Stop();
    // An empty error here means that no pick got as far as StartOn; otherwise the reason for its
    // last failure is kept.
    if (error->empty()) *error = "no free display number";
    return false;
}

bool VirtualDisplay::StartOn(int number, const Options& options, std::string* error) {
    QFile::remove(QString::fromStdString(XAuthority()));
    if (!WriteCookie(XAuthority(), number)) {
        *error = "the display's cookie could not be written";
        return false;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        *error = "no pipe";
        return false;
    }
    // -displayfd names the pipe's write end by its number in this process, so the server has to
    // inherit it under that same number (spawn.keep).
    std::vector<std::string> args = {QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toStdString(),
                                     ":" + std::to_string(number),
                                     "-auth", XAuthority(),
                                     "-nolisten", "tcp", "-nolisten", "unix", "-nolock",
                                     "-displayfd", std::to_string(ready[1]),
                                     "-screen", "0",
                                     std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
                                     "-noreset"};
    if (options.screenFile) {
        args.push_back("-fbdir");
        args.push_back(ScreenFolder());
    }
    tied::Spawn spawn;
    spawn.args = args;
    spawn.env = tied::EnvironmentWith({{"XDG_RUNTIME_DIR", m_folder + "/runtime"}});
    spawn.keep = ready[1];
    spawn.dir = m_folder;
    spawn.deathSignal = SIGTERM;
    m_pid = tied::Start(spawn);
    // With this copy left open, the read below would not see the pipe's end when the server dies,
    // and the loop would wait out its 20 seconds.
    close(ready[1]);
    // The server writes its number once it takes clients; it ends at once when the number is taken.
    std::string written;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
        pollfd p{ready[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the loop's condition, so the deadline is
        // looked at about every 200 ms.
        if (poll(&p, 1, 200) <= 0) continue;
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        written += c;
    }
    close(ready[0]);
    // A server that ended early leaves an empty or partial number, which does not match: for 2000
    // the text must be exactly "2000".
    if (m_pid > 0 && written == std::to_string(number)) {
        m_display = ":" + written;
        return true;
    }
    tied::End(m_pid);
    *error = "the virtual display did not start on :" + std::to_string(number);
    return false;
}

void VirtualDisplay::Stop() {
    tied::End(m_pid);
    m_display.clear();
    // The server is ended before its folder goes, since it may keep its screen file there. The
    // check matters: a QDir made from an empty path is the current directory, which would be
    // deleted instead.
    if (!m_folder.empty()) QDir(QString::fromStdString(m_folder)).removeRecursively();
    m_folder.clear();
}
