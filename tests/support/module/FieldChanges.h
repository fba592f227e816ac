#pragma once
// What the module sweeps do to a window's fields: find those a clerk changes, read what a field
// shows, change it as the clerk does or as the program does, and set it back.
#include "WinTypes.h"

#include <QString>

#include <vector>

class Dialog;
class Wnd;

namespace fieldchanges {

// The controls of `window` a clerk changes, as they stand: edits that take typing, combo boxes
// with a choice, check boxes and radio buttons that change on a click, date pickers; visible and
// enabled. Windows inside it are their own.
void CollectChangeable(Wnd& window, std::vector<HWND>& fields);
// Every visible field of `window` that shows a record's value, read-only and disabled ones too
// (edits, combo boxes, check boxes and radio buttons, date pickers). Windows inside it are their
// own.
void CollectFields(Wnd& window, std::vector<HWND>& fields);
// What a field shows; empty for one that is gone.
QString Shown(HWND hwnd);
// A text other than the one shown that any edit takes.
QString OtherText(const QString& shown);
// The field changed by the program (not the clerk's change), its focus elsewhere.
void WriteByProgram(HWND hwnd);
// The field changed as a clerk changes it: typed over, another entry chosen, clicked, or the
// picker's field stepped by Up.
void ChangeAsClerk(HWND hwnd);
// The field set back by the program to what Shown told.
void Restore(HWND hwnd, const QString& shown);
// The focus out of the window's fields, so that what the program writes is not taken as typed.
void FocusAway(Dialog& window);

}  // namespace fieldchanges
