// The library's entry, found by name when the first page is shown.
#include "WebEnginePageView.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <cstdlib>

namespace {

// The client speaks Chinese (China): the engine's own pages (a site that cannot be reached) and
// what pages are asked for in. Debian's engine data ships the zh-CN locale.
constexpr char kPageLanguage[] = "zh-CN";
constexpr char kAcceptLanguage[] = "zh-CN,zh;q=0.9";

// Whether OpenGL here is a graphics card's: a display without one (Xvfb, a virtual machine, a
// remote desktop) offers none or Mesa's software rasteriser.
bool HardwareOpenGL(const QByteArray& flags) {
    if (flags.contains("--disable-gpu")) return false;
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
    context.doneCurrent();
    return !name.isEmpty() && !name.contains("llvmpipe") && !name.contains("softpipe") && !name.contains("swrast") &&
           !name.contains("software");
}

// Before the engine starts: its flags are read once, when the first profile is made. Without a
// graphics card the pages are drawn by the processor into an image that the view paints as any
// widget paints; the OpenGL path would turn the window holding the view into an OpenGL window
// that such a display cannot draw, and the rest of the window (the launcher bar, the status
// bar) would go black with it.
void PrepareEngine() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!HardwareOpenGL(flags)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!flags.contains("--disable-gpu")) flags += " --disable-gpu";
    }
    if (!flags.contains("--lang=")) flags += QByteArray(" --lang=") + kPageLanguage;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());

    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    profile->setHttpAcceptLanguage(QString::fromLatin1(kAcceptLanguage));
    // Nothing a page offers for download is fetched, let alone opened.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadRequest* request) { request->cancel(); });
}

}  // namespace

extern "C" Q_DECL_EXPORT WebPageView* tarnwick_make_web_view(QWidget* parent) {
    static bool engineReady = false;
    if (!engineReady) {
        engineReady = true;
        PrepareEngine();
    }
    return new WebEnginePageView(parent);
}
