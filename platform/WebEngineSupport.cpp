#include "WebEngineSupport.h"

#include "WebBrowser.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QtGlobal>

#include <cstdlib>
#include <unistd.h>

namespace {

MakeWebPageViewFn g_make = nullptr;
bool g_tried = false;

MakeWebPageViewFn LoadEngine() {
    if (g_tried) return g_make;
    g_tried = true;
    QLibrary library(WebEngineSupport::LibraryPath());
    // Resolved now, so that a broken library fails here and not at the first call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    g_make = reinterpret_cast<MakeWebPageViewFn>(library.resolve(TARNWICK_WEB_ENTRY));
    if (!g_make) qWarning("web pages are shown as addresses: %s", qPrintable(library.errorString()));
    // Stays loaded for the life of the process (QLibrary does not unload on destruction).
    return g_make;
}

}  // namespace

void WebEngineSupport::PrepareProcess() {
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void WebEngineSupport::Install() {
    WebBrowser::SetViewFactory([](QWidget* parent) -> WebPageView* {
        const MakeWebPageViewFn make = LoadEngine();
        return make ? make(parent) : nullptr;
    });
}

QString WebEngineSupport::LibraryPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libtarnwick_web.so");
}

bool WebEngineSupport::IsLoaded() { return g_make != nullptr; }
