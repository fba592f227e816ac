#include "WindowChrome.h"

#include <QGuiApplication>
#include <QLayout>
#include <QWidget>
#include <QWindow>

namespace {

// Qt's X platform reads the window's EWMH type from this property ("_NET_WM_WINDOW_TYPE_TOOLBAR"
// is its value 0x8), before Qt's own choice (dialog) in the list.
constexpr char kXcbWindowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int kXcbToolbarType = 0x8;

}  // namespace

namespace WindowChrome {

namespace {

void TitleAndButtons(QWidget* window, bool close) {
    if (!window) return;
    // The Motif hints say it to the window managers that read them; a frameless window (a
    // skinned pop-up) has no buttons to hide and keeps its flags.
    Qt::WindowFlags flags = window->windowFlags();
    if (!(flags & Qt::FramelessWindowHint)) {
        flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint | Qt::WindowContextHelpButtonHint |
                   Qt::WindowCloseButtonHint);
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (close) flags |= Qt::WindowCloseButtonHint;
        window->setWindowFlags(flags);
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    // Openbox gives every dialog minimise and full screen whatever the Motif hints say; the
    // windows it lets neither minimise nor maximise are toolbars and menus. Listed first, the
    // toolbar type is what it reads; Qt's dialog type follows for the others.
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    handle->setProperty(kXcbWindowTypeProperty, kXcbToolbarType);
    // The platform reads the property again when the flags change.
    handle->setFlags(flags | Qt::WindowContextHelpButtonHint);
    handle->setFlags(flags);
}

}  // namespace

void TitleAndCloseOnly(QWidget* window) { TitleAndButtons(window, true); }

void TitleOnly(QWidget* window) { TitleAndButtons(window, false); }

void FixedPopUp(QWidget* window) {
    if (!window) return;
    TitleAndCloseOnly(window);
    // The size hints are for a window manager (the offscreen platform has none).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) window->setFixedSize(window->size());
}

void FixedAtLayoutSize(QWidget* window) {
    if (!window) return;
    TitleAndCloseOnly(window);
    if (QLayout* layout = window->layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool IsFixedSize(const QWidget* window) {
    return window && window->isWindow() && window->minimumSize() == window->maximumSize();
}

}  // namespace WindowChrome
