// Starts the suite's desktop, prints "<display> <Xvfb pid> <openbox pid> <folder>" and waits to
// be ended: the suite ends it with a signal to see that nothing of the desktop outlives it.
#include "VirtualDesktop.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    VirtualDesktop desktop;
    std::string error;
    if (!desktop.Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s %d %d %s\n", desktop.Display().c_str(), int(desktop.DisplayPid()), int(desktop.WindowManagerPid()),
                desktop.Folder().c_str());
    std::fflush(stdout);
    for (;;) pause();
}
