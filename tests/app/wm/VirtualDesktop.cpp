/*
 * Brings up a private X display with openbox on it and reports success only once a window manager
 * answers there. Start launches the display first, since openbox and the probe both need its
 * address and cookie, then polls through the probe. A failure after the launch goes through Stop,
 * which the destructor also calls.
 */
#include "VirtualDesktop.h"

#include "TiedProgram.h"
#include "XDisplayProbe.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>

VirtualDesktop::~VirtualDesktop() { Stop(); }

bool VirtualDesktop::Start(std::string* error) {
    const std::string openbox = QStandardPaths::findExecutable(QStringLiteral("openbox")).toStdString();
    // Looked up before the display starts, so this return has nothing to undo.
    if (openbox.empty()) {
        *error = "openbox (Debian package openbox; scripts/install-deps) runs this suite";
        return false;
    }
    VirtualDisplay::Options options;
    options.width = kWidth;
    options.height = kHeight;
    if (!m_screen.Start(options, error)) return false;

    // The window manager, with a home of its own: its settings and caches go to the folder.
    const std::string home = m_screen.Folder() + "/home";
    mkdir(home.c_str(), 0700);
    auto env = m_screen.Environment();
    // HOME alone would not do: an XDG variable already set takes precedence over the default under
    // HOME.
    env.insert(env.end(), {{"HOME", home},
                           {"XDG_CONFIG_HOME", home + "/.config"},
                           {"XDG_CACHE_HOME", home + "/.cache"},
                           {"XDG_DATA_HOME", home + "/.local/share"},
                           {"XDG_STATE_HOME", home + "/.local/state"}});
    tied::Spawn spawn;
    spawn.args = {openbox, "--sm-disable"};
    spawn.env = tied::EnvironmentWith(env);
    spawn.dir = home;
    m_openbox = tied::Start(spawn);

    // The probe reaches the display with its cookie, as every client of it does.
    const char* had = std::getenv("XAUTHORITY");
    // Copied, because setenv may overwrite the string getenv returned.
    const std::string saved = had ? had : "";
    setenv("XAUTHORITY", XAuthority().c_str(), 1);
    XDisplayProbe probe;
    QString why;
    bool managed = false;
    if (m_openbox > 0 && probe.Open(QByteArray::fromStdString(Display()), &why)) {
        // 150 tries with 100 ms pauses give openbox about 15 s; its early end stops the wait.
        for (int i = 0; i < 150 && !managed; ++i) {
            if (tied::Ended(m_openbox)) {
                m_openbox = -1;
                break;
            }
            managed = probe.WindowManagerRuns();
            if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    probe.Close();
    // Restored on success and failure alike; a variable that was unset is removed, not left empty.
    if (had) setenv("XAUTHORITY", saved.c_str(), 1); else unsetenv("XAUTHORITY");
    if (!managed) {
        *error = "openbox did not take the display" + (why.isEmpty() ? std::string() : ": " + why.toStdString());
        Stop();
        return false;
    }
    return true;
}

void VirtualDesktop::Stop() {
    // The pid is -1 here if openbox never started or ended early.
    tied::End(m_openbox);
    m_screen.Stop();
}
