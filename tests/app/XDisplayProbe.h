#pragma once
// Looks at and types into an X display from outside, as a user at that screen would: the
// top-level windows on show, the window manager's stacking and active window, and key presses
// and clicks through the XTEST extension. The X libraries
// are loaded at run time, so the suite links no X library of its own.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class XDisplayProbe {
public:
    XDisplayProbe();
    ~XDisplayProbe();
    XDisplayProbe(const XDisplayProbe&) = delete;
    XDisplayProbe& operator=(const XDisplayProbe&) = delete;

    // Connects to the display (":N"); false with the reason.
    bool Open(const QByteArray& display, QString* error);
    // Disconnects; call it before the display server goes away (Xlib ends the process when
    // its server vanishes under an open connection).
    void Close();
    // Presses and releases the key of an X keysym (0xff0d is Return).
    bool PressKey(unsigned long keysym);
    // The same with Shift held down meanwhile (Shift+Tab, Shift+Left).
    bool PressShiftedKey(unsigned long keysym);
    // The same with Ctrl held down meanwhile (Ctrl+A).
    bool PressControlKey(unsigned long keysym);
    // The same with Alt held down meanwhile (Alt+F4).
    bool PressAltKey(unsigned long keysym);
    // The rectangles of the top-level windows that are mapped and viewable.
    QList<QRect> ViewableTopLevels();
    // A left click (press and release) at a point of the screen, the pointer moved there first.
    bool ClickAt(int x, int y);
    // The window manager's stacking order of the windows it manages, bottom first
    // (_NET_CLIENT_LIST_STACKING); empty without a window manager.
    QList<unsigned long> StackingOrder();
    // The window the window manager made active (_NET_ACTIVE_WINDOW), or 0.
    unsigned long ActiveWindow();
    // Whether a window manager runs on the display (_NET_SUPPORTING_WM_CHECK names a live window).
    bool WindowManagerRuns();
    // The names of the atoms a window's property lists (_NET_WM_ALLOWED_ACTIONS: what the window
    // manager lets the user do with it); empty when the window has none.
    QStringList AtomsOf(unsigned long window, const char* property);
    // The bytes of a window's 8-bit property (WM_NAME), empty when it has none.
    QByteArray BytesOf(unsigned long window, const char* property);
    // The minimum and maximum sizes of a window's WM_NORMAL_HINTS; false when it sets neither.
    bool SizeLimits(unsigned long window, QSize* minimum, QSize* maximum);
    // Asks the window manager to close a window, as a taskbar's Close does (_NET_CLOSE_WINDOW).
    bool CloseWindow(unsigned long window);
    // What the screen shows in `area` (root coordinates), read from the display server; a null
    // image when it cannot be read. A depth-24 screen (Xvfb's) is assumed.
    QImage ScreenPixels(const QRect& area);

private:
    QList<unsigned long> WindowsOfRootProperty(const char* name);
    bool PressKeyWith(unsigned long modifier, unsigned long keysym);

    struct Api;
    Api* m_api = nullptr;
    void* m_display = nullptr;
};
