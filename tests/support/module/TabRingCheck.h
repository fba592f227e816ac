#pragma once
// The keyboard's way round a window's controls, as a user takes it: Tab and Shift+Tab pressed
// on the focused widget. A window's tab stops are its own visible, enabled controls marked
// WS_TABSTOP, in their order; the radio buttons of a group (WS_GROUP to the next WS_GROUP) are
// one stop, at the checked one or else at the first.
//
// From the first stop, as many Tabs as the window has stops go through each stop in order and
// come back to the first; as many Shift+Tabs go the same way backwards. After every key the
// focus is on a visible widget of that stop's control, so typed text shows there.
#include <QList>
#include <QString>

class Wnd;

namespace tabring {

struct Walk {
    int stops = 0;        // the window's tab stops
    int keys = 0;         // Tab and Shift+Tab pressed
    QStringList faults;   // where a key went elsewhere, each naming the window and the key
};

// The controls of `window` a Tab stops at, in order, each where the focus goes.
QList<Wnd*> TabStops(const Wnd& window);

// Walks the ring of `window`, which must be shown; `name` says who it is in the faults.
// Its top-level window is made active first.
Walk WalkRing(Wnd& window, const QString& name);

}  // namespace tabring
