#include "WebEngineSupport.h"

#include "WebEnginePageView.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <cstdlib>
#include <unistd.h>

void WebEngineSupport::PrepareProcess() {
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void WebEngineSupport::Install() {
    // The engine starts with the first page a control shows, not with the program.
    WebBrowser::SetViewFactory([](QWidget* parent) -> WebPageView* {
        static bool profileReady = false;
        if (!profileReady) {
            profileReady = true;
            // Nothing a page offers for download is fetched, let alone opened.
            QObject::connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested,
                             [](QWebEngineDownloadRequest* request) { request->cancel(); });
        }
        return new WebEnginePageView(parent);
    });
}
