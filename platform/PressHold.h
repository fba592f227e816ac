#pragma once
// One press sends once. A push button whose press started work that answers later (a request
// to the server) does nothing more until that work is over: a double click, or a click while the
// answer's message shows, presses it once. The button keeps its look and its enabled state, which
// stay the window's own business; only its further presses are dropped.
//
// A dialog runs the handling of each of its push buttons' BN_CLICKED inside a Pressing scope, and
// drops the notification of a held button. Whoever starts such work calls HoldPress(), which holds the
// button whose press is being handled (the innermost one; nothing outside a press). The owner
// of the work calls ReleaseAll() when nothing is awaited any more: the main window does when its
// last answer, with the message it showed and the reload it started, has been handled.
#include "WinTypes.h"

namespace PressHold {

// The press of `button` being handled, for the scope's lifetime.
class Pressing {
public:
    explicit Pressing(HWND button);
    ~Pressing();
    Pressing(const Pressing&) = delete;
    Pressing& operator=(const Pressing&) = delete;

private:
    HWND m_previous;
};

// Holds the button whose press is being handled; FALSE outside a press.
BOOL HoldPress();
// Whether presses of `button` are dropped.
bool IsHeld(HWND button);
// How many buttons are held.
int HeldCount();
// Every held button takes presses again.
void ReleaseAll();

}  // namespace PressHold
