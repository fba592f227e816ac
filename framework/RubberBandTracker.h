#pragma once
// The splitters' rubber band: a rectangle whose right (or bottom) edge follows the mouse from
// the press until the button comes up, as the original platform's rectangle tracker did.
#include "WinTypes.h"

#include <QRect>

#include <functional>

class QWidget;

class RubberBandTracker {
public:
    // Runs until the left button is released; the cursor's screen position then.
    static Point Track(QWidget* over, const QRect& start, bool horizontal);

    // Tests answer the drag's end point from its start (the cursor's position) instead of
    // tracking the mouse; an empty function ends the override.
    using Hook = std::function<Point(Point start)>;
    static void SetHook(Hook hook);
};
