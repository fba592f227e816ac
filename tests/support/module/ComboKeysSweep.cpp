// ModuleTest::SweepComboKeys: every combo box's list opened, moved in and closed from the keyboard.
#include "ModuleTest.h"

#include "ComboBox.h"
#include "Dialog.h"
#include "TestUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

struct FoundCombo {
    HWND hwnd = 0;
    QString window;
    int templateId = 0;
};

// The drop-down combo boxes among the window's descendants, each named by the innermost dialog
// that holds it; the templates of those dialogs join `templates`.
void CollectDropCombos(Wnd& window, const QString& name, int templateId, std::vector<FoundCombo>& found,
                       QList<const DialogTemplate*>& templates) {
    for (Wnd* child : window.Children()) {
        if (auto* combo = dynamic_cast<ComboBox*>(child)) {
            if ((combo->GetStyle() & CBS_TYPEMASK) != CBS_SIMPLE) found.push_back({combo->GetSafeHwnd(), name, templateId});
            continue;
        }
        if (auto* inner = dynamic_cast<Dialog*>(child)) {
            if (!templates.contains(&inner->GetTemplate())) templates << &inner->GetTemplate();
            CollectDropCombos(*inner, name + QStringLiteral(" / dialog %1").arg(inner->GetTemplateId()),
                              inner->GetTemplateId(), found, templates);
            continue;
        }
        CollectDropCombos(*child, name, templateId, found, templates);
    }
}

ComboBox* LiveCombo(HWND hwnd) { return dynamic_cast<ComboBox*>(Wnd::FromHandle(hwnd)); }

// The combo focused in its active window; whether the keyboard's keys now reach it.
bool FocusCombo(ComboBox& combo) {
    QWidget* box = combo.GetWidget();
    QApplication::setActiveWindow(box->window());
    combo.SetFocus();
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == box || box->isAncestorOf(focus));
}

bool Dropped(HWND hwnd) {
    ComboBox* combo = LiveCombo(hwnd);
    return combo && combo->GetDroppedState();
}

int Highlighted(HWND hwnd) {
    ComboBox* combo = LiveCombo(hwnd);
    return combo ? combo->QtCombo()->view()->currentIndex().row() : -1;
}

