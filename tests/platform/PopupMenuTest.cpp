/*
 * Builds menus from constant templates, checks their structure, then tracks them and compares the
 * command that comes back. Tracking is tested by two routes. With a PopupMenuHook alive, no menu
 * has to be worked: the call takes the next queued answer and the hook records what would have
 * been shown. Without one a real QMenu opens and TrackPopupMenu blocks, so the code that plays the
 * user must be queued on a zero timer before the call. The hook tests therefore run without input,
 * while the others depend on the event loop that runs inside the call.
 */
#include "PopupMenu.h"

#include "TestUtil.h"
#include "Wnd.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Separators take up a position, so the six entries sit at 0 to 5: 32787 is at index 3 and 32858
// at index 5. The tests below address entries by these positions.
const MenuItemTemplate kEdit[] = {
    {32774, "修改电话"}, {32785, "修改手机"}, kMenuSeparator, {32787, "修改用水类型"}, kMenuSeparator, {32858, "GPS定位"},
};
const MenuItemTemplate kView[] = {{40001, "刷新"}};
const SubMenuTemplate kSubMenus[] = {{"档案变更", kEdit}, {"查看", kView}};
const MenuTemplate kMenu{258, kSubMenus};

// The pop-up menu that is showing, or nullptr.
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Creation is checked with EXPECT because a gtest ASSERT returns from its function and can't be
// used in a constructor; a failed creation is reported but the test runs on.
struct Owner {
    Owner() { EXPECT_TRUE(wnd.Create(WS_POPUP | WS_VISIBLE, Rect{100, 100, 400, 300}, nullptr)); }
    Wnd wnd;
};

}  // namespace

TEST(PopupMenu, LoadsTheResourceTableAsBarAndSubmenus) {
    Menu menu;
    // Before a load there are no entries, so even index 0 gives nullptr.
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    // A second load is refused and leaves the first one's entries in place, as the count of 2
    // below shows.
    EXPECT_FALSE(menu.LoadMenu(kMenu)) << "loaded already";
    EXPECT_EQ(menu.ResourceId(), 258);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.Entries()[0].text, QString::fromUtf8("档案变更"));
    EXPECT_EQ(menu.GetMenuItemID(0), UINT(-1)) << "a submenu has no command";
    EXPECT_EQ(menu.GetSubMenu(2), nullptr);
    EXPECT_EQ(menu.GetSubMenu(-1), nullptr);

    Menu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 6);
    // GetMenuItemID tells three cases apart: a command gives its id, a separator gives 0, and a
    // submenu or a position past the end gives UINT(-1).
    const UINT ids[] = {32774, 32785, 0, 32787, 0, 32858};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(popup->GetMenuItemID(i), ids[i]) << i;
    EXPECT_EQ(popup->GetMenuItemID(6), UINT(-1));
    EXPECT_TRUE(popup->Entries()[2].separator);
    EXPECT_TRUE(popup->Entries()[2].text.isEmpty());
    EXPECT_FALSE(popup->Entries()[1].separator);
    EXPECT_EQ(popup->Entries()[1].text, QString::fromUtf8("修改手机"));
    EXPECT_EQ(popup->GetSubMenu(0), nullptr);

    EXPECT_TRUE(menu.DestroyMenu());
    // Destroying reports whether there was a menu to destroy, so the second call is false. It also
    // clears the loaded state that made LoadMenu refuse above.
    EXPECT_FALSE(menu.DestroyMenu());
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
    EXPECT_TRUE(menu.LoadMenu(kMenu)) << "loadable again";
}

