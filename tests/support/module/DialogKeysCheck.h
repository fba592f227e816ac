#pragma once
// The arrow keys and Enter in a window, as a user presses them (the window system hands each key
// to the active window, which gives it to its focus).
//
// Arrows: a group runs from a control with WS_GROUP to the next one. From each visible, enabled
// button of a group, Down and Right go to the group's next such button and Up and Left to the
// previous one, round its ends, passing labels, frames and fields; an automatic radio button
// reached is the one checked of its group. The focus stays on a visible control of the group,
// or of the window when a radio button the key checked told its window, which moved it on.
//
// Enter: Tab from the window's first stop to each enabled push button that is a tab stop, then
// Enter: the window is told exactly what a click on that button tells it (BN_CLICKED of its id,
// once).
#include "Dialog.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class Wnd;

namespace dialogkeys {

struct Walk {
    int groups = 0;       // groups with a button the arrows move to
    int keys = 0;         // keys pressed
    QStringList faults;   // where a key went elsewhere, each naming the window, the key and the control
};

// Walks every group of `window`, which must be shown; `name` says who it is in the faults. Its
// top-level window is made active first.
Walk WalkGroups(Wnd& window, const QString& name);

// A dialog made from a template alone that keeps what its controls told it.
class CommandLog : public Dialog {
public:
    using Dialog::Dialog;
    std::vector<std::pair<int, int>> commands;  // (id, code) in order
    std::vector<std::pair<int, int>> clicks;    // (list id, row) of each NM_CLICK, in order

protected:
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
};

// Presses Enter on each push button of `dialog` (shown again after a press that ended it).
Walk EnterOnEachButton(CommandLog& dialog, const QString& name);

}  // namespace dialogkeys
