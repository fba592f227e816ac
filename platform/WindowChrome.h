#pragma once
// The frame a window manager puts round a pop-up. A message box and the standard dialogs (open
// file, colour, font) have a title and a close button only, as on Windows: no minimise (which
// would hide the box with the windows it blocks, on desktops without a taskbar), no maximise.
class QWidget;

namespace WindowChrome {

// Call before the window is first shown.
void TitleAndCloseOnly(QWidget* window);

}  // namespace WindowChrome