// Answers are used first in, first out. The third tracking finds the queue empty and returns 0,
// yet it is still recorded, hence a count of 3 for two answers.
TEST(PopupMenu, HookRecordsEachTrackingAndAnswersInOrderThenWithNothing) {
    Owner owner;
    Menu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    Menu* popup = menu.GetSubMenu(0);
    PopupMenuHook hook;
    hook.PushAnswer(32785);
    hook.PushAnswer(99999);  // whatever the test answers comes back
    EXPECT_EQ(popup->TrackPopupMenu(150, 160, &owner.wnd), 32785u);
    EXPECT_EQ(popup->TrackPopupMenu(10, 20, nullptr), 99999u);
    EXPECT_EQ(popup->TrackPopupMenu(10, 20, &owner.wnd), 0u) << "no answer left: dismissed";
    EXPECT_EQ(OpenMenu(), nullptr);
    ASSERT_EQ(hook.Count(), 3);
    const PopupMenuHook::Tracked& first = hook.Records()[0];
    // A submenu is recorded under the resource id of the menu it was loaded with, as it has no id
    // of its own in the template.
    EXPECT_EQ(first.menuId, 258);
    EXPECT_EQ(first.at, (Point{150, 160}));
    EXPECT_EQ(first.owner, owner.wnd.GetSafeHwnd());
    ASSERT_EQ(first.entries.size(), 6u);
    EXPECT_EQ(first.entries[5].id, 32858u);
    EXPECT_EQ(first.entries[5].text, QString::fromUtf8("GPS定位"));
    // Tracking without an owner is allowed and is recorded as handle 0.
    EXPECT_EQ(hook.Records()[1].owner, 0u);
}

TEST(PopupMenu, TrackSubMenuLoadsTracksAndDropsTheResource) {
    Owner owner;
    PopupMenuHook hook;
    hook.PushAnswer(40001);
    EXPECT_EQ(Menu::TrackSubMenu(kMenu, 1, 30, 40, &owner.wnd), 40001u);
    EXPECT_EQ(Menu::TrackSubMenu(kMenu, 0, 30, 40, &owner.wnd), 0u) << "no answer left";
    EXPECT_EQ(Menu::TrackSubMenu(kMenu, 2, 30, 40, &owner.wnd), 0u) << "no such submenu";
    // Three calls leave two records: index 2 is past the last submenu, so that call returns before
    // anything is tracked. The 0 it gives looks the same as a dismissal; the count tells them
    // apart.
    ASSERT_EQ(hook.Count(), 2);
    EXPECT_EQ(hook.Records()[0].menuId, 258);
    ASSERT_EQ(hook.Records()[0].entries.size(), 1u);
    EXPECT_EQ(hook.Records()[0].entries[0].text, QString::fromUtf8("刷新"));
    EXPECT_EQ(hook.Records()[1].entries.size(), 6u);
    EXPECT_EQ(hook.Records()[1].at, (Point{30, 40}));
    EXPECT_EQ(hook.Records()[1].owner, owner.wnd.GetSafeHwnd());
}

TEST(PopupMenu, HooksNestAndTheNewestAnswers) {
    Menu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    PopupMenuHook outer;
    outer.PushAnswer(32774);
    {
        PopupMenuHook inner;
        inner.PushAnswer(40001);
        EXPECT_EQ(menu.GetSubMenu(1)->TrackPopupMenu(0, 0, nullptr), 40001u);
        EXPECT_EQ(inner.Count(), 1);
    }
    // The inner hook took both the answer and the record, leaving the outer queue untouched. Once
    // the inner scope ends the outer hook is in force again and gives its 32774.
    EXPECT_EQ(outer.Count(), 0);
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(0, 0, nullptr), 32774u);
    EXPECT_EQ(outer.Count(), 1);
}

