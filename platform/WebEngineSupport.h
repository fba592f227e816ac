#pragma once
// Qt WebEngine behind the browser control. A program that shows web pages calls
// PrepareProcess before it creates its QApplication and Install after. The engine itself is
// loaded only when the first page is shown: linking it would load some sixty libraries
// before the first window.
#include <QString>

class WebEngineSupport {
public:
    // Shares OpenGL contexts as WebEngine wants, and when running as root (where Chromium's
    // sandbox cannot start) sets QTWEBENGINE_CHROMIUM_FLAGS to "--no-sandbox --disable-gpu"
    // unless the user set the variable.
    static void PrepareProcess();
    // Browser controls show pages with the engine library beside the program from now on.
    // Downloads a page starts are refused, and pages navigate only to http and https
    // addresses. Without the library, addresses are shown as text.
    static void Install();
    // The engine library's path: "libtarnwick_web.so" in the program's folder.
    static QString LibraryPath();
    // Whether the engine library has been loaded into this process.
    static bool IsLoaded();
};