// Opens the combo's list, moves its highlight down one and closes it with Esc, then again with
// Tab; Seen is ModuleTest::SeenCombo, which only the fixture names.
template <class Seen>
Seen DriveCombo(const FoundCombo& found) {
    Seen seen;
    seen.window = found.window;
    seen.templateId = found.templateId;
    ComboBox* combo = LiveCombo(found.hwnd);
    if (!combo) return seen;
    seen.id = combo->GetDlgCtrlID();
    seen.style = combo->GetStyle();
    QWidget* box = combo->GetWidget();
    const bool hidden = box->isHidden();
    const bool disabled = !box->isEnabled();
    if (hidden) box->show();
    if (disabled) box->setEnabled(true);
    // A list the sample data leaves empty gets two entries of its own for the keys to move in.
    seen.filled = combo->GetCount() == 0;
    if (seen.filled) {
        combo->AddString(QByteArray("\xbc\xd7"));  // 甲
        combo->AddString(QByteArray("\xd2\xd2"));  // 乙
    }
    seen.before = combo->GetCurSel();
    seen.count = combo->GetCount();
    QList<int> changes;
    QList<int> picks;
    QComboBox* qt = combo->QtCombo();
    const QMetaObject::Connection changed =
        QObject::connect(qt, &QComboBox::currentIndexChanged, qt, [&changes](int index) { changes << index; });
    const QMetaObject::Connection picked = QObject::connect(qt, &QComboBox::activated, qt, [&picks](int index) { picks << index; });
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        if (ComboBox* live = LiveCombo(found.hwnd)) QTest::keyClick(live->GetWidget()->window()->windowHandle(), key, modifiers);
    };

    // F4, Down, Esc: the entry chosen before stays.
    if (FocusCombo(*combo)) {
        press(Qt::Key_F4);
        seen.openedByF4 = testutil::WaitUntil([&] { return Dropped(found.hwnd); }, 1000);
        if (seen.openedByF4) {
            seen.highlightedOnOpen = Highlighted(found.hwnd);
            press(Qt::Key_Down);
            seen.highlighted = Highlighted(found.hwnd);
            press(Qt::Key_Escape);
            seen.closedByEsc = !Dropped(found.hwnd);
            seen.windowKeptByEsc = LiveCombo(found.hwnd) && LiveCombo(found.hwnd)->GetWidget()->window()->isVisible();
        }
        seen.afterEsc = LiveCombo(found.hwnd) ? LiveCombo(found.hwnd)->GetCurSel() : -2;
        seen.changesByEsc = changes;
    }
    // Alt+Down, Down, Tab: the highlighted entry is chosen, as a pick chooses it.
    changes.clear();
    picks.clear();
    if ((combo = LiveCombo(found.hwnd)) && FocusCombo(*combo)) {
        press(Qt::Key_Down, Qt::AltModifier);
        seen.openedByAltDown = testutil::WaitUntil([&] { return Dropped(found.hwnd); }, 1000);
        if (seen.openedByAltDown) {
            press(Qt::Key_Down);
            seen.highlightedAgain = Highlighted(found.hwnd);
            press(Qt::Key_Tab);
            seen.closedByTab = !Dropped(found.hwnd);
            seen.windowKeptByTab = LiveCombo(found.hwnd) && LiveCombo(found.hwnd)->GetWidget()->window()->isVisible();
        }
        seen.afterTab = LiveCombo(found.hwnd) ? LiveCombo(found.hwnd)->GetCurSel() : -2;
        seen.changesByTab = changes;
        seen.picksByTab = picks;
    }
    QObject::disconnect(changed);
    QObject::disconnect(picked);
    if ((combo = LiveCombo(found.hwnd))) {
        if (combo->GetDroppedState()) combo->ShowDropDown(FALSE);
        if (seen.filled) combo->ResetContent();
        else combo->SetCurSel(seen.before);
        if (disabled) combo->GetWidget()->setEnabled(false);
        if (hidden) combo->GetWidget()->hide();
    }
    return seen;
}

}  // namespace

ModuleTest::ComboKeysSweep ModuleTest::SweepComboKeys(const QList<layout::NamedTemplate>& dialogs) {
    ComboKeysSweep sweep;
    QList<const DialogTemplate*> pageTemplates;
    if (!ShowEveryPage([&](int id, ModulePage& page) {
            pageTemplates << &page.GetTemplate();
            if (!sweep.templates.contains(&page.GetTemplate())) sweep.templates << &page.GetTemplate();
            std::vector<FoundCombo> found;
            CollectDropCombos(page, QStringLiteral("page %1").arg(id), page.GetTemplateId(), found, sweep.templates);
            for (const FoundCombo& combo : found) {
                sweep.combos << DriveCombo<SeenCombo>(combo);
                // What the page asked for on the choice is answered before the next combo.
                EXPECT_TRUE(WaitIdle()) << "page " << id;
            }
        })) {
        return sweep;
    }
    MakeEveryDialog(dialogs, pageTemplates, [&](const layout::NamedTemplate& named, Dialog& dialog) {
        dialog.ShowWindow(SW_SHOW);
        if (!sweep.templates.contains(named.dialog)) sweep.templates << named.dialog;
        std::vector<FoundCombo> found;
        CollectDropCombos(dialog, QStringLiteral("dialog ") + QLatin1String(named.name), named.dialog->id, found,
                          sweep.templates);
        for (const FoundCombo& combo : found) sweep.combos << DriveCombo<SeenCombo>(combo);
        ++sweep.dialogs;
    });
    return sweep;
}
