#pragma once
// One application-wide event filter that does what the original platform's message loop did
// before dispatch: it blocks input to disabled windows (EnableWindow(FALSE) on a window that is
// not a control) while keeping their focus, and it offers every key press to
// PreTranslateMessage of the focused window and its parents before the control sees it.
// It also keeps widgets of destroyed windows alive until no event is being handled (a window
// may destroy itself, or its parent, from inside its own click) and drives the cursor.
//
// Modality: a modal window (a dialog's DoModal, a message box) runs its loop in a ModalScope
// that names the window it blocks (its owner's), or blocks the whole program (a box asked for
// without an owner). The window system activates a window that is clicked, blocked
// or not; an activation or a press that reaches a blocked window gives the activation back to
// the top modal window over it (a box over a dialog over the main window: the box), or, for a
// window blocked otherwise (the busy state), to the top modal window running, so the keyboard
// stays with the modal window whatever is clicked. When a modal window ends, the activation goes
// to the window it blocked (or the modal window still over that one), also when the window
// system first hands it to another window; only a window the clerk pressed on meanwhile keeps
// it. When a window ends, the modal windows running over it (and over those) end with it, as
// owned windows do.
// A press, a move or a close that reaches a blocked window changes nothing in it: it is dropped
// at the window, before Qt would hand the focus or the hover look to the control beneath the
// pointer, and a press or a close only gives the activation back to the modal window. A window
// the program disabled (the busy state) takes no close either. A key that
// reaches it goes to the modal window over it, which the window system may not have given the
// keyboard yet (a key to a window only the busy state blocks is dropped).
#include "WinTypes.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

class EventRouter : public QObject {
public:
    // Installs the filter once (the first window created does it).
    static void Ensure();

    // Counts nested event handling; widgets buried meanwhile are deleted when it drops to 0.
    class DepthGuard {
    public:
        DepthGuard();
        ~DepthGuard();
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    };
    // Hides the widget and deletes it now, or once no event is being handled; the modal windows
    // running over it (or inside it) end.
    static void Bury(QWidget* widget);

    // A modal window running its loop over `blocked` (its owner's top-level window; none for a
    // window that blocks nothing), for the scope's lifetime. It blocks input to that window (and
    // IsWindowEnabled of it answers FALSE), or, for the whole program, to every window of the
    // program but those over it (the modal windows that start later and what they hold); either
    // block ends with the scope, whatever the program enables meanwhile.
    class ModalScope {
    public:
        enum class Reach { Owner, WholeProgram };
        // `end` ends the modal window's loop; it is called when the window it blocks ends. A
        // scope may start before its modal window is made (nullptr); SetModal names the window
        // once it is made, before it initialises, and the block starts there.
        ModalScope(QWidget* modal, QWidget* blocked, std::function<void()> end = {}, Reach reach = Reach::Owner);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;
        void SetModal(QWidget* modal);

    private:
        unsigned m_serial;
    };
    // The top running modal window over the top-level window `window`, through modal windows
    // over modal windows; nullptr when no running modal window blocks it.
    static QWidget* ModalOver(const QWidget* window);
    // The modal window that takes what reaches `window`: the one over it, or, for a window the
    // busy state disables, the top one running (unless it holds the window); nullptr for none.
    static QWidget* ModalFor(const QWidget* window);
    // The newest running modal window on show, nullptr when none runs.
    static QWidget* TopModal();
    // The window a box asked for without an owner belongs to: the active top-level window (the
    // one activated last while none is, as when the client is in the background), or the modal
    // window running over it; nullptr when none is shown.
    static QWidget* ActiveOwner();
    // The modal windows running over `window` or inside it end, and those over them (as when it
    // is buried); for a window that ends without being destroyed (a modeless dialog hidden).
    static void EndModalsWithin(const QWidget* window);
    // The top-level `box` has just shown: presses on it are dropped for the double-click
    // interval (with their releases), so the second click of the double click that opened it
    // does not end it unseen.
    static void HoldPressesAfterShow(QWidget* box);

    // True for the widget the key press was first delivered to (not a parent it propagates to).
    static bool IsKeyOrigin(const QWidget* widget, const QEvent* e);
    // True while input to the widget is blocked: by a window around it that the program
    // disabled (the busy state), or by a running modal window over its top-level window.
    static bool IsInputBlocked(const QWidget* widget);

    // Whether VK_SHIFT, VK_CONTROL or VK_MENU was held when the key press now offered to
    // PreTranslateMessage was made (Shift+Tab may arrive as Backtab); outside that offer, whether
    // it is held now.
    static bool IsKeyHeld(UINT vk);

    static UINT VirtualKeyOf(const QKeyEvent* e);
    static UINT CharOf(const QKeyEvent* e);  // 0 when the key types no character

    // The cursor: SetCursor records it; during the cursor step of a mouse move it is shown
    // only if a window's OnSetCursor answered TRUE.
    static HCURSOR SetCursor(HCURSOR cursor);
    static void BeginCursorStep();
    static void EndCursorStep(bool handled);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
