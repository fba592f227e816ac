#include "XDisplayProbe.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

struct XDisplayProbe::Api {
    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    KeyCode (*keysymToKeycode)(Display*, KeySym) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*free)(void*) = nullptr;
    int (*fakeKeyEvent)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;

    ~Api() {
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }

    template <class F>
    bool Bind(void* lib, const char* name, F& f) {
        f = reinterpret_cast<F>(dlsym(lib, name));
        return f != nullptr;
    }

    bool Load(QString* error) {
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11 || !xtst) {
            *error = QStringLiteral("libX11.so.6 or libXtst.so.6 cannot be loaded");
            return false;
        }
        const bool ok = Bind(x11, "XOpenDisplay", openDisplay) && Bind(x11, "XCloseDisplay", closeDisplay) &&
                        Bind(x11, "XKeysymToKeycode", keysymToKeycode) && Bind(x11, "XFlush", flush) &&
                        Bind(x11, "XSync", sync) && Bind(x11, "XDefaultRootWindow", defaultRootWindow) &&
                        Bind(x11, "XQueryTree", queryTree) &&
                        Bind(x11, "XGetWindowAttributes", getWindowAttributes) && Bind(x11, "XFree", free) &&
                        Bind(x11, "XSetErrorHandler", setErrorHandler) &&
                        Bind(xtst, "XTestFakeKeyEvent", fakeKeyEvent);
        if (!ok) *error = QStringLiteral("an X library lacks a function the probe needs");
        return ok;
    }
};

namespace {

// A window can go away between listing it and asking for its attributes; Xlib's default
// handler would end the process for that.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XDisplayProbe::XDisplayProbe() = default;

XDisplayProbe::~XDisplayProbe() {
    Close();
    delete m_api;
}

void XDisplayProbe::Close() {
    if (m_display) m_api->closeDisplay(static_cast<Display*>(m_display));
    m_display = nullptr;
}

bool XDisplayProbe::Open(const QByteArray& display, QString* error) {
    QString ignored;
    if (!error) error = &ignored;
    if (!m_api) {
        m_api = new Api;
        if (!m_api->Load(error)) return false;
    }
    m_api->setErrorHandler(IgnoreError);
    m_display = m_api->openDisplay(display.constData());
    if (!m_display) *error = QStringLiteral("display %1 cannot be opened").arg(QString::fromLatin1(display));
    return m_display != nullptr;
}

bool XDisplayProbe::PressKey(unsigned long keysym) {
    if (!m_display) return false;
    auto* d = static_cast<Display*>(m_display);
    const KeyCode code = m_api->keysymToKeycode(d, KeySym(keysym));
    if (code == 0) return false;
    const bool ok = m_api->fakeKeyEvent(d, code, True, 0) && m_api->fakeKeyEvent(d, code, False, 0);
    m_api->sync(d, False);
    return ok;
}

QList<QRect> XDisplayProbe::ViewableTopLevels() {
    QList<QRect> rects;
    if (!m_display) return rects;
    auto* d = static_cast<Display*>(m_display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!m_api->queryTree(d, m_api->defaultRootWindow(d), &root, &parent, &children, &count)) return rects;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (m_api->getWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
            rects.push_back(QRect(a.x, a.y, a.width, a.height));
        }
    }
    if (children) m_api->free(children);
    return rects;
}
