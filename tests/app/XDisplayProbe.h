#pragma once
// Looks at and types into an X display from outside, as a user at that screen would: the
// top-level windows on show and a key press through the XTEST extension. The X libraries
// are loaded at run time, so the suite links no X library of its own.
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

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
    // The rectangles of the top-level windows that are mapped and viewable.
    QList<QRect> ViewableTopLevels();

private:
    struct Api;
    Api* m_api = nullptr;
    void* m_display = nullptr;
};
