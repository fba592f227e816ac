#pragma once
// Pop-up menus from a menu resource table kept next to the window that shows them, as dialog
// templates are:
//
//   const MenuItemTemplate kEdit[] = {{32774, "修改电话"}, kMenuSeparator, {32858, "GPS定位"}};
//   const SubMenuTemplate kSubMenus[] = {{"档案变更", kEdit}};
//   const MenuTemplate kMenu{258, kSubMenus};
//
//   Menu menu;
//   if (menu.LoadMenu(kMenu)) {
//       Menu* popup = menu.GetSubMenu(0);
//       const UINT command = popup->TrackPopupMenu(screenX, screenY, this);   // 0: nothing chosen
//       menu.DestroyMenu();
//   }
//
// (Menu::TrackSubMenu(kMenu, 0, screenX, screenY, this) does the same in one call.)
//
// A submenu nests inside another as one of its entries, to any depth:
//
//   const SubMenuTemplate kBasic{"基本信息修改", kBasicItems};
//   const MenuItemTemplate kRowItems[] = {{32807, "详情"}, kMenuSeparator, MenuSubItem(kBasic)};
//
// An entry can be greyed (EnableMenuItem with MF_GRAYED): it shows disabled and is never chosen.
//
// TrackPopupMenu shows the entries at a point in screen coordinates, with the owner's window
// as the menu's parent, runs until the user chooses an entry or dismisses the menu (Esc, a
// click elsewhere) and returns the chosen entry's command id, or 0. Nothing is sent to the
// owner: the caller acts on the result. Texts are UTF-8 as the user sees them.
//
// Tests: while a PopupMenuHook object lives, no menu shows: every tracking is recorded (the
// resource's id, the entries, the point, the owner) and answered at once with the next command pushed, else 0
// (the menu dismissed). Hooks nest; the newest one answers. A record holds the nested entries
// with their submenus' entries and the greyed flags; an answer naming a greyed entry gives 0.
#include "WinTypes.h"

#include <QString>

#include <deque>
#include <memory>
#include <span>
#include <vector>

class Wnd;

struct SubMenuTemplate;

struct MenuItemTemplate {
    UINT id;                              // 0 with a null text: a separator
    const char* text;                     // UTF-8
    const SubMenuTemplate* sub = nullptr;  // an entry that opens this submenu
};
inline constexpr MenuItemTemplate kMenuSeparator{0, nullptr};

struct SubMenuTemplate {
    const char* text;  // UTF-8, the entry's text in the menu bar (or in the menu that holds it)
    std::span<const MenuItemTemplate> items;
};

// An entry of a menu that opens `sub`, under its text.
constexpr MenuItemTemplate MenuSubItem(const SubMenuTemplate& sub) { return MenuItemTemplate{0, sub.text, &sub}; }

constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;

struct MenuTemplate {
    int id;
    std::span<const SubMenuTemplate> subMenus;
};

class Menu {
public:
    struct Entry {
        UINT id = 0;  // 0 for a separator and a submenu
        QString text;
        bool separator = false;
        bool grayed = false;
        // A submenu's entries (in what PopupMenuHook records; Entries() leaves them empty).
        std::vector<Entry> children;
    };

    Menu() = default;
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // The menu bar of the resource with its submenus; FALSE when one is loaded already.
    BOOL LoadMenu(const MenuTemplate& tpl);
    // Drops the entries and submenus (the menu can be loaded again).
    BOOL DestroyMenu();
    bool IsLoaded() const { return m_loaded; }

    // The submenu at `position`, or nullptr.
    Menu* GetSubMenu(int position) const;
    int GetMenuItemCount() const { return int(m_entries.size()); }
    // The command id at `position` (0 for a separator), or UINT(-1) for none or a submenu.
    UINT GetMenuItemID(int position) const;
    const std::vector<Entry>& Entries() const { return m_entries; }
    // The entries with their submenus' entries, to any depth.
    std::vector<Entry> EntryTree() const;
    // Greys (MF_GRAYED) or enables (MF_ENABLED) every entry of command `id`, in submenus too;
    // the previous state of the first one found (MF_GRAYED or MF_ENABLED), or UINT(-1) for none.
    UINT EnableMenuItem(UINT id, UINT flags);
    int ResourceId() const { return m_resourceId; }

    // Shows the menu at (x, y) in screen coordinates for `owner`; the chosen command, or 0.
    UINT TrackPopupMenu(int x, int y, Wnd* owner) const;
    // Loads `tpl`, tracks its submenu at `position` and drops it again: the chosen command, or 0.
    static UINT TrackSubMenu(const MenuTemplate& tpl, int position, int x, int y, Wnd* owner);

private:
    void LoadItems(std::span<const MenuItemTemplate> items, int resourceId, int depth);
    bool IsGrayed(UINT id) const;

    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<Menu>> m_subMenus;  // one per entry; null for a command
    int m_resourceId = 0;
    bool m_loaded = false;
};

class PopupMenuHook {
public:
    struct Tracked {
        int menuId = 0;  // the resource's id
        std::vector<Menu::Entry> entries;
        Point at;
        HWND owner = 0;
    };

    PopupMenuHook();
    ~PopupMenuHook();
    PopupMenuHook(const PopupMenuHook&) = delete;
    PopupMenuHook& operator=(const PopupMenuHook&) = delete;

    // The command the next menu answers with (0: dismissed); answers are used in order.
    void PushAnswer(UINT command);
    const std::vector<Tracked>& Records() const { return m_records; }
    int Count() const { return int(m_records.size()); }
    const Tracked& Last() const { return m_records.back(); }

    // A menu about to be tracked: recorded and answered by the newest hook (TRUE), or FALSE
    // when no hook is installed.
    static bool Offer(const Menu& menu, Point at, const Wnd* owner, UINT* answer);

private:
    std::deque<UINT> m_answers;
    std::vector<Tracked> m_records;
    PopupMenuHook* m_previous;
};
