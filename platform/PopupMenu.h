#pragma once
// A pop-up menu as the pages keep them: a menu resource (its id and name) whose items are
// commands (id and text) and separators. Track shows it at a screen point, owned by a window,
// and returns the chosen command (0 when the user chose nothing), as a menu tracked with
// TPM_RETURNCMD did; nothing reaches the owner's OnCommand.
//
// Tests: while a PopupMenu::Hook lives, no menu is shown: every Track is recorded (the menu,
// where and for whom) and answered at once with the next command pushed, or 0 when none is
// left. Hooks nest; the newest answers.
#include "WinTypes.h"

#include <QByteArray>

#include <deque>
#include <span>
#include <vector>

class Wnd;

struct MenuItemTemplate {
    UINT id;           // 0: a separator
    const char* text;  // UTF-8 as the user sees it
};

struct MenuTemplate {
    int id;
    const char* name;  // UTF-8
    std::span<const MenuItemTemplate> items;
};

class PopupMenu {
public:
    // The command chosen from the menu shown at `screenPt`; 0 for none.
    static UINT Track(const MenuTemplate& menu, Wnd* owner, Point screenPt);

    class Hook {
    public:
        struct Shown {
            int menuId = 0;
            std::vector<UINT> items;  // the command ids, 0 for separators
            Point at;
            HWND owner = 0;
        };
        Hook();
        ~Hook();
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

        void PushCommand(UINT id);
        const std::vector<Shown>& Records() const { return m_records; }
        int Count() const { return int(m_records.size()); }

    private:
        friend class PopupMenu;
        std::deque<UINT> m_answers;
        std::vector<Shown> m_records;
        Hook* m_previous;
    };
};
