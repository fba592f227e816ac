/*
 * Turns constant menu tables into a tree of entries, shows one branch of it as a QMenu and hands
 * back the command chosen. Loading fills two vectors in step, the entries and the submenu each one
 * opens, and the lookups, greying and showing all walk them by the same index. Tracking first
 * offers the menu to the newest hook, which records it and answers in its place; only without a
 * hook are Qt actions built and run. A menu has to be loaded before it is tracked, and destroyed
 * before it can be loaded again.
 */
#include "PopupMenu.h"

#include "Wnd.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The newest living hook, or null when menus really show; older ones are reached through each
// hook's m_previous.
PopupMenuHook* g_popupMenuHook = nullptr;

// Nesting deeper than this is a table that refers to itself: its entry stays empty.
constexpr int kMaxMenuDepth = 16;

}  // namespace

Menu::~Menu() = default;

BOOL Menu::LoadMenu(const MenuTemplate& tpl) {
    if (m_loaded) return FALSE;
    m_resourceId = tpl.id;
    for (const SubMenuTemplate& sub : tpl.subMenus) {
        auto popup = std::make_unique<Menu>();
        // Popups of the bar start at depth 1, which the nesting limit counts from.
        popup->LoadItems(sub.items, tpl.id, 1);
        Entry bar;
        bar.text = QString::fromUtf8(sub.text ? sub.text : "");
        m_entries.push_back(bar);
        m_subMenus.push_back(std::move(popup));
    }
    m_loaded = true;
    return TRUE;
}

void Menu::LoadItems(std::span<const MenuItemTemplate> items, int resourceId, int depth) {
    m_resourceId = resourceId;
    m_loaded = true;
    for (const MenuItemTemplate& item : items) {
        Entry e;
        e.separator = item.text == nullptr;
        // Separators and submenu entries get id 0 whatever the table says, so a stray id there is
        // never taken for a command.
        e.id = e.separator || item.sub ? 0 : item.id;
        if (!e.separator) e.text = QString::fromUtf8(item.text);
        std::unique_ptr<Menu> sub;
        if (item.sub && !e.separator) {
            sub = std::make_unique<Menu>();
            // At depth 16 a nested submenu is still created, but left without items. It stays
            // non-null, so its entry keeps counting as a submenu and not as a command, and a table
            // that contains itself ends here.
            if (depth < kMaxMenuDepth) {
                sub->LoadItems(item.sub->items, resourceId, depth + 1);
            } else {
                sub->m_resourceId = resourceId;
                sub->m_loaded = true;
            }
        }
        m_entries.push_back(e);
        // Pushed even when null: m_subMenus[i] must belong to m_entries[i].
        m_subMenus.push_back(std::move(sub));
    }
}

std::vector<Menu::Entry> Menu::EntryTree() const {
    std::vector<Entry> tree = m_entries;
    for (size_t i = 0; i < tree.size(); ++i) {
        if (m_subMenus[i]) tree[i].children = m_subMenus[i]->EntryTree();
    }
    return tree;
}

// Changes every match but reports only the first in table order, depth first; UINT(-1) marks that
// none has been found yet. With one id enabled at the top and greyed in a later submenu, the
// result is MF_ENABLED and both take the new state.
UINT Menu::EnableMenuItem(UINT id, UINT flags) {
    UINT previous = UINT(-1);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (m_subMenus[i]) {
            const UINT inner = m_subMenus[i]->EnableMenuItem(id, flags);
            if (previous == UINT(-1)) previous = inner;
        } else if (!e.separator && e.id == id) {
            if (previous == UINT(-1)) previous = e.grayed ? MF_GRAYED : MF_ENABLED;
            e.grayed = (flags & MF_GRAYED) != 0;
        }
    }
    return previous;
}

bool Menu::IsGrayed(UINT id) const {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_subMenus[i] ? m_subMenus[i]->IsGrayed(id) : (m_entries[i].id == id && m_entries[i].grayed)) return true;
    }
    return false;
}

BOOL Menu::DestroyMenu() {
    if (!m_loaded) return FALSE;
    m_entries.clear();
    m_subMenus.clear();
    m_resourceId = 0;
    m_loaded = false;
    return TRUE;
}

