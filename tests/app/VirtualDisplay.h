#pragma once
// A virtual X display of the tests' own (Xvfb), that nobody else on the machine can watch or type
// into: a display number from a high range that people's displays do not use (another number is
// tried when one is taken), a fresh cookie in the Xauthority file of its folder (programs reach
// the display through XAUTHORITY), no TCP, and only the abstract socket, so that nothing is made
// under /tmp (no /tmp/.X11-unix, no lock file). It ends with the process that started it however
// that ends, and its folder (a private folder of the process, removed by a watcher) goes too.
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

class VirtualDisplay {
public:
    struct Options {
        int width = 1280;
        int height = 900;
        bool screenFile = false;  // the server keeps the screen in an XWD file (ScreenFolder())
    };

    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server; false with the reason.
    bool Start(const Options& options, std::string* error);
    // Stops it and removes its folder.
    void Stop();

    // ":N", once started.
    const std::string& Display() const { return m_display; }
    // The file with the display's cookie, for XAUTHORITY.
    std::string XAuthority() const { return m_folder + "/Xauthority"; }
    // A private folder for the programs that use the display (their XDG_RUNTIME_DIR, homes).
    const std::string& Folder() const { return m_folder; }
    // Where the server keeps the screen file "Xvfb_screen0", with Options::screenFile.
    std::string ScreenFolder() const { return m_folder + "/screen"; }
    pid_t Pid() const { return m_pid; }
    // DISPLAY, XAUTHORITY and XDG_RUNTIME_DIR (a folder of its own) for a program on the display.
    std::vector<std::pair<std::string, std::string>> Environment() const;

    // The display numbers it picks from: far above the numbers people's servers take (:0, the
    // forwarded :10 upwards, xvfb-run's :99 upwards).
    static constexpr int kLowestNumber = 2000;
    static constexpr int kNumbers = 28000;

private:
    bool StartOn(int number, const Options& options, std::string* error);

    std::string m_folder;
    std::string m_display;
    pid_t m_pid = -1;
};
