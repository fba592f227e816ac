// The composition root: the application object, the modules registered with the core's
// module switcher by number, then the client's start-up sequence.
#include "App.h"
#include "Font.h"
#include "Modules.h"
#include "WebEngineSupport.h"
#include "WritablePages.h"

#include <QApplication>

int main(int argc, char** argv) {
    WebEngineSupport::PrepareProcess();  // before the QApplication exists
    Font::LoadConfigurationInBackground();  // once the environment is settled
    // A little more than the heap grows by until the login shows (1.2 MB), taken in at once, then
    // the code of the libraries the start runs through (Qt's, the font shaper and rasteriser);
    // nothing waits for it. More heap costs the start more than it saves.
    std::thread warming = WritablePages::WarmHeap(
        2 << 20, {"libQt6Core.so", "libQt6Gui.so", "libQt6Widgets.so", "libharfbuzz.so", "libfreetype.so"});
    if (warming.joinable()) warming.detach();
    // The GUI thread's stack goes about 100 KB deep until the login shows (font matching, the
    // rasteriser).
    WritablePages::PrefaultStack(128 << 10);
    QApplication qtApp(argc, argv);
    WebEngineSupport::Install();
    App app;
    // Every module registers by its table (app/modules lists them), once the login has
    // succeeded: nothing before the main window uses them.
    app.SetAfterLogin(Modules::RegisterAll);
    app.InitInstance();  // runs the login and the main window; the process ends when it returns
    return app.ExitInstance();
}
