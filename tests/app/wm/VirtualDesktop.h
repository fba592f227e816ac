#pragma once
// A clerk's desktop of its own for the suite: a virtual X display (Xvfb on a free display
// number, -displayfd) with the openbox window manager on it, both started before the
// application and stopped, with the folder they were given, when the suite ends. Nothing is left
// on the machine: no lock file or socket (Xvfb removes its own when it stops), no settings in the
// user's home (openbox gets a home of its own in the folder).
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
    const std::string& Display() const { return m_display; }

    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 900;

private:
    std::string m_folder;
    std::string m_display;
    pid_t m_xvfb = -1;
    pid_t m_openbox = -1;
};
