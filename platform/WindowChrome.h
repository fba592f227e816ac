#pragma once
// The frame a window manager puts round a pop-up. A message box and the standard dialogs (open
// file, colour, font) have a title and a close button only, as on Windows: no minimise (which
// would hide the box with the windows it blocks, on desktops without a taskbar), no maximise.
// A message box, the colour dialog and the font chooser keep their size (Qt fixes the first two
// itself); the open-file dialog is resized, as the platform's own is.
class QWidget;

namespace WindowChrome {

// Call before the window is first shown.
void TitleAndCloseOnly(QWidget* window);
// A box answered only by its buttons (Yes/No): its title alone, no close offered to the window
// managers that honour the hints (openbox draws its close button whatever they say; the box
// drops that close itself).
void TitleOnly(QWidget* window);

// The client's own pop-ups (dialogs and boxes, not the main window nor the login window): title
// and close only, and the size hints fixed at the window's size, so the window manager offers
// neither resize nor maximise; its window name is its title. A window whose size is fixed keeps
// it fixed at each size the program gives it (Wnd::MoveWindow, SetWindowPos).
void FixedPopUp(QWidget* window);

// A dialog that its layout lays out (the font chooser): title and close only, and held at the
// size its layout gives it, so the window manager offers neither resize nor maximise.
void FixedAtLayoutSize(QWidget* window);

// Whether the program fixed the window's size (min and max size hints equal).
bool IsFixedSize(const QWidget* window);

}  // namespace WindowChrome
