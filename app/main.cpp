// The composition root: the application object, the modules registered with the core's
// module switcher by number, then the client's start-up sequence.
#include "App.h"
#include "Modules.h"
#include "WebEngineSupport.h"

#include <QApplication>

int main(int argc, char** argv) {
    WebEngineSupport::PrepareProcess();  // before the QApplication exists
    QApplication qtApp(argc, argv);
    WebEngineSupport::Install();
    App app;
    // Every module registers by its table (app/modules lists them).
    Modules::RegisterAll();
    app.InitInstance();  // runs the login and the main window; the process ends when it returns
    return app.ExitInstance();
}
