/*
 * Drives and inspects an X display from outside the program under test: it fakes keys and clicks
 * through the XTEST extension and reads window lists, properties and pixels. Xlib and libXtst are
 * loaded at run time, and calls go through the function pointers in Api. Open has to succeed
 * first; while m_display is null the other methods return false, 0 or something empty. Close drops
 * the connection but keeps the libraries for a later Open. Methods that send input or messages end
 * with a sync, so the server has processed the requests when they return, though the receiving
 * program may not have reacted yet.
 */
#include "XDisplayProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

// The X headers supply types and constants, and the code comes from dlsym. Each pointer's
// signature must match the library's function exactly, because nothing checks it when it is bound.
// The pointers may be called once Load has returned true.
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
    int (*fakeButtonEvent)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeMotionEvent)(Display*, int, int, int, unsigned long) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    char* (*getAtomName)(Display*, Atom) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;

    ~Api() {
        // Either handle can be null when Load found just one of the libraries. libXtst goes first
        // because it uses libX11.
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }

    template <class F>
    bool Bind(void* lib, const char* name, F& f) {
        // F is deduced from the member passed in, so the untyped address takes on that member's
        // signature.
        f = reinterpret_cast<F>(dlsym(lib, name));
        return f != nullptr;
    }

    bool Load(QString* error) {
        // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps
        // the libraries' symbols out of the lookups of libraries loaded afterwards.
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11 || !xtst) {
            *error = QStringLiteral("libX11.so.6 or libXtst.so.6 cannot be loaded");
            return false;
        }
        // The chain stops at the first name that is not found, leaving the pointers after it null.
        const bool ok = Bind(x11, "XOpenDisplay", openDisplay) && Bind(x11, "XCloseDisplay", closeDisplay) &&
                        Bind(x11, "XKeysymToKeycode", keysymToKeycode) && Bind(x11, "XFlush", flush) &&
                        Bind(x11, "XSync", sync) && Bind(x11, "XDefaultRootWindow", defaultRootWindow) &&
                        Bind(x11, "XQueryTree", queryTree) &&
                        Bind(x11, "XGetWindowAttributes", getWindowAttributes) && Bind(x11, "XFree", free) &&
                        Bind(x11, "XSetErrorHandler", setErrorHandler) &&
                        Bind(x11, "XInternAtom", internAtom) && Bind(x11, "XGetWindowProperty", getWindowProperty) &&
                        Bind(x11, "XGetAtomName", getAtomName) && Bind(x11, "XSendEvent", sendEvent) &&
                        Bind(x11, "XGetImage", getImage) &&
                        Bind(xtst, "XTestFakeKeyEvent", fakeKeyEvent) &&
                        Bind(xtst, "XTestFakeButtonEvent", fakeButtonEvent) &&
                        Bind(xtst, "XTestFakeMotionEvent", fakeMotionEvent);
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
    // The connection is closed while libX11 is still loaded; deleting m_api unloads the library
    // that closeDisplay lives in.
    Close();
    delete m_api;
}

void XDisplayProbe::Close() {
    if (m_display) m_api->closeDisplay(static_cast<Display*>(m_display));
    // Cleared so that a second Close, such as the destructor's, does not close the same connection
    // twice.
    m_display = nullptr;
}

bool XDisplayProbe::Open(const QByteArray& display, QString* error) {
    QString ignored;
    // Callers may pass no error string; the local one stands in, so the code below can write the
    // reason without checking.
    if (!error) error = &ignored;
    if (!m_api) {
        m_api = new Api;
        if (!m_api->Load(error)) return false;
    }
    // Xlib has one error handler for the whole process, so this covers its other connections too
    // and stays after Close. It concerns protocol errors; a lost connection is handled separately
    // by Xlib.
    m_api->setErrorHandler(IgnoreError);
    m_display = m_api->openDisplay(display.constData());
    if (!m_display) *error = QStringLiteral("display %1 cannot be opened").arg(QString::fromLatin1(display));
    return m_display != nullptr;
}

// Presses and releases the key that carries the keysym, without any modifier. On a usual layout
// the keysyms of "A" and "a" share a key, so asking for "A" types "a"; PressShiftedKey gives the
// capital.
bool XDisplayProbe::PressKey(unsigned long keysym) {
    if (!m_display) return false;
    auto* d = static_cast<Display*>(m_display);
    const KeyCode code = m_api->keysymToKeycode(d, KeySym(keysym));
    // Keycode 0 means that no key of the current layout has this keysym.
    if (code == 0) return false;
    const bool ok = m_api->fakeKeyEvent(d, code, True, 0) && m_api->fakeKeyEvent(d, code, False, 0);
    m_api->sync(d, False);
    return ok;
}