Menu* Menu::GetSubMenu(int position) const {
    if (position < 0 || position >= int(m_subMenus.size())) return nullptr;
    return m_subMenus[size_t(position)].get();
}

UINT Menu::GetMenuItemID(int position) const {
    if (position < 0 || position >= int(m_entries.size()) || m_subMenus[size_t(position)]) return UINT(-1);
    return m_entries[size_t(position)].id;
}

namespace {

// Adds a menu's entries to `into`, submenus as nested QMenus; commands are collected.
void AddMenuActions(QMenu* into, const std::vector<Menu::Entry>& entries, const Menu& menu,
                    std::vector<std::pair<QAction*, UINT>>& commands) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const Menu::Entry& e = entries[i];
        if (e.separator) {
            into->addSeparator();
        } else if (const Menu* sub = menu.GetSubMenu(int(i))) {
            AddMenuActions(into->addMenu(e.text), sub->Entries(), *sub, commands);
        } else {
            QAction* action = into->addAction(e.text);
            action->setEnabled(!e.grayed);
            // Greyed entries are left out of the commands, so they cannot be turned into an
            // answer.
            if (!e.grayed) commands.emplace_back(action, e.id);
        }
    }
}

}  // namespace

UINT Menu::TrackPopupMenu(int x, int y, Wnd* owner) const {
    UINT answer = 0;
    // The hook comes before the check for an empty menu, so tracking an empty one is recorded too.
    if (PopupMenuHook::Offer(*this, Point{x, y}, owner, &answer)) return answer != 0 && IsGrayed(answer) ? 0 : answer;
    if (m_entries.empty()) return 0;

    // On the heap: the owner's widget is its parent and may go while the menu runs its loop.
    QPointer<QMenu> menu = new QMenu(owner ? owner->GetWidget() : nullptr);
    std::vector<std::pair<QAction*, UINT>> commands;
    AddMenuActions(menu.data(), m_entries, *this, commands);
    // An entry of a submenu triggered while the menu runs counts as chosen as well.
    QAction* triggered = nullptr;
    for (const auto& [action, id] : commands) {
        QObject::connect(action, &QAction::triggered, menu.data(), [&triggered, a = action] { triggered = a; });
    }
    QAction* chosen = menu->exec(QPoint(x, y));
    // The menu was deleted along with its parent during the loop, and its actions with it: the
    // pointers collected above must not be used.
    if (!menu) return 0;
    if (!chosen) chosen = triggered;
    UINT command = 0;
    for (const auto& [action, id] : commands) {
        if (chosen && action == chosen) command = id;
    }
    // Without this the menu would stay a child of the owner's widget until that widget ends.
    delete menu.data();
    return command;
}

UINT Menu::TrackSubMenu(const MenuTemplate& tpl, int position, int x, int y, Wnd* owner) {
    Menu menu;
    if (!menu.LoadMenu(tpl)) return 0;
    const Menu* popup = menu.GetSubMenu(position);
    return popup ? popup->TrackPopupMenu(x, y, owner) : 0;
}

PopupMenuHook::PopupMenuHook() : m_previous(g_popupMenuHook) { g_popupMenuHook = this; }

// Hooks have to end in the reverse order of their making, or this would put back the wrong one.
PopupMenuHook::~PopupMenuHook() { g_popupMenuHook = m_previous; }

void PopupMenuHook::PushAnswer(UINT command) { m_answers.push_back(command); }

bool PopupMenuHook::Offer(const Menu& menu, Point at, const Wnd* owner, UINT* answer) {
    if (!g_popupMenuHook) return false;
    Tracked t;
    t.menuId = menu.ResourceId();
    t.entries = menu.EntryTree();
    t.at = at;
    t.owner = owner ? owner->GetSafeHwnd() : 0;
    // Recorded as a copy of the tree, so the record outlives the menu and keeps the greyed flags
    // of this moment.
    g_popupMenuHook->m_records.push_back(std::move(t));
    UINT command = 0;
    if (!g_popupMenuHook->m_answers.empty()) {
        command = g_popupMenuHook->m_answers.front();
        g_popupMenuHook->m_answers.pop_front();
    }
    if (answer) *answer = command;
    return true;
}
