#pragma once
// A clerk's desktop of its own for the suite: a virtual X display of the tests' own
// (`VirtualDisplay`: a high display number, a fresh cookie, no TCP, no file under /tmp) with the
// openbox window manager on it, both started before the application and ending with the process
// that started them however it ends; their folder goes with them. Nothing is left on the machine:
// openbox gets a home and a runtime folder of its own in the folder.
#include "VirtualDisplay.h"

#include <string>

#include <sys/types.h>

class VirtualDesktop {
public:
    VirtualDesktop() = default;
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // Starts the display and the window manager; false with the reason.
    bool Start(std::string* error);
    // Stops both and removes the folder.
    void Stop();
    // ":N", once started.
    const std::string& Display() const { return m_screen.Display(); }
    // The file with the display's cookie: programs on the display need it in XAUTHORITY.
    std::string XAuthority() const { return m_screen.XAuthority(); }
    // The display's private folder (openbox's home and runtime folder are in it).
    const std::string& Folder() const { return m_screen.Folder(); }
    pid_t DisplayPid() const { return m_screen.Pid(); }
    pid_t WindowManagerPid() const { return m_openbox; }

    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 900;

private:
    VirtualDisplay m_screen;
    pid_t m_openbox = -1;
};
