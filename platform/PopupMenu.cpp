#include "PopupMenu.h"

#include "Wnd.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

PopupMenuHook* g_popupMenuHook = nullptr;

}  // namespace

Menu::~Menu() = default;

BOOL Menu::LoadMenu(const MenuTemplate& tpl) {
    if (m_loaded) return FALSE;
    m_resourceId = tpl.id;
    for (const SubMenuTemplate& sub : tpl.subMenus) {
        auto popup = std::make_unique<Menu>();
        popup->m_resourceId = tpl.id;
        popup->m_loaded = true;
        for (const MenuItemTemplate& item : sub.items) {
            Entry e;
            e.separator = item.text == nullptr;
            e.id = e.separator ? 0 : item.id;
            if (!e.separator) e.text = QString::fromUtf8(item.text);
            popup->m_entries.push_back(e);
            popup->m_subMenus.push_back(nullptr);
        }
        Entry bar;
        bar.text = QString::fromUtf8(sub.text ? sub.text : "");
        m_entries.push_back(bar);
        m_subMenus.push_back(std::move(popup));
    }
    m_loaded = true;
    return TRUE;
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

UINT Menu::TrackPopupMenu(int x, int y, Wnd* owner) const {
    UINT answer = 0;
    if (PopupMenuHook::Offer(*this, Point{x, y}, owner, &answer)) return answer;
    if (m_entries.empty()) return 0;

    // On the heap: the owner's widget is its parent and may go while the menu runs its loop.
    QPointer<QMenu> menu = new QMenu(owner ? owner->GetWidget() : nullptr);
    std::vector<std::pair<QAction*, UINT>> commands;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.separator) {
            menu->addSeparator();
        } else if (m_subMenus[i]) {
            // A menu bar tracked as a pop-up shows its submenus' texts only.
            menu->addAction(e.text)->setEnabled(false);
        } else {
            commands.emplace_back(menu->addAction(e.text), e.id);
        }
    }
    QAction* chosen = menu->exec(QPoint(x, y));
    if (!menu) return 0;
    UINT command = 0;
    for (const auto& [action, id] : commands) {
        if (chosen && action == chosen) command = id;
    }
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

PopupMenuHook::~PopupMenuHook() { g_popupMenuHook = m_previous; }

void PopupMenuHook::PushAnswer(UINT command) { m_answers.push_back(command); }

bool PopupMenuHook::Offer(const Menu& menu, Point at, const Wnd* owner, UINT* answer) {
    if (!g_popupMenuHook) return false;
    Tracked t;
    t.menuId = menu.ResourceId();
    t.entries = menu.Entries();
    t.at = at;
    t.owner = owner ? owner->GetSafeHwnd() : 0;
    g_popupMenuHook->m_records.push_back(std::move(t));
    UINT command = 0;
    if (!g_popupMenuHook->m_answers.empty()) {
        command = g_popupMenuHook->m_answers.front();
        g_popupMenuHook->m_answers.pop_front();
    }
    if (answer) *answer = command;
    return true;
}
