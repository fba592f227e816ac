/*
 * Drives the tree control through its Windows-style calls and through real Qt mouse, wheel and key
 * events, and checks both its state and what it tells its parent. Most tests build a TreeFixture,
 * whose TreeHost is the parent: the tree's notifications arrive in OnNotify, are recorded there
 * together with the tree's state at that moment, and are answered from fields the test sets
 * beforehand. The tree must therefore keep control id 1009, the only one the host listens to. Item
 * handles are compared as plain values, and those of deleted items must not be followed.
 */
#include "TreeCtrl.h"

#include "DataExchange.h"
#include "Dialog.h"
#include "Gbk.h"
#include "ImageList.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using testutil::Gbk;

// Parent window that records the tree's notifications in order of arrival. The lists grow until a
// test clears them, so a test either counts on from earlier events or clears first.
class TreeHost : public Wnd {
public:
    struct Click {
        HTREEITEM item;
        UINT flags;
        BOOL checkSeen;  // the item's check when the notification arrived
    };
    struct LabelEnd {
        HTREEITEM item;
        std::optional<QByteArray> text;  // none: cancelled
    };
    std::vector<Click> clicks;
    std::vector<LabelEnd> labelEnds;
    int rightClicks = 0;
    LRESULT keepLabel = 0;  // the answer to the end of a label edit
    // One entry per notification, so an accepted change leaves two, changing and changed, and a
    // refused one leaves only the first.
    struct SelChange {
        UINT code;
        UINT action;
        HTREEITEM from;
        HTREEITEM to;
        LPARAM toData;
        HTREEITEM selectedThen;  // the tree's selection when the notification arrived
    };
    std::vector<SelChange> selChanges;
    LRESULT refuseSelChange = 0;  // the answer to TVN_SELCHANGING
    // Stays null until the fixture has created the tree; until then selection changes and clicks
    // go unrecorded, since both need the tree to be asked.
    TreeCtrl* tree = nullptr;
    // Runs after the click has been recorded, so it may delete the very item that was clicked.
    std::function<void()> onClick;

protected:
    // Returns TRUE with an answer in *result for the notifications it records, and FALSE for the
    // rest, leaving them unhandled.
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override {
        if (id == 1009 && header->code == TVN_ENDLABELEDIT) {
            const auto* info = reinterpret_cast<const NMTVDISPINFO*>(header);
            // A null text means the edit was cancelled and becomes nullopt; an edit ended with an
            // empty text would still hold a value, so the two stay distinct.
            labelEnds.push_back({info->item.hItem, info->item.pszText ? std::optional<QByteArray>(info->item.pszText)
                                                                       : std::nullopt});
            *result = keepLabel;
            return TRUE;
        }
        if (id == 1009 && (header->code == TVN_SELCHANGING || header->code == TVN_SELCHANGED) && tree) {
            const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
            // The selection is read from the tree now, not later: during TVN_SELCHANGING it must
            // still be the old item, during TVN_SELCHANGED already the new one.
            selChanges.push_back({header->code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem, nm->itemNew.lParam,
                                  tree->GetSelectedItem()});
            *result = header->code == TVN_SELCHANGING ? refuseSelChange : 0;
            return TRUE;
        }
        if (id == 1009 && header->code == NM_RCLICK) {
            ++rightClicks;
            *result = 0;
            return TRUE;
        }
        if (id == 1009 && header->code == NM_CLICK && tree) {
            // The click's place is taken from the cursor, not from the notification, so a test
            // must move the real cursor to the point it clicks. HitTest then gives the item and
            // the part of the row.
            Point pt;
            GetCursorPos(&pt);
            tree->ScreenToClient(&pt);
            UINT flags = 0;
            HTREEITEM item = tree->HitTest(pt, &flags);
            // Off the items HitTest gives null, and the check is recorded as FALSE without asking
            // the tree.
            clicks.push_back({item, flags, item ? tree->GetCheck(item) : FALSE});
            if (onClick) onClick();
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
};

// A shown host with the tree inside it. The host is declared before the tree, so the tree is
// destroyed first, while its parent still exists.
struct TreeFixture {
    TreeHost host;
    TreeCtrl tree;
    explicit TreeFixture(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, Rect rect = {10, 10, 250, 210}) {
        host.Create(WS_POPUP, Rect{0, 0, 300, 240}, nullptr);
        // A font of fixed pixel size, set before the tree is created, keeps label widths and row
        // heights from following the desktop's default font.
        QFont font("WenQuanYi Zen Hei");
        font.setPixelSize(12);
        host.GetWidget()->setFont(font);
        tree.Create(style | WS_VISIBLE | WS_TABSTOP, rect, &host, 1009);
        host.tree = &tree;
        host.ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
    // Clicks at a client point of the tree with the cursor there, as a user would.
    void ClickAt(Point pt) {
        // ClientToScreen changes the point in place, so a copy is converted and `pt` keeps the
        // client position for the Qt event.
        Point screen = pt;
        tree.ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        QTest::mouseClick(tree.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
    }
    Point Centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

}  // namespace

// Builds a small two-level tree with every kind of insert position, then walks it in each
// direction, changes its items and empties it.
TEST(TreeCtrl, InsertsInOrderAndNavigates) {
    TreeFixture f;
    HTREEITEM a = f.tree.InsertItem(Gbk("部门"), 0, 1);
    HTREEITEM b = f.tree.InsertItem(Gbk("乙"), 2, 3, a);
    // Under `a` the order grows as b; b, c; first, b, c; and, with `between` put after b, first,
    // b, between, c.
    HTREEITEM c = f.tree.InsertItem(Gbk("丙"), 2, 3, a, TVI_LAST);
    HTREEITEM first = f.tree.InsertItem(Gbk("甲"), 2, 3, a, TVI_FIRST);
    HTREEITEM between = f.tree.InsertItem(Gbk("乙二"), 2, 3, a, b);
    HTREEITEM r2 = f.tree.InsertItem(Gbk("R2"), 0, 1, TVI_ROOT, TVI_LAST);
    ASSERT_TRUE(a && b && c && first && between && r2);

    EXPECT_EQ(f.tree.GetCount(), 6u);
    EXPECT_EQ(f.tree.GetRootItem(), a);
    EXPECT_EQ(f.tree.GetNextSiblingItem(a), r2);
    EXPECT_EQ(f.tree.GetNextSiblingItem(r2), nullptr);
    EXPECT_EQ(f.tree.GetChildItem(a), first);
    std::vector<HTREEITEM> children;
    for (HTREEITEM i = f.tree.GetChildItem(a); i; i = f.tree.GetNextSiblingItem(i)) children.push_back(i);
    EXPECT_EQ(children, (std::vector<HTREEITEM>{first, b, between, c}));
    EXPECT_EQ(f.tree.GetPrevSiblingItem(b), first);
    EXPECT_EQ(f.tree.GetParentItem(c), a);
    EXPECT_EQ(f.tree.GetParentItem(a), nullptr);
    EXPECT_EQ(f.tree.GetChildItem(c), nullptr);
    EXPECT_TRUE(f.tree.ItemHasChildren(a));
    EXPECT_FALSE(f.tree.ItemHasChildren(r2));

    EXPECT_EQ(f.tree.GetItemText(a), Gbk("部门")) << "GBK comes back byte for byte";
    EXPECT_EQ(f.tree.GetItemTextW(c), QString::fromUtf8("丙"));
    // Starts from -1 so that values left untouched cannot pass for the 2 and 3 given at the
    // insert.
    int image = -1, selected = -1;
    ASSERT_TRUE(f.tree.GetItemImage(b, image, selected));
    EXPECT_EQ(image, 2);
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(f.tree.GetItemData(b), DWORD_PTR(0));
    EXPECT_TRUE(f.tree.SetItemData(b, 20));
    EXPECT_EQ(f.tree.GetItemData(b), DWORD_PTR(20));
    EXPECT_TRUE(f.tree.SetItemText(b, Gbk("乙改")));
    EXPECT_EQ(f.tree.GetItemText(b), Gbk("乙改"));

    // The long form takes a mask naming the fields in use. The two zeros are state and state mask,
    // which the mask leaves out; -5 must survive the trip through the unsigned DWORD_PTR.
    HTREEITEM full = f.tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, Gbk("全"), 2, 3, 0, 0,
                                       LPARAM(-5), r2, TVI_LAST);
    EXPECT_EQ(f.tree.GetItemData(full), DWORD_PTR(-5));
    EXPECT_EQ(f.tree.GetParentItem(full), r2);

    // The same navigation through GetNextItem's codes.
    EXPECT_EQ(f.tree.GetNextItem(nullptr, TVGN_ROOT), a);
    EXPECT_EQ(f.tree.GetNextItem(a, TVGN_CHILD), first);
    EXPECT_EQ(f.tree.GetNextItem(first, TVGN_NEXT), b);
    EXPECT_EQ(f.tree.GetNextItem(first, TVGN_PARENT), a);

    // From here on each handle above is dead, and the checks only look for null and zero.
    EXPECT_TRUE(f.tree.DeleteAllItems());
    EXPECT_EQ(f.tree.GetCount(), 0u);
    EXPECT_EQ(f.tree.GetRootItem(), nullptr);
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
}

// Follows which rows are on show as items are folded and unfolded, by commands and by selecting,
// and how the selection yields when its row is hidden.
TEST(TreeCtrl, ExpandOnlyItemsWithChildrenAndVisibleRows) {
    TreeFixture f;
    HTREEITEM r1 = f.tree.InsertItem("R1");
    HTREEITEM a = f.tree.InsertItem("A", r1);
    HTREEITEM leaf = f.tree.InsertItem("leaf", a);
    HTREEITEM r2 = f.tree.InsertItem("R2");
    HTREEITEM b = f.tree.InsertItem("B", r2);

    // Lists the rows not hidden by a collapsed parent, top to bottom. The walk begins at the first
    // row in view, so it gives the whole tree only while the tree is not scrolled; five rows fit
    // here.
    auto visible = [&] {
        std::vector<HTREEITEM> v;
        for (HTREEITEM i = f.tree.GetFirstVisibleItem(); i; i = f.tree.GetNextVisibleItem(i)) v.push_back(i);
        return v;
    };
    EXPECT_EQ(visible(), (std::vector<HTREEITEM>{r1, r2})) << "new items start collapsed";
    Rect rect;
    EXPECT_FALSE(f.tree.GetItemRect(a, &rect, TRUE)) << "an item under a collapsed parent has no rectangle";

    EXPECT_FALSE(f.tree.Expand(leaf, TVE_EXPAND)) << "an item without children does not expand";
    EXPECT_EQ(f.tree.GetItemState(leaf, TVIS_EXPANDED), 0u);
    EXPECT_TRUE(f.tree.Expand(r1, TVE_EXPAND));
    // Unfolding `a` only shows `leaf` because r1 was unfolded before it; an item is on show when
    // all its parents are expanded.
    EXPECT_TRUE(f.tree.Expand(a, TVE_EXPAND));
    EXPECT_EQ(f.tree.GetItemState(r1, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(visible(), (std::vector<HTREEITEM>{r1, a, leaf, r2}));
    // r2 is still collapsed, so the toggle expands it and B joins as the last row.
    EXPECT_TRUE(f.tree.Expand(r2, TVE_TOGGLE));
    EXPECT_EQ(visible(), (std::vector<HTREEITEM>{r1, a, leaf, r2, b}));
    EXPECT_EQ(f.tree.GetPrevVisibleItem(r2), leaf);

    // Collapsing over the selection moves it to the collapsed item.
    EXPECT_TRUE(f.tree.SelectItem(leaf));
    EXPECT_EQ(f.tree.GetItemState(leaf, TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_TRUE(f.tree.Expand(r1, TVE_COLLAPSE));
    EXPECT_EQ(f.tree.GetSelectedItem(), r1);
    EXPECT_EQ(f.tree.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED) << "children keep their own state";
    EXPECT_EQ(visible(), (std::vector<HTREEITEM>{r1, r2, b}));

    // Selecting a hidden item opens its parents.
    EXPECT_TRUE(f.tree.SelectItem(leaf));
    EXPECT_EQ(visible(), (std::vector<HTREEITEM>{r1, a, leaf, r2, b}));
    EXPECT_TRUE(f.tree.SelectItem(nullptr));
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
}

// Checks label and row rectangles while the indent and the image list change, then hit-tests each
// part of a row against the same numbers. No check boxes are switched on here, so none shift the
// label.
TEST(TreeCtrl, GeometryFollowsIndentImagesAndCheckBoxes) {
    TreeFixture f(TVS_HASBUTTONS | TVS_LINESATROOT);
    HTREEITEM top = f.tree.InsertItem("Top");
    HTREEITEM child = f.tree.InsertItem("Child", top);
    f.tree.Expand(top, TVE_EXPAND);
    // Fixes the row height so that vertical positions can be given as numbers: Top takes y 0 to 20
    // and Child 20 to 40.
    f.tree.SetItemHeight(20);

    Rect rTop, rChild, row;
    ASSERT_TRUE(f.tree.GetItemRect(top, &rTop, TRUE));
    ASSERT_TRUE(f.tree.GetItemRect(child, &rChild, TRUE));
    // With FALSE the rectangle is the whole row across the client area; with TRUE, as above, only
    // the label.
    ASSERT_TRUE(f.tree.GetItemRect(child, &row, FALSE));
    const int indent = int(f.tree.GetIndent());
    EXPECT_EQ(rTop.left, indent) << "lines at root indent the top level by one step";
    EXPECT_EQ(rChild.left - rTop.left, indent);
    EXPECT_EQ(rTop.top, 0);
    EXPECT_EQ(rChild.top, 20);
    EXPECT_EQ(rChild.Height(), 20);
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, f.tree.GetClientRect().right);
    EXPECT_GT(rChild.Width(), 0);

    EXPECT_EQ(f.tree.SendMessage(TVM_SETINDENT, 25), 0);
    EXPECT_EQ(f.tree.GetIndent(), 25u);
    EXPECT_EQ(f.tree.SendMessage(TVM_GETINDENT), 25);
    ASSERT_TRUE(f.tree.GetItemRect(child, &rChild, TRUE));
    // A label starts one indent in per level, the top level included: Child is on the second
    // level, so 2 * 25 = 50.
    EXPECT_EQ(rChild.left, 50);

    ImageList images;
    images.Create(16, 16);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    images.Add(red, RGB(255, 255, 255));
    // Returns the list that was set before, none here.
    EXPECT_EQ(f.tree.SetImageList(&images), nullptr);
    EXPECT_EQ(f.tree.GetImageList(), &images);
    // The rectangle has to be fetched again, since the image moves the label: the image takes x 50
    // to 66, then a gap of 2, and the label starts at 68.
    ASSERT_TRUE(f.tree.GetItemRect(child, &rChild, TRUE));
    EXPECT_EQ(rChild.left, 50 + 16 + 2) << "the label follows the image";

    // Parts of the row under the mouse.
    UINT flags = 0;
    EXPECT_EQ(f.tree.HitTest(Point{rChild.left + 4, rChild.top + 5}, &flags), child);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    // x 52 lies in the image, which starts at 50; below that, x 5 lies in Child's indent.
    EXPECT_EQ(f.tree.HitTest(Point{52, rChild.top + 5}, &flags), child);
    EXPECT_EQ(flags, TVHT_ONITEMICON);
    EXPECT_EQ(f.tree.HitTest(Point{rChild.right + 10, rChild.top + 5}, &flags), child);
    EXPECT_EQ(flags, TVHT_ONITEMRIGHT);
    EXPECT_EQ(f.tree.HitTest(Point{5, rChild.top + 5}, &flags), child);
    EXPECT_EQ(flags, TVHT_ONITEMINDENT);
    // x 12 is the middle of Top's single indent of 25, where its expand button sits.
    EXPECT_EQ(f.tree.HitTest(Point{12, rTop.top + 10}, &flags), top);
    EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
    // The two rows end at y 40, so y 150 is below them all; the next point, with a negative x, is
    // left of the client area.
    EXPECT_EQ(f.tree.HitTest(Point{12, 150}, &flags), nullptr);
    EXPECT_EQ(flags, TVHT_NOWHERE);
    EXPECT_EQ(f.tree.HitTest(Point{-3, 5}, &flags), nullptr);
    EXPECT_EQ(flags, TVHT_TOLEFT);
}

// Checks the state image behind a check box and the order in which a click on it is told and
// carried out. The clicks are counted through the whole test, so each index below depends on the
// clicks before it.
TEST(TreeCtrl, CheckBoxesAndTheClickOrder) {
    TreeFixture f(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES);
    HTREEITEM top = f.tree.InsertItem(Gbk("权限"));
    HTREEITEM child = f.tree.InsertItem(Gbk("查询"), top);
    f.tree.Expand(top, TVE_EXPAND);

    EXPECT_FALSE(f.tree.GetCheck(child));
    // The state image number sits in bits 12 to 15 of the state: 1 is unchecked, 0x1000, and 2 is
    // checked, 0x2000.
    EXPECT_EQ(f.tree.GetItemState(child, TVIS_STATEIMAGEMASK), 1u << 12) << "unchecked state image";
    EXPECT_TRUE(f.tree.SetCheck(child, TRUE));
    EXPECT_TRUE(f.tree.GetCheck(child));
    EXPECT_EQ(f.tree.GetItemState(child, TVIS_STATEIMAGEMASK), 2u << 12);
    EXPECT_TRUE(f.host.clicks.empty()) << "SetCheck notifies nothing";
    // Back to unchecked, so that the first click below has a known state to flip from.
    f.tree.SetCheck(child, FALSE);

    // A click on the check box: NM_CLICK first (the handler still sees the old state), then
    // the check flips.
    Rect label;
    ASSERT_TRUE(f.tree.GetItemRect(child, &label, TRUE));
    // The check box stands directly left of the label, as no image list is set; 8 pixels back from
    // the label's edge falls inside it.
    const Point box{label.left - 8, (label.top + label.bottom) / 2};
    f.ClickAt(box);
    ASSERT_EQ(f.host.clicks.size(), 1u);
    EXPECT_EQ(f.host.clicks[0].item, child);
    EXPECT_EQ(f.host.clicks[0].flags, TVHT_ONITEMSTATEICON);
    // FALSE here and TRUE from the tree afterwards proves the order: a handler that wants the new
    // state cannot read it with GetCheck during NM_CLICK.
    EXPECT_FALSE(f.host.clicks[0].checkSeen);
    EXPECT_TRUE(f.tree.GetCheck(child));
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr) << "the check box does not select";

    // The second click flips the check back and is recorded too, which makes the label click below
    // the third, at index 2.
    f.ClickAt(box);
    EXPECT_FALSE(f.tree.GetCheck(child));

    // A click on the label selects and notifies; the check stays.
    f.ClickAt(f.Centre(label));
    ASSERT_EQ(f.host.clicks.size(), 3u);
    EXPECT_EQ(f.host.clicks[2].flags, TVHT_ONITEMLABEL);
    EXPECT_EQ(f.tree.GetSelectedItem(), child);
    EXPECT_FALSE(f.tree.GetCheck(child));

    // A click beside the items still notifies, with no item under the cursor.
    f.ClickAt(Point{100, 180});
    ASSERT_EQ(f.host.clicks.size(), 4u);
    EXPECT_EQ(f.host.clicks[3].item, nullptr);
}

// Folds and unfolds by mouse, then lets the parent replace all items from inside the click
// notification.
TEST(TreeCtrl, ButtonClickExpandsAndHandlerMayRefill) {
    TreeFixture f;
    HTREEITEM top = f.tree.InsertItem("Top");
    f.tree.InsertItem("Child", top);
    Rect label;
    ASSERT_TRUE(f.tree.GetItemRect(top, &label, TRUE));
    // The button is centred in the indent before a top-level label, so half an indent left of it:
    // with an indent of 20 the label would start at 20 and the button's middle be at 10.
    const Point button{label.left - int(f.tree.GetIndent()) / 2, (label.top + label.bottom) / 2};
    f.ClickAt(button);
    EXPECT_EQ(f.tree.GetItemState(top, TVIS_EXPANDED), TVIS_EXPANDED);
    ASSERT_EQ(f.host.clicks.size(), 1u);
    EXPECT_EQ(f.host.clicks[0].flags, TVHT_ONITEMBUTTON);
    f.ClickAt(button);
    EXPECT_EQ(f.tree.GetItemState(top, TVIS_EXPANDED), 0u);

    // Double click on the label toggles too.
    QTest::mouseDClick(f.tree.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(label.left + 5, label.top + 5));
    EXPECT_EQ(f.tree.GetItemState(top, TVIS_EXPANDED), TVIS_EXPANDED);

    // The parent refills the tree from its click handler: the pressed item is gone, nothing
    // touches it afterwards.
    f.tree.DeleteAllItems();
    HTREEITEM checkTree = f.tree.InsertItem("X");
    // This runs inside the tree's own mouse handling, through OnNotify. After NM_CLICK returns,
    // the tree must not use the item it found under the press, as that item no longer exists.
    f.host.onClick = [&] {
        f.tree.DeleteAllItems();
        f.tree.InsertItem("Y");
    };
    ASSERT_TRUE(f.tree.GetItemRect(checkTree, &label, TRUE));
    f.ClickAt(f.Centre(label));
    // Just Y is left: the click neither brought X back nor left anything of it.
    EXPECT_EQ(f.tree.GetCount(), 1u);
    EXPECT_EQ(f.tree.GetItemText(f.tree.GetRootItem()), QByteArray("Y"));
}

// Fills a tree far past its height and checks the scroll range, scrolling to an item, and the
// wheel, all counted in rows.
TEST(TreeCtrl, TwoThousandItemsScrollByRows) {
    TreeFixture f(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    std::vector<HTREEITEM> items;
    HTREEITEM top = f.tree.InsertItem("root");
    for (int i = 0; i < 1999; ++i) {
        items.push_back(f.tree.InsertItem(QByteArray::number(i), top));
        // Each child carries its own index, so a row found by scrolling can be named by its
        // number.
        f.tree.SetItemData(items.back(), DWORD_PTR(i));
    }
    EXPECT_EQ(f.tree.GetCount(), 2000u);
    f.tree.Expand(top, TVE_EXPAND);
    const UINT page = f.tree.GetVisibleCount();
    EXPECT_GT(page, 5u);

    SCROLLINFO si;
    ASSERT_TRUE(f.tree.GetScrollInfo(SB_VERT, &si));
    // Rows count from 0 with the root as row 0, so the 2000 rows end at 1999.
    EXPECT_EQ(si.nMax, 1999);
    EXPECT_EQ(si.nPage, page);
    EXPECT_EQ(si.nPos, 0);
    EXPECT_FALSE(f.tree.GetScrollInfo(SB_HORZ, &si)) << "no horizontal bar for short labels";
    // The tree's own GetClientRect leaves out the scroll bar, while the base class's, called by
    // its full name, still includes it.
    EXPECT_LT(f.tree.GetClientRect().right, f.tree.Wnd::GetClientRect().right) << "the bar is outside the client";

    EXPECT_TRUE(f.tree.EnsureVisible(items[1500]));
    Rect r;
    ASSERT_TRUE(f.tree.GetItemRect(items[1500], &r, TRUE));
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, f.tree.GetClientRect().bottom);
    HTREEITEM firstVisible = f.tree.GetFirstVisibleItem();
    // EnsureVisible scrolls only as far as needed, so the item becomes the last full row. With a
    // page of 10, item 1500 is row 1501 and the first row is 1492, which holds item 1491 = 1500 -
    // 10 + 1.
    EXPECT_EQ(f.tree.GetItemData(firstVisible), DWORD_PTR(1500 - page + 1));
    EXPECT_EQ(f.tree.GetScrollPos(SB_VERT), int(1500 - page + 2)) << "the root row is row 0";

    // Rows above the view keep their rectangles, above the client area.
    ASSERT_TRUE(f.tree.GetItemRect(items[0], &r, TRUE));
    EXPECT_LT(r.top, 0);

    // The wheel scrolls three rows a notch.
    const int before = f.tree.GetScrollPos(SB_VERT);
    // An angle of 120 is one notch away from the user, so the view moves up and the position falls
    // by 3.
    QWheelEvent wheel(QPointF(50, 50), QPointF(60, 60), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.tree.GetWidget(), &wheel);
    EXPECT_EQ(f.tree.GetScrollPos(SB_VERT), before - 3);
}

namespace {

// Records the client area as it stands inside each OnSize, so a test can see both how often the
// size was announced and whether the scroll bar was already taken into account.
class SizeCountingTree : public TreeCtrl {
public:
    std::vector<Rect> clients;

protected:
    void OnSize(UINT, int, int) override { clients.push_back(GetClientRect()); }
};

}  // namespace

// A scroll bar that comes or goes changes the client width, and the tree must announce that
// through OnSize just as it does a real resize.
TEST(TreeCtrl, ScrollBarComingGivesOnSize) {
    TreeHost host;
    host.Create(WS_POPUP, Rect{0, 0, 300, 240}, nullptr);
    SizeCountingTree tree;
    tree.Create(WS_VISIBLE | TVS_HASBUTTONS, Rect{0, 0, 200, 100}, &host, 1009);
    host.ShowWindow(SW_SHOW);
    ASSERT_FALSE(tree.clients.empty());
    EXPECT_EQ(tree.clients.back().right, 200);
    // Drops the sizes from creation and showing, so that the counts below hold only what the
    // scroll bar causes.
    tree.clients.clear();
    for (int i = 0; i < 40; ++i) tree.InsertItem("item");
    tree.GetFirstVisibleItem();  // lays the rows out
    // Forty inserts give a single OnSize: the rows are laid out once, when they are asked for, not
    // at each insert.
    ASSERT_EQ(tree.clients.size(), 1u);
    EXPECT_LT(tree.clients.back().right, 200) << "the vertical bar took its width";
    // With no rows the bar goes at the next layout, and the full width of 200 is announced as the
    // second size.
    tree.DeleteAllItems();
    tree.GetFirstVisibleItem();
    ASSERT_EQ(tree.clients.size(), 2u);
    EXPECT_EQ(tree.clients.back().right, 200);
}

namespace {

// Has to be a constant with static storage, because the array itself is the template argument of
// PackedItems below.
constexpr DlgItemTemplate kTreeItems[] = {
    {1009, CtlKind::TreeCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
     7, 7, 120, 90},
};
const DialogTemplate kTreeTemplate{321, WS_POPUP, "宋体", 9, 0, 0, 140, 110, "", PackedItems<kTreeItems>};

// Dialog that binds the template's tree to a member through DDX_Control, the second way besides
// SubclassDlgItem for an object to take over a control made from a template.
class TreeDlg : public Dialog {
public:
    TreeDlg() : Dialog(kTreeTemplate) {}
    TreeCtrl m_tree;

protected:
    void DoDataExchange(DataExchange& dx) override { DDX_Control(dx, 1009, m_tree); }
};

}  // namespace

// A tree made from a dialog template can pass to another TreeCtrl object without losing its items,
// data or style.
TEST(TreeCtrl, TemplateMakesItAndSubclassingKeepsItems) {
    Dialog plain(kTreeTemplate);
    ASSERT_TRUE(plain.Create());
    auto* made = plain.GetDlgItemAs<TreeCtrl>(1009);
    ASSERT_NE(made, nullptr) << "the template kind makes a tree";
    HTREEITEM item = made->InsertItem("kept");
    made->SetItemData(item, 77);

    TreeCtrl other;
    // `other` takes over the existing control with its contents, so the handle obtained through
    // `made` is still the root item. `made` is not used after this.
    ASSERT_TRUE(other.SubclassDlgItem(1009, &plain));
    EXPECT_EQ(other.GetRootItem(), item);
    EXPECT_EQ(other.GetItemData(item), DWORD_PTR(77));
    EXPECT_EQ(other.GetStyle() & TVS_LINESATROOT, TVS_LINESATROOT);

    TreeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.m_tree.IsCreated()) << "DDX_Control binds the template's tree";
    EXPECT_EQ(dlg.GetDlgItem(1009), &dlg.m_tree);
}

// Saves a picture of a typical tree for people to look at, and checks by itself only that the
// selected row is painted.
TEST(TreeCtrl, PlainLookScreenshot) {
    TreeFixture f(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS,
              Rect{10, 10, 250, 210});
    HTREEITEM dept = f.tree.InsertItem(Gbk("营业部"));
    HTREEITEM a = f.tree.InsertItem(Gbk("抄表组"), dept);
    f.tree.InsertItem(Gbk("一组"), a);
    f.tree.InsertItem(Gbk("二组"), a);
    HTREEITEM b = f.tree.InsertItem(Gbk("收费组"), dept);
    f.tree.InsertItem(Gbk("财务部"));
    f.tree.Expand(dept, TVE_EXPAND);
    f.tree.Expand(a, TVE_EXPAND);
    f.tree.SetCheck(b, TRUE);
    f.tree.SelectItem(b);
    QApplication::processEvents();
    const QImage shot = f.host.GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/tree-plain.png"));
    // The selection band of the unfocused tree (TVS_SHOWSELALWAYS) is not white.
    Rect label;
    ASSERT_TRUE(f.tree.GetItemRect(b, &label, TRUE));
    // The label rectangle is in the tree's coordinates, so the pixel comes from a picture of the
    // tree alone; in the host's picture the tree begins 10 pixels further in each way.
    const QImage tree = f.tree.GetWidget()->grab().toImage();
    // The mask drops the alpha byte. Without it an opaque white pixel, 0xFFFFFFFF, would differ
    // from 0xFFFFFF and the check would pass on an unpainted row. One pixel in from the corner
    // keeps to the band's edge, away from most of the text.
    EXPECT_NE(tree.pixel(label.left + 1, label.top + 1) & 0xFFFFFF, 0xFFFFFFu);
}

// Goes through the ways a label edit ends: Enter refused by the parent, Enter accepted, Esc, and
// loss of focus. Each adds one entry to labelEnds, and the indexes below count on that.
TEST(TreeCtrl, LabelEditEndsWithEnterOrLeavingAndIsCancelledWithEsc) {
    TreeFixture f(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
    HTREEITEM a = f.tree.InsertItem(Gbk("公司制度"));
    HTREEITEM b = f.tree.InsertItem(Gbk("技术资料"));
    // Hands the key to PreTranslateMessage, as a message loop would before dispatching it. The
    // result tells whether the tree used the key up.
    const auto press = [&](UINT vk) {
        MSG msg{f.tree.GetSafeHwnd(), WM_KEYDOWN, vk, 0};
        return f.tree.PreTranslateMessage(msg);
    };

    // Enter: the parent is told the new text; its answer 0 keeps the old label.
    QLineEdit* edit = f.tree.EditLabel(a);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("公司制度"));
    EXPECT_EQ(f.tree.GetEditControl(), edit);
    edit->setText(QStringLiteral("规章制度"));
    EXPECT_TRUE(press(VK_RETURN)) << "the tree takes Enter from its edit";
    // The edit is over, so `edit` must not be used again until EditLabel gives a new one.
    EXPECT_EQ(f.tree.GetEditControl(), nullptr);
    ASSERT_EQ(f.host.labelEnds.size(), 1u);
    EXPECT_EQ(f.host.labelEnds[0].item, a);
    EXPECT_EQ(f.host.labelEnds[0].text, std::optional<QByteArray>(Gbk("规章制度")));
    EXPECT_EQ(f.tree.GetItemText(a), Gbk("公司制度"));

    // A non-zero answer takes the new text.
    f.host.keepLabel = 1;
    f.tree.EditLabel(a)->setText(QStringLiteral("规章制度"));
    press(VK_RETURN);
    EXPECT_EQ(f.tree.GetItemText(a), Gbk("规章制度"));

    // Esc: the parent is told it was cancelled, and the label stays.
    f.tree.EditLabel(b)->setText(QStringLiteral("别的"));
    EXPECT_TRUE(press(VK_ESCAPE));
    ASSERT_EQ(f.host.labelEnds.size(), 3u);
    EXPECT_EQ(f.host.labelEnds[2].text, std::nullopt);
    EXPECT_EQ(f.tree.GetItemText(b), Gbk("技术资料"));
    // Without an edit the keys are not the tree's.
    EXPECT_FALSE(press(VK_ESCAPE));
    EXPECT_EQ(f.host.labelEnds.size(), 3u);

    // Leaving the edit ends it as Enter does.
    f.host.GetWidget()->activateWindow();
    edit = f.tree.EditLabel(b);
    edit->setText(QStringLiteral("资料"));
    // Activation may take a moment. Moving the focus before the edit has it would not count as
    // leaving.
    ASSERT_TRUE(testutil::WaitUntil([&] { return edit->hasFocus(); }));
    f.tree.GetWidget()->setFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.host.labelEnds.size() == 4; }));
    EXPECT_EQ(f.host.labelEnds[3].text, std::optional<QByteArray>(Gbk("资料")));
    EXPECT_EQ(f.tree.GetItemText(b), Gbk("资料"));
}

// Deleting an item removes everything below it, and a selection inside that branch ends instead of
// moving to a neighbour.
TEST(TreeCtrl, DeleteItemTakesItsBranchAndTheSelection) {
    TreeFixture f;
    HTREEITEM a = f.tree.InsertItem(Gbk("甲"));
    HTREEITEM a1 = f.tree.InsertItem(Gbk("甲一"), a);
    f.tree.InsertItem(Gbk("甲一一"), a1);
    HTREEITEM b = f.tree.InsertItem(Gbk("乙"));
    f.tree.Expand(a, TVE_EXPAND);
    f.tree.SelectItem(a1);
    ASSERT_EQ(f.tree.GetCount(), 4u);

    EXPECT_TRUE(f.tree.DeleteItem(a1));
    // a1 and its one child go, so 4 items become 2.
    EXPECT_EQ(f.tree.GetCount(), 2u);
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(f.tree.GetChildItem(a), nullptr);
    EXPECT_FALSE(f.tree.ItemHasChildren(a));
    EXPECT_EQ(f.tree.GetNextSiblingItem(a), b);
    // The handle of a deleted item must be refused with FALSE, without harm to the items that
    // remain.
    EXPECT_FALSE(f.tree.DeleteItem(a1)) << "gone already";
    EXPECT_TRUE(f.tree.DeleteItem(a));
    EXPECT_EQ(f.tree.GetRootItem(), b);
    EXPECT_EQ(f.tree.GetCount(), 1u);
}

// The right button reaches the parent as NM_RCLICK only. The cursor need not be moved first, since
// the host merely counts right clicks and does not look up their place.
TEST(TreeCtrl, RightClickNotifiesAndSelectsNothing) {
    TreeFixture f;
    HTREEITEM a = f.tree.InsertItem(Gbk("甲"));
    Rect r;
    ASSERT_TRUE(f.tree.GetItemRect(a, &r, TRUE));
    QTest::mouseClick(f.tree.GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(r.left + 3, (r.top + r.bottom) / 2));
    EXPECT_EQ(f.host.rightClicks, 1);
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(f.host.clicks.empty());
}

// The keys a tree takes as Windows' tree does: each move of the selection announced as by the
// keyboard (changing, then changed), never as a click; Left and Right fold and unfold first.
TEST(TreeCtrl, KeysMoveTheSelectionFoldAndUnfoldAndAnnounceAKeyboardChange) {
    // The tree is 5 * 18 = 90 pixels high and its rows are 18, so exactly five rows fit; the page
    // steps in the table rest on that.
    TreeFixture f(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, Rect{10, 10, 250, 10 + 5 * 18});
    f.tree.SetItemHeight(18);
    HTREEITEM a = f.tree.InsertItem(Gbk("甲"));
    HTREEITEM a1 = f.tree.InsertItem(Gbk("甲一"), a);
    HTREEITEM a2 = f.tree.InsertItem(Gbk("甲二"), a);
    HTREEITEM a2x = f.tree.InsertItem(Gbk("甲二子"), a2);
    HTREEITEM b = f.tree.InsertItem(Gbk("乙"));
    std::vector<HTREEITEM> many;
    // With `a` unfolded and a2 folded the rows are a, a1, a2, b and then these eight, twelve in
    // all, enough to need scrolling.
    for (int i = 0; i < 8; ++i) many.push_back(f.tree.InsertItem(Gbk("丙") + QByteArray::number(i)));
    // Only a1 carries data, so the 71 expected in its notifications must come from the new item
    // and not from the old one.
    f.tree.SetItemData(a1, 71);
    QWidget* view = f.tree.GetWidget();
    view->setFocus();
    // Each step starts from the selection and folding the step before left behind, so steps cannot
    // be reordered or dropped alone. For the page keys: from a, row 0, four on is row 4, many[0],
    // and four more is row 8, many[4].
    const struct {
        Qt::Key key;
        HTREEITEM selected;  // afterwards
        bool moved;          // announced
        bool aExpanded;
        bool a2Expanded;
    } steps[] = {
        {Qt::Key_Down, a, true, false, false},      // no selection: the first row
        {Qt::Key_Up, a, false, false, false},       // at the top: nothing
        {Qt::Key_Right, a, false, true, false},     // unfolds
        {Qt::Key_Right, a1, true, true, false},     // then its first child
        {Qt::Key_Right, a1, false, true, false},    // no children: stays
        {Qt::Key_Down, a2, true, true, false},
        {Qt::Key_Right, a2, false, true, true},
        {Qt::Key_Down, a2x, true, true, true},
        {Qt::Key_Left, a2, true, true, true},       // to the parent
        {Qt::Key_Left, a2, false, true, false},     // folds
        {Qt::Key_Left, a, true, true, false},
        {Qt::Key_Down, a1, true, true, false},
        {Qt::Key_End, many.back(), true, true, false},
        {Qt::Key_Home, a, true, true, false},
        {Qt::Key_PageDown, many[0], true, true, false},  // a page of 5 rows less one: 4 rows on
        {Qt::Key_PageDown, many[4], true, true, false},
        {Qt::Key_PageUp, many[0], true, true, false},
        {Qt::Key_Up, b, true, true, false},
        {Qt::Key_Left, b, false, true, false},      // a top-level item without children: stays
    };
    // The selection before each key, null at first; it is what both notifications must name as the
    // old item.
    HTREEITEM before = nullptr;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        f.host.selChanges.clear();
        QTest::keyClick(view, step.key);
        EXPECT_EQ(f.tree.GetSelectedItem(), step.selected);
        EXPECT_EQ(f.tree.GetItemState(a, TVIS_EXPANDED) != 0, step.aExpanded);
        EXPECT_EQ(f.tree.GetItemState(a2, TVIS_EXPANDED) != 0, step.a2Expanded);
        EXPECT_TRUE(f.host.clicks.empty());
        if (!step.moved) {
            // Folding, unfolding and keys with nowhere to go must stay silent, as the selection
            // does not change.
            EXPECT_TRUE(f.host.selChanges.empty());
        } else {
            ASSERT_EQ(f.host.selChanges.size(), 2u);
            for (const TreeHost::SelChange& c : f.host.selChanges) {
                EXPECT_EQ(c.action, TVC_BYKEYBOARD);
                EXPECT_EQ(c.from, before);
                EXPECT_EQ(c.to, step.selected);
                EXPECT_EQ(c.toData, step.selected == a1 ? 71 : 0);
            }
            EXPECT_EQ(f.host.selChanges[0].code, TVN_SELCHANGING);
            EXPECT_EQ(f.host.selChanges[0].selectedThen, before);
            EXPECT_EQ(f.host.selChanges[1].code, TVN_SELCHANGED);
            EXPECT_EQ(f.host.selChanges[1].selectedThen, step.selected);
        }
        before = f.tree.GetSelectedItem();
        // The selected row is in view.
        Rect r;
        // Asks for the whole row, not just the label, and compares it with both edges of the view.
        // This matters after End, Home and the page keys, which go beyond the five rows.
        ASSERT_TRUE(f.tree.GetItemRect(before, &r, FALSE));
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, f.tree.GetClientRect().bottom);
    }

    // A refused change keeps the selection and is not announced as made.
    f.host.selChanges.clear();
    f.host.refuseSelChange = 1;
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(f.tree.GetSelectedItem(), b);
    ASSERT_EQ(f.host.selChanges.size(), 1u);
    EXPECT_EQ(f.host.selChanges[0].code, TVN_SELCHANGING);
    // Must be taken back, or the Home key and the mouse press below would be refused as well.
    f.host.refuseSelChange = 0;

    // A press on a label selects by the mouse: announced so, and its click follows.
    QTest::keyClick(view, Qt::Key_Home);
    f.host.selChanges.clear();
    Rect label;
    ASSERT_TRUE(f.tree.GetItemRect(a1, &label, TRUE));
    f.ClickAt(f.Centre(label));
    EXPECT_EQ(f.tree.GetSelectedItem(), a1);
    ASSERT_EQ(f.host.selChanges.size(), 2u);
    EXPECT_EQ(f.host.selChanges[0].action, TVC_BYMOUSE);
    EXPECT_EQ(f.host.selChanges[1].code, TVN_SELCHANGED);
    // No click came from any key above, so this press made the only one.
    EXPECT_EQ(f.host.clicks.size(), 1u);
    // Calls announce nothing.
    f.host.selChanges.clear();
    // SelectItem changes the selection without asking or telling the parent, so code that relies
    // on TVN_SELCHANGED must act for itself after such a call.
    f.tree.SelectItem(b);
    EXPECT_TRUE(f.host.selChanges.empty());
}
