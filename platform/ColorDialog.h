#pragma once
// The colour chooser: offers a colour and gives back the one the user picks.
//
// Tests: while a ColorDialog::Hook lives, no dialog is shown: every opening is recorded with
// the colour it offered and answered at once with the next colour pushed (IDOK), or IDCANCEL
// when a cancel was pushed or none is left. Hooks nest; the newest answers.
#include "WinTypes.h"

#include <deque>
#include <optional>
#include <vector>

class Wnd;

class ColorDialog {
public:
    // IDOK with `color` replaced by the choice, or IDCANCEL with it unchanged.
    static int Choose(Wnd* owner, COLORREF& color);

    class Hook {
    public:
        Hook();
        ~Hook();
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

        void PushColor(COLORREF color);
        void PushCancel();
        // The colours offered, one per opening.
        const std::vector<COLORREF>& Offered() const { return m_offered; }
        int Count() const { return int(m_offered.size()); }

    private:
        friend class ColorDialog;
        std::deque<std::optional<COLORREF>> m_answers;
        std::vector<COLORREF> m_offered;
        Hook* m_previous;
    };
};
