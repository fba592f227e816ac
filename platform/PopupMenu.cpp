#include "PopupMenu.h"

#include "Wnd.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

PopupMenu::Hook*& CurrentHook() {
    static PopupMenu::Hook* hook = nullptr;
    return hook;
}

}  // namespace

PopupMenu::Hook::Hook() : m_previous(CurrentHook()) { CurrentHook() = this; }

PopupMenu::Hook::~Hook() { CurrentHook() = m_previous; }

void PopupMenu::Hook::PushCommand(UINT id) { m_answers.push_back(id); }

UINT PopupMenu::Track(const MenuTemplate& menu, Wnd* owner, Point screenPt) {
    if (Hook* hook = CurrentHook()) {
        Hook::Shown shown{menu.id, {}, screenPt, owner ? owner->GetSafeHwnd() : 0};
        for (const MenuItemTemplate& item : menu.items) shown.items.push_back(item.id);
        hook->m_records.push_back(shown);
        if (hook->m_answers.empty()) return 0;
        const UINT answer = hook->m_answers.front();
        hook->m_answers.pop_front();
        return answer;
    }
    QMenu popup(owner ? owner->GetWidget() : nullptr);
    for (const MenuItemTemplate& item : menu.items) {
        if (item.id == 0) {
            popup.addSeparator();
        } else {
            popup.addAction(QString::fromUtf8(item.text))->setData(item.id);
        }
    }
    QAction* chosen = popup.exec(QPoint(screenPt.x, screenPt.y));
    return chosen ? chosen->data().toUInt() : 0;
}
