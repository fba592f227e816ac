#pragma once
// Icon 128, the launcher's program icon (wait window, about box, taskbar): a blue-grey tile with
// a white arrow coming down onto a tray, drawn at start-up in the sizes the shells ask for.
#include <QIcon>

class ProgramIcon {
public:
    static constexpr int kId = 128;
    static QIcon Load();
    // One size of it, as the minimised window and the about box draw it.
    static QPixmap Pixmap(int size);
};
