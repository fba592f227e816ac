#pragma once
// The frame a window manager puts round a pop-up. A message box and the standard dialogs (open
// file, colour, font) have a title and a close button only, as on Windows: no minimise (which
// would hide the box with the windows it blocks, on desktops without a taskbar), no maximise.
class QWidget;

namespace WindowChrome {

// Call before the window is first shown.
void TitleAndCloseOnly(QWidget* window);

// The client's own pop-ups (dialogs and boxes, not the main window nor the login window): title
// and close only, and the size hints fixed at the window's size, so the window manager offers
// neither resize nor maximise; its window name is its title. A window whose size is fixed keeps
// it fixed at each size the program gives it (Wnd::MoveWindow, SetWindowPos).
void FixedPopUp(QWidget* window);

// Whether the program fixed the window's size (min and max size hints equal).
bool IsFixedSize(const QWidget* window);

}  // namespace WindowChrome
