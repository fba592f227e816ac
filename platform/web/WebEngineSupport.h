#pragma once
// Qt WebEngine behind the browser control. A program that shows web pages calls
// PrepareProcess before it creates its QApplication and Install after.
class WebEngineSupport {
public:
    // Shares OpenGL contexts as WebEngine wants, and when running as root (where Chromium's
    // sandbox cannot start) sets QTWEBENGINE_CHROMIUM_FLAGS to "--no-sandbox --disable-gpu"
    // unless the user set the variable.
    static void PrepareProcess();
    // Browser controls show pages with WebEngine from now on. Downloads a page starts are
    // refused, and pages navigate only to http and https addresses.
    static void Install();
};
