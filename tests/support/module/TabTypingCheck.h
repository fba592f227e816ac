#pragma once
// Tab and Shift+Tab into a text field, then typing, as a clerk does: whatever part of the field's
// text was selected when it last had the keyboard, the field that Tab or Shift+Tab reaches has its
// whole text selected, and what is typed replaces it.
//
// The fields are the window's tab stops that take text: edits (single- or multi-line, number
// fields among them) and the edit fields of editable combo boxes. Each is given text when it holds
// less than two characters ("20240"); then it is focused and its last two characters selected
// with Shift+Left, as the clerk selects them, its window loses the activation to another window,
// the stop before it (after it, for Shift+Tab) is focused meanwhile, as a click there makes it
// when the window comes back, and the window is activated again. Tab (Shift+Tab) pressed then
// must reach the field with its whole text selected, and "86" typed must be all the field holds
// (a read-only field keeps its text, selected whole).
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class Wnd;

namespace tabtyping {

struct Walk {
    int fields = 0;      // fields reached and typed into, each both ways
    int keys = 0;        // keys pressed
    QStringList faults;  // each naming the window, the field and the key
};

// Walks the fields of `window`, which must be shown; `name` says who it is in the faults.
// `elsewhere`, a shown window of its own, takes the activation meanwhile; `settle` runs after
// each change of a field's text (what the window sends on it answered).
Walk TypeOverEachField(Wnd& window, const QString& name, QWidget& elsewhere, const std::function<void()>& settle);

}  // namespace tabtyping