// With the keysym of "a" (0x61) the server sees Shift down, a down, a up, Shift up, which types
// "A".
bool XDisplayProbe::PressShiftedKey(unsigned long keysym) {
    constexpr unsigned long kShiftLeft = 0xffe1;
    return PressKeyWith(kShiftLeft, keysym);
}

bool XDisplayProbe::PressControlKey(unsigned long keysym) {
    constexpr unsigned long kControlLeft = 0xffe3;
    return PressKeyWith(kControlLeft, keysym);
}

bool XDisplayProbe::PressAltKey(unsigned long keysym) {
    constexpr unsigned long kAltLeft = 0xffe9;
    return PressKeyWith(kAltLeft, keysym);
}

bool XDisplayProbe::PressKeyWith(unsigned long modifier, unsigned long keysym) {
    if (!m_display) return false;
    auto* d = static_cast<Display*>(m_display);
    const KeyCode held = m_api->keysymToKeycode(d, KeySym(modifier));
    const KeyCode code = m_api->keysymToKeycode(d, KeySym(keysym));
    // Both keys are looked up before an event is sent, so an unknown key does not leave the
    // modifier pressed.
    if (held == 0 || code == 0) return false;
    const bool ok = m_api->fakeKeyEvent(d, held, True, 0) && m_api->fakeKeyEvent(d, code, True, 0) &&
                    m_api->fakeKeyEvent(d, code, False, 0);
    // The modifier is let go whatever happened, so no later key comes with it.
    const bool released = m_api->fakeKeyEvent(d, held, False, 0);
    m_api->sync(d, False);
    return ok && released;
}

// Lists the root window's direct children from the bottom of the stack to the top. Menus and other
// windows that bypass the window manager are among them, and under a manager that puts frames
// around windows the rectangles are those of the frames.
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
        // The call returns 0 for a window that has gone since the listing, and that window is
        // skipped. IsViewable leaves out unmapped windows.
        if (m_api->getWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
            rects.push_back(QRect(a.x, a.y, a.width, a.height));
        }
    }
    // Xlib allocated the list, so XFree releases it; it is null when the root has no children.
    if (children) m_api->free(children);
    return rects;
}

bool XDisplayProbe::ClickAt(int x, int y) {
    if (!m_display) return false;
    auto* d = static_cast<Display*>(m_display);
    // Screen -1 means the screen the pointer is on, and x and y count from its root window's
    // corner. The motion comes first so that the press lands there; button 1 is usually the left
    // one.
    const bool ok = m_api->fakeMotionEvent(d, -1, x, y, 0) && m_api->fakeButtonEvent(d, 1, True, 0) &&
                    m_api->fakeButtonEvent(d, 1, False, 0);
    m_api->sync(d, False);
    return ok;
}

