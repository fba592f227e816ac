// The composition root: the application object, the modules registered with the core's
// module switcher by number, then the client's start-up sequence.
#include "App.h"
#include "CWnd_Bill.h"
#include "CWnd_DA.h"
#include "CWnd_DXPT.h"
#include "CWnd_Doc.h"
#include "CWnd_RSDA.h"
#include "CWnd_SFXX.h"
#include "CWnd_SF_DA.h"
#include "CWnd_WX.h"
#include "CWnd_YKBZ.h"
#include "ModuleWnd.h"
#include "WebEngineSupport.h"

#include <QApplication>

int main(int argc, char** argv) {
    WebEngineSupport::PrepareProcess();  // before the QApplication exists
    QApplication qtApp(argc, argv);
    WebEngineSupport::Install();
    App app;
    // Every module registers here by its table (ModuleWnd::Register<CWnd_X> for a module with a
    // window class of its own).
    ModuleWnd::Register(CWnd_SFXX::Table());
    ModuleWnd::Register(CWnd_DA::Table());
    ModuleWnd::Register(CWnd_Bill::Table());
    ModuleWnd::Register(CWnd_Doc::Table());
    ModuleWnd::Register(CWnd_RSDA::Table());
    ModuleWnd::Register(CWnd_DXPT::Table());
    ModuleWnd::Register<CWnd_SF_DA>(CWnd_SF_DA::Table());
    ModuleWnd::Register(CWnd_WX::Table());
    ModuleWnd::Register<CWnd_YKBZ>(CWnd_YKBZ::Table());
    app.InitInstance();  // runs the login and the main window; the process ends when it returns
    return app.ExitInstance();
}
