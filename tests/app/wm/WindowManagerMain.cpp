// The suite's own start: a desktop of its own (Xvfb and openbox) before the application, which
// runs on it through Qt's X platform with the display's cookie and the client's page engine, and
// the desktop stopped when the tests end. Listing the tests needs no display.
#include "PageEngineSanitizerOptions.h"
#include "TestUtil.h"
#include "VirtualDesktop.h"
#include "WebEngineSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifdef TARNWICK_ASAN
// Qt's X platform loads Mesa's software driver to learn what OpenGL offers and unloads it again.
// The driver keeps what it allocated once in its own globals, and once it is unloaded the leak
// checker finds those blocks held by nothing, in a library it can no longer name (so no
// suppression reaches them). Libraries stay loaded until the program ends: their globals are
// scanned and a real leak in one of them is named.
extern "C" int dlclose(void*) { return 0; }
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    VirtualDesktop desktop;
    std::string error;
    if (!desktop.Start(&error)) {
        std::fprintf(stderr, "window-manager suite: %s\n", error.c_str());
        return 1;
    }
    setenv("DISPLAY", desktop.Display().c_str(), 1);
    setenv("XAUTHORITY", desktop.XAuthority().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    testutil::PrepareTestEnvironment();
    // As the client prepares the process: web pages are shown with its page engine.
    WebEngineSupport::PrepareProcess();
    int result = 1;
    {
        QApplication app(argc, argv);
        WebEngineSupport::Install();
        result = RUN_ALL_TESTS();
    }
    desktop.Stop();
    return result;
}