TEST(PopupMenu, ShowsTheEntriesAtThePointAndReturnsTheChosenCommand) {
    Owner owner;
    Menu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    Menu* popup = menu.GetSubMenu(0);

    // The user picks 修改手机 with the mouse.
    QStringList shown;
    QPoint at;
    // The locals captured by reference stay valid because TrackPopupMenu does not return until the
    // menu has closed.
    QTimer::singleShot(0, [&] {
        // The timer may fire before the menu is up, so it waits. A failed ASSERT here leaves just
        // the lambda, not the test.
        ASSERT_TRUE(testutil::WaitUntil([] { return OpenMenu() != nullptr; }));
        QMenu* m = OpenMenu();
        at = m->pos();
        for (QAction* a : m->actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QAction* mobile = m->actions().value(1);
        // The action's rectangle is in the menu's own coordinates, which is what mouseClick
        // expects. Action 1 carries 32785, the value the tracking must return.
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(mobile).center());
    });
    EXPECT_EQ(popup->TrackPopupMenu(200, 220, &owner.wnd), 32785u);
    EXPECT_EQ(shown, (QStringList{"修改电话", "修改手机", "-", "修改用水类型", "-", "GPS定位"}));
    // This relies on the menu fitting on the screen at that point, since Qt shifts a pop-up that
    // would run past an edge.
    EXPECT_EQ(at, QPoint(200, 220));
    EXPECT_EQ(OpenMenu(), nullptr) << "the menu is gone";

    // Esc dismisses it: nothing chosen.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(testutil::WaitUntil([] { return OpenMenu() != nullptr; }));
        QTest::keyClick(OpenMenu(), Qt::Key_Escape);
    });
    EXPECT_EQ(popup->TrackPopupMenu(200, 220, &owner.wnd), 0u);

    // An empty menu shows nothing.
    Menu empty;
    // No timer is queued for this call, so a menu that did open would have nobody to close it and
    // the test would hang.
    EXPECT_EQ(empty.TrackPopupMenu(0, 0, &owner.wnd), 0u);
}

TEST(PopupMenu, OwnerGoneWhileTheMenuRunsGivesNothing) {
    // Held by pointer so that the window can be destroyed in the middle of the tracking.
    auto owner = std::make_unique<Owner>();
    Menu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(testutil::WaitUntil([] { return OpenMenu() != nullptr; }));
        owner.reset();
    });
    // The address is taken before the menu opens, while the owner still exists. No key or click is
    // sent, so the owner's destruction alone has to end the tracking.
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(200, 220, &owner->wnd), 0u);
    EXPECT_EQ(OpenMenu(), nullptr);
}

