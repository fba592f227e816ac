#pragma once
// One press sends once. A push button whose press started work that answers later (a request
// to the server) does nothing more until that work is over: a double click, or a click while the
// answer's message shows, presses it once. The button keeps its look and its enabled state, which
// stay the window's own business; only its further presses are dropped.
//
// A dialog runs the handling of each of its push buttons' BN_CLICKED inside a Pressing scope, and
// drops the notification of a held button (Dropped). Whoever starts such work calls HoldPress(),
// which holds the button whose press is being handled (the innermost one; nothing outside a
// press). The owner of the work calls ReleaseAll() when nothing is awaited any more: the main
// window does when its last answer, with the message it showed and the reload it started, has
// been handled.
//
// Work can be over before a double click is: an answer with no message and a quick reload ends
// well inside the second click's delay. So a held button also stays held for the platform's
// double-click interval (QApplication::doubleClickInterval) after its press, however early the
// work ends, and each press dropped meanwhile starts that interval again; a press after it is a
// new press.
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
// Whether presses of `button` are dropped now.
bool IsHeld(HWND button);
// Whether this press of `button` is dropped; a dropped press starts the button's double-click
// interval again.
bool Dropped(HWND button);
// Whether the work a press of `button` started is not over yet (it is held until it is).
bool Awaits(HWND button);
// How many live buttons are held.
int HeldCount();
// Nothing is awaited any more: every held button takes presses again once its double-click
// interval is over.
void ReleaseAll();

}  // namespace PressHold
