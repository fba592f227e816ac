#pragma once
// Where the activation goes, as the original platform's window manager gives it, on a window
// manager that decides for itself (openbox):
// - A window that takes no input (a modal window runs over it, or the busy state disables it)
//   takes no activation from a click: the window system is told so (X's input hint, Qt's
//   WindowDoesNotAcceptFocus), so the window that has the activation and the keyboard keeps them,
//   and a box asked for meanwhile is that window's. The active window keeps its hint (a click
//   on it moves nothing), and a window the program activates takes the activation whatever its
//   hint said (Request).
// - When a window that holds the activation hides, the activation goes first to the window it
//   belongs to (its heir): its owner's window, or the pop-up of that owner the clerk worked in
//   after it (a step dialog under the one that closed), or the modal window running over that
//   one. Asked before the window goes, so that the window manager hands nothing elsewhere (a
//   window manager hands it on to the window it activated last, often the main window).
class QWidget;

namespace WindowActivation {

// Tells the window system again which of the program's windows take no activation: called when a
// window's block starts or ends and when the activation moves.
void KeepBlockedFromActivation();

// Asks the window system to activate the top-level `window`.
void Request(QWidget* window);

// The window system activated the top-level `window` (visible).
void NoteActivated(QWidget* window);

// The window that takes the activation when the top-level `hidden` goes; nullptr when it belongs
// to no shown window.
QWidget* Heir(const QWidget* hidden);

// The top-level `window` is about to hide (or to be destroyed): when it, or a window it owns,
// holds the activation, the activation is asked for its heir first.
void HandOver(QWidget* window);

// The top-level `window` has hidden: a window not the program's own (Qt's dialogs) that held the
// activation has it asked for its heir, unless a press came meanwhile.
void NoteHidden(QWidget* window);

// The clerk's presses on the program's windows, counted: a window the clerk pressed on keeps
// the activation it took.
void NotePress();
unsigned Presses();

}  // namespace WindowActivation
