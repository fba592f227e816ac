#pragma once
// Message boxes. MessageBox shows a real modal box (buttons and icon from the MB_ flags, the
// default button from MB_DEFBUTTONn) and returns IDOK, IDCANCEL, IDYES, IDNO...; while it is
// open its owner's top-level window is disabled, other pop-ups stay usable. Esc and the close
// button answer IDCANCEL where there is a cancel button, IDOK for a lone OK button, and do
// nothing otherwise. The box has a title and a close button only (a box with several buttons
// and no cancel, Yes/No, its title alone: only its buttons answer it), and ends (as by Esc)
// when its owner ends. AfxMessageBox belongs to the window active when it is asked for (or the modal
// window over it; the main window when none of the client's is), so that its end gives that
// window the keyboard back, and while it runs no other window of the program takes input (the
// original disables the main window with the owner); its caption is the application name, and
// it adds the exclamation icon to OK boxes (the question mark to yes/no boxes) that name no icon.
//
// Tests: while a MessageBoxHook object lives, no box is shown: every box is recorded (owner,
// text, caption, flags) and answered at once from the answers pushed, else with its default
// button. Hooks nest; the newest one answers; a Pause lets boxes show again for its lifetime.
// The client's own skinned message box reports through Offer as well, so that every box goes
// through one hook.
#include "WinTypes.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <vector>

class QWidget;
class Wnd;

int MessageBox(Wnd* owner, const QByteArray& text, const QByteArray& caption, UINT flags = MB_OK);
int AfxMessageBox(const QByteArray& text, UINT flags = MB_OK);
// A box owned by a window of Qt's own that is no Wnd (the font chooser), blocking that window.
int MessageBoxOver(QWidget* window, const QByteArray& text, const QByteArray& caption, UINT flags = MB_OK);

class MessageBoxHook {
public:
    struct Shown {
        HWND owner = 0;
        QByteArray text;  // GBK
        QByteArray caption;
        UINT flags = 0;
        QString Text() const;
        QString Caption() const;
    };

    MessageBoxHook();
    ~MessageBoxHook();
    MessageBoxHook(const MessageBoxHook&) = delete;
    MessageBoxHook& operator=(const MessageBoxHook&) = delete;

    // The answer to the next box (IDOK, IDYES, ...); answers are used in order.
    void PushAnswer(int answer);
    const std::vector<Shown>& Records() const { return m_records; }
    int Count() const { return int(m_records.size()); }
    const Shown& Last() const { return m_records.back(); }
    void Clear() { m_records.clear(); }

    // While one lives, the hooks made before it answer nothing: boxes show (a test that needs a
    // box's own event loop answers the skinned box through Dialog's open hook).
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        MessageBoxHook* m_paused;
    };

    // A box about to be shown: recorded and answered by the newest hook (TRUE), or FALSE when
    // no hook is installed.
    static bool Offer(const Wnd* owner, const QByteArray& text, const QByteArray& caption, UINT flags, int* answer);
    // The answer of the box's default button.
    static int DefaultAnswer(UINT flags);

private:
    std::deque<int> m_answers;
    std::vector<Shown> m_records;
    MessageBoxHook* m_previous;
};
