// The composition root: the application object, the modules registered with the core's
// module switcher by number, then the client's start-up sequence.
#include "App.h"
#include "CWnd_DA.h"
#include "CWnd_SFXX.h"
#include "WebEngineSupport.h"

#include <QApplication>

int main(int argc, char** argv) {
    WebEngineSupport::PrepareProcess();  // before the QApplication exists
    QApplication qtApp(argc, argv);
    WebEngineSupport::Install();
    App app;
    // Module windows register here (ModuleRegistry) as their folders provide them.
    ModuleWnd::Register<CWnd_DA>(CWnd_DA::ModuleInfo());
    ModuleWnd::Register<CWnd_SFXX>(SFXX_Frame::Table());
    app.InitInstance();  // runs the login and the main window; the process ends when it returns
    return app.ExitInstance();
}
