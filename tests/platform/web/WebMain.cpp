// The web tests start here: WebEngine's process preparation, an offscreen QApplication, the
// engine installed, then GoogleTest.
#include "WebEngineSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/tarnwick-xdg-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    WebEngineSupport::PrepareProcess();
    QApplication app(argc, argv);
    WebEngineSupport::Install();
    return RUN_ALL_TESTS();
}
