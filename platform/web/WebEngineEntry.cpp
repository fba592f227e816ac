// The library's entry, found by name when the first page is shown.
#include "WebEnginePageView.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

extern "C" Q_DECL_EXPORT WebPageView* tarnwick_make_web_view(QWidget* parent) {
    static bool profileReady = false;
    if (!profileReady) {
        profileReady = true;
        // Nothing a page offers for download is fetched, let alone opened.
        QObject::connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* request) { request->cancel(); });
    }
    return new WebEnginePageView(parent);
}