// Reads a list of window ids that a window manager keeps on the root window. A missing property,
// or one of another type, gives an empty list.
QList<unsigned long> XDisplayProbe::WindowsOfRootProperty(const char* name) {
    QList<unsigned long> windows;
    if (!m_display) return windows;
    auto* d = static_cast<Display*>(m_display);
    const Atom property = m_api->internAtom(d, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4096 windows are read; anything beyond that is
    // reported in remaining and not fetched.
    if (m_api->getWindowProperty(d, m_api->defaultRootWindow(d), property, 0, 4096, False, XA_WINDOW, &type, &format,
                                 &count, &remaining, &data) != Success) {
        return windows;
    }
    // A type mismatch still returns Success, with the actual type filled in and no items, so type
    // and format are checked separately.
    if (data && type == XA_WINDOW && format == 32) {
        // Format 32 items are longs in Xlib's memory.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) windows.push_back(items[i]);
    }
    if (data) m_api->free(data);
    return windows;
}

// The first window is the lowest and the last is on top.
QList<unsigned long> XDisplayProbe::StackingOrder() { return WindowsOfRootProperty("_NET_CLIENT_LIST_STACKING"); }

// Gives 0 both when the property is absent and when the window manager has stored 0 for no active
// window.
unsigned long XDisplayProbe::ActiveWindow() {
    const QList<unsigned long> active = WindowsOfRootProperty("_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

bool XDisplayProbe::WindowManagerRuns() {
    const QList<unsigned long> check = WindowsOfRootProperty("_NET_SUPPORTING_WM_CHECK");
    if (check.isEmpty() || check.first() == 0) return false;
    XWindowAttributes a;
    // The property can outlive a window manager that was killed, so the window it names must still
    // exist. If it does not, IgnoreError lets the call return 0 instead of ending the process. The
    // list was not empty, so m_display is set here.
    return m_api->getWindowAttributes(static_cast<Display*>(m_display), Window(check.first()), &a) != 0;
}

// Reads a property that is a list of atoms, such as a window's states or types, as their names; at
// most 1024 are read.
QStringList XDisplayProbe::AtomsOf(unsigned long window, const char* property) {
    QStringList names;
    if (!m_display) return names;
    auto* d = static_cast<Display*>(m_display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (m_api->getWindowProperty(d, Window(window), m_api->internAtom(d, property, False), 0, 1024, False, XA_ATOM,
                                 &type, &format, &count, &remaining, &data) != Success) {
        return names;
    }
    if (data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            // Each name costs a round trip to the server and is a separate Xlib allocation, freed
            // on its own. An atom the server does not know gives null and is left out.
            if (char* name = m_api->getAtomName(d, Atom(atoms[i]))) {
                names << QString::fromLatin1(name);
                m_api->free(name);
            }
        }
    }
    if (data) m_api->free(data);
    return names;
}

// Asks the window manager to close the window. True means that the message was sent: the window
// may still be there on return, and without a window manager nothing acts on it.
bool XDisplayProbe::CloseWindow(unsigned long window) {
    if (!m_display) return false;
    auto* d = static_cast<Display*>(m_display);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(window);
    e.xclient.message_type = m_api->internAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // from a pager or taskbar
    // The message goes to the root window with the substructure masks because a window manager
    // selects those events there; the window itself does not receive it.
    const bool ok = m_api->sendEvent(d, m_api->defaultRootWindow(d), False,
                                     SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0;
    m_api->sync(d, False);
    return ok;
}

QByteArray XDisplayProbe::BytesOf(unsigned long window, const char* property) {
    QByteArray bytes;
    if (!m_display) return bytes;
    auto* d = static_cast<Display*>(m_display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Any type is accepted because text may be stored as STRING or as UTF8_STRING. The 1024 units
    // of 32 bits limit the result to 4096 bytes, and a longer value is cut.
    if (m_api->getWindowProperty(d, Window(window), m_api->internAtom(d, property, False), 0, 1024, False,
                                 AnyPropertyType, &type, &format, &count, &remaining, &data) != Success) {
        return bytes;
    }
    // Only properties made of 8-bit items are returned; atoms, windows and numbers have format 32
    // and give an empty array.
    if (data && format == 8) bytes = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data) m_api->free(data);
    return bytes;
}

bool XDisplayProbe::SizeLimits(unsigned long window, QSize* minimum, QSize* maximum) {
    if (!m_display) return false;
    auto* d = static_cast<Display*>(m_display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (m_api->getWindowProperty(d, Window(window), XA_WM_NORMAL_HINTS, 0, 18, False, XA_WM_SIZE_HINTS, &type,
                                 &format, &count, &remaining, &data) != Success) {
        return false;
    }
    bool found = false;
    // WM_SIZE_HINTS: flags, four obsolete fields, then the minimum and maximum sizes.
    if (data && format == 32 && count >= 9) {
        const auto* hints = reinterpret_cast<const long*>(data);
        // Both limits must be declared. A window with just a minimum gives false, and *minimum and
        // *maximum are then left as they were.
        if ((hints[0] & PMinSize) && (hints[0] & PMaxSize)) {
            *minimum = QSize(int(hints[5]), int(hints[6]));
            *maximum = QSize(int(hints[7]), int(hints[8]));
            found = true;
        }
    }
    if (data) m_api->free(data);
    return found;
}

QImage XDisplayProbe::ScreenPixels(const QRect& area) {
    if (!m_display || area.isEmpty()) return QImage();
    auto* d = static_cast<Display*>(m_display);
    m_api->sync(d, False);
    // The root's image includes the windows visible over it. An area reaching outside the screen
    // is a protocol error, which IgnoreError swallows; the call then returns null and the caller
    // gets a null image.
    XImage* shot = m_api->getImage(d, m_api->defaultRootWindow(d), area.x(), area.y(), unsigned(area.width()),
                                   unsigned(area.height()), ~0UL, ZPixmap);
    if (!shot) return QImage();
    QImage out(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long p = shot->f.get_pixel(shot, x, y);
            // The fixed shifts expect 8 bits per colour with red highest, as on a usual 24-bit
            // screen: pixel 0x336699 gives red 51, green 102, blue 153.
            out.setPixel(x, y, qRgb(int((p & shot->red_mask) >> 16), int((p & shot->green_mask) >> 8), int(p & shot->blue_mask)));
        }
    }
    // Frees the pixel data together with the XImage; the QImage holds its own copy.
    shot->f.destroy_image(shot);
    return out;
}