namespace {

const MenuItemTemplate kMoveItems[] = {{32950, "内部移交"}, {32951, "向外移交"}};
const SubMenuTemplate kMoveSub{"移交", kMoveItems};
// The innermost table is defined first, as each level refers to the one below it. 移交 lands at
// index 2 here and 修改 at index 1 of the next table, which are the positions the nested tests use.
const MenuItemTemplate kEditItems[] = {{32940, "修改标题"}, kMenuSeparator, MenuSubItem(kMoveSub)};
const SubMenuTemplate kEditSub{"修改", kEditItems};
const MenuItemTemplate kNestedItems[] = {{32807, "详情"}, MenuSubItem(kEditSub), {32960, "粘贴"}};
const SubMenuTemplate kNestedBar[] = {{"右击", kNestedItems}};
const MenuTemplate kNestedMenu{320, kNestedBar};

// Entry texts, a submenu's in brackets after its own, "-" a separator, "~" before a greyed one.
QString MenuShape(const std::vector<Menu::Entry>& entries) {
    QStringList parts;
    for (const Menu::Entry& e : entries) {
        // The conditional covers the whole right-hand side, so a separator gives a bare "-"
        // without text or "~".
        QString part = e.separator ? QStringLiteral("-") : (e.grayed ? QStringLiteral("~") : QString()) + e.text;
        if (!e.children.empty()) part += QStringLiteral("[") + MenuShape(e.children) + QStringLiteral("]");
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// Writes the live Qt menu in the same notation as MenuShape, so one form of expected string serves
// for recorded and for shown menus.
QString QMenuShape(QMenu* menu) {
    QStringList parts;
    for (QAction* a : menu->actions()) {
        QString part = a->isSeparator() ? QStringLiteral("-") : (a->isEnabled() ? QString() : QStringLiteral("~")) + a->text();
        if (a->menu()) part += QStringLiteral("[") + QMenuShape(a->menu()) + QStringLiteral("]");
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

TEST(PopupMenu, SubmenusNestToAnyDepthAndTheHookRecordsThemNested) {
    Menu menu;
    ASSERT_TRUE(menu.LoadMenu(kNestedMenu));
    Menu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_EQ(popup->GetMenuItemID(1), UINT(-1)) << "a submenu has no command";
    Menu* edit = popup->GetSubMenu(1);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->GetSubMenu(2), nullptr);
    EXPECT_EQ(edit->GetSubMenu(2)->GetMenuItemID(1), 32951u);
    // The children are reached through GetSubMenu; the hook's record is what carries the whole
    // tree in one piece.
    EXPECT_TRUE(popup->Entries()[1].children.empty()) << "Entries() stays one level";

    PopupMenuHook hook;
    hook.PushAnswer(32951);
    EXPECT_EQ(popup->TrackPopupMenu(10, 20, nullptr), 32951u);
    ASSERT_EQ(hook.Count(), 1);
    EXPECT_EQ(hook.Last().menuId, 320);
    EXPECT_EQ(MenuShape(hook.Last().entries), QStringLiteral("详情 修改[修改标题 - 移交[内部移交 向外移交]] 粘贴"));
}

TEST(PopupMenu, AGreyedEntryShowsDisabledAndIsNeverChosen) {
    Menu menu;
    ASSERT_TRUE(menu.LoadMenu(kNestedMenu));
    Menu* popup = menu.GetSubMenu(0);
    // The return value is the entry's previous state, or UINT(-1) when no entry has the id. The
    // search goes down from the menu it is called on, so 32951 is found two submenus below.
    EXPECT_EQ(popup->EnableMenuItem(32960, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(popup->EnableMenuItem(32951, MF_GRAYED), MF_ENABLED) << "found in a nested submenu";
    EXPECT_EQ(popup->EnableMenuItem(12345, MF_GRAYED), UINT(-1));

    PopupMenuHook hook;
    hook.PushAnswer(32960);
    hook.PushAnswer(32950);
    // The refused answer is used up all the same: the next tracking gives 32950 rather than trying
    // 32960 again.
    EXPECT_EQ(popup->TrackPopupMenu(10, 20, nullptr), 0u) << "a greyed entry is not chosen";
    EXPECT_EQ(popup->TrackPopupMenu(10, 20, nullptr), 32950u);
    EXPECT_EQ(MenuShape(hook.Last().entries), QStringLiteral("详情 修改[修改标题 - 移交[内部移交 ~向外移交]] ~粘贴"));

    EXPECT_EQ(popup->EnableMenuItem(32960, MF_ENABLED), MF_GRAYED);
    hook.PushAnswer(32960);
    EXPECT_EQ(popup->TrackPopupMenu(10, 20, nullptr), 32960u);
}

TEST(PopupMenu, ShowsNestedSubmenusAndGreyedEntriesToTheUser) {
    Owner owner;
    Menu menu;
    ASSERT_TRUE(menu.LoadMenu(kNestedMenu));
    Menu* popup = menu.GetSubMenu(0);
    popup->EnableMenuItem(32960, MF_GRAYED);
    QString shown;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(testutil::WaitUntil([] { return OpenMenu() != nullptr; }));
        QMenu* m = OpenMenu();
        shown = QMenuShape(m);
        // The user picks 内部移交 two levels down.
        QMenu* edit = m->actions().value(1)->menu();
        QMenu* move = edit->actions().value(2)->menu();
        // Triggering an action in code chooses it but closes nothing, so the top menu is closed by
        // hand to end the tracking. The choice must outlast that close: the result is 32950, not
        // the 0 of a dismissal.
        move->actions().value(0)->trigger();
        m->close();
    });
    EXPECT_EQ(popup->TrackPopupMenu(200, 220, &owner.wnd), 32950u);
    EXPECT_EQ(shown, QStringLiteral("详情 修改[修改标题 - 移交[内部移交 向外移交]] ~粘贴"));
}
