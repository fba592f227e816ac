#pragma once
// The splitters' rubber band: a rectangle whose right (or bottom) edge follows the mouse from
// the press until the button comes up, as the original platform's rectangle tracker did.
#include "WinTypes.h"

#include <QRect>

class QWidget;

class RubberBandTracker {
public:
    // Runs until the left button is released; the cursor's screen position then.
    static Point Track(QWidget* over, const QRect& start, bool horizontal);
};
