/*
 * Checks SkinTreeCtrl by its geometry and by the colours of the pixels it paints. A fixture loads
 * the skin and builds a popup host; a test then calls Make for the child tree, inserts items, and
 * grabs the widget through Shot. Item rectangles are in client coordinates while the grabbed
 * picture is in widget coordinates, so row pixels are read through At, which adds the offset.
 * Expected colours come from the skin's own bitmaps or from fixed greys. Rows must be inserted and
 * expanded before their rectangles are taken, because expanding moves the rows below.
 */
#include "SkinTreeCtrl.h"

#include "Gbk.h"
#include "SkinLibrary.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testutil::Gbk;

// COLORREF keeps red in its low byte, QRgb in its high one, so 0x00FFFF becomes 0xFFFF00, yellow.
// The mask drops the alpha that qRgb sets to 0xFF, so the result compares equal to pixels masked
// the same way.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }

class SkinTreeTest : public ::testing::Test {
protected:
    // The skin comes first because the bitmaps are looked up in it by name. If it fails to load,
    // the fatal assertion keeps the test body from running. The font is fixed at 12 pixels so that
    // text measurements don't follow the desktop's default.
    void SetUp() override {
        ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc")));
        host.Create(WS_POPUP, Rect{0, 0, 260, 300}, nullptr);
        QFont font("WenQuanYi Zen Hei");
        font.setPixelSize(12);
        host.GetWidget()->setFont(font);
    }
    // Creates the tree as a child of the host and gives it its row and button bitmaps. The style
    // argument replaces the default as a whole, so a caller that adds a flag must repeat
    // TVS_HASBUTTONS and TVS_LINESATROOT.
    void Make(DWORD style = TVS_HASBUTTONS | TVS_LINESATROOT) {
        ASSERT_TRUE(tree.Create(style | WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 230, 290}, &host, 1009));
        tree.SetRowBitmaps("IDB_TREE_ITEM_L", "IDB_TREE_ITEM_M", "IDB_TREE_ITEM_R");
        tree.SetExpandBitmaps("IDB_TREE_EXPAND", "IDB_TREE_COLLAPSE", 0x00FFFF);
        host.ShowWindow(SW_SHOW);
    }
    // The tree as painted, in its own widget coordinates.
    QImage Shot() {
        // Pending focus, hover and expand changes are handled before the grab, or the picture
        // could show the state before them.
        QApplication::processEvents();
        return tree.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Where a row's pixels land: the rows are drawn in client coordinates and copied to the
    // inner rectangle's corner, 2 pixels right and down.
    static constexpr int kShift = 2;
    // Takes client coordinates: the pixel of a row at (150, 20) is read from the picture at (152,
    // 22). Pixels of the margin have to be read from the image directly.
    QRgb At(const QImage& img, int x, int y) { return img.pixel(x + kShift, y + kShift) & 0xFFFFFF; }

    // Members are destroyed in reverse order, so the child tree goes before its host.
    Wnd host;
    SkinTreeCtrl tree;
};

}  // namespace

TEST_F(SkinTreeTest, IndentGeometryAndItemBitmaps) {
    SkinTreeCtrl unmade;
    EXPECT_TRUE(unmade.InnerRect().IsRectEmpty()) << "nothing to paint before the first size";
    Make();
    EXPECT_EQ(tree.GetIndent(), 25u);
    const Rect client = tree.GetClientRect();
    // With a client 220 wide, the inner rectangle runs from 2 to 218 and a row is 216 wide.
    EXPECT_EQ(tree.InnerRect(), (Rect{2, 2, client.right - 2, client.bottom - 2}));
    EXPECT_EQ(tree.RowOrigin(), 2);
    EXPECT_EQ(tree.RowWidth(), client.Width() - 4);
    EXPECT_EQ(tree.ExpandBitmapSize(), (Size{11, 11}));

    HTREEITEM top = tree.InsertItemWithBitmap(TVI_ROOT, Gbk("收费管理"), "IDB_TREE_ICON1", RGB(255, 255, 255));
    HTREEITEM leaf = tree.InsertItemWithBitmap(top, Gbk("抄表"), "IDB_TREE_ICON2", RGB(255, 255, 255));
    ASSERT_TRUE(top && leaf);
    // Both start at -1, a value no check accepts, so an output left unwritten fails the test.
    int image = -1, selected = -1;
    tree.GetItemImage(leaf, image, selected);
    EXPECT_EQ(image, 0);
    EXPECT_EQ(selected, 1);
    // The item data is expected to stay 0: giving an item a bitmap must not use up that slot.
    EXPECT_EQ(tree.GetItemData(leaf), DWORD_PTR(0));
    EXPECT_EQ(tree.GetParentItem(leaf), top);

    // Different sizes: the expand buttons are not kept.
    SkinTreeCtrl odd;
    // The control has no window here; the bitmaps can be set and measured before Create. The
    // expand button is 11 by 11 and the item icon 16 by 16, so the pair doesn't match.
    odd.SetExpandBitmaps("IDB_TREE_EXPAND", "IDB_TREE_ICON1", 0x00FFFF);
    EXPECT_EQ(odd.ExpandBitmapSize(), (Size{0, 0}));
    odd.SetExpandBitmaps("IDB_TREE_EXPAND", "IDB_NO_SUCH", 0x00FFFF);
    EXPECT_EQ(odd.ExpandBitmapSize(), (Size{0, 0}));
}

// Covers one row without children and one expanded row, so both button bitmaps appear in the same
// picture.
TEST_F(SkinTreeTest, BandsButtonsAndBitmapsArePainted) {
    Make();
    HTREEITEM lone = tree.InsertItemWithBitmap(TVI_ROOT, Gbk("系统"), "IDB_TREE_ICON1", RGB(255, 255, 255));
    HTREEITEM top = tree.InsertItemWithBitmap(TVI_ROOT, Gbk("收费管理"), "IDB_TREE_ICON1", RGB(255, 255, 255));
    tree.InsertItemWithBitmap(top, Gbk("抄表"), "IDB_TREE_ICON2", RGB(255, 255, 255));
    tree.Expand(top, TVE_EXPAND);
    const QImage img = Shot();

    const QImage closed = SkinLibrary::Bitmap("IDB_TREE_EXPAND");
    const QImage open = SkinLibrary::Bitmap("IDB_TREE_COLLAPSE");
    // Finds the button from the label's rectangle: ButtonGap pixels to its left, 11 wide, centred
    // in the row. For a row from 20 to 40 the top is 20 + (20 - 11) / 2 = 24, as the division
    // rounds down.
    auto buttonMatches = [&](HTREEITEM item, const QImage& expected) {
        Rect r;
        tree.GetItemRect(item, &r, TRUE);
        const int x = r.left - tree.ButtonGap() - 11;
        const int y = r.top + (r.bottom - 11 - r.top) / 2;
        int compared = 0;
        for (int by = 0; by < 11; ++by) {
            for (int bx = 0; bx < 11; ++bx) {
                const QRgb want = expected.pixel(bx, by) & 0xFFFFFF;
                if (want == Rgb(0x00FFFF)) continue;  // the mask colour shows the band
                if (At(img, x + bx, y + by) != want) return false;
                ++compared;
            }
        }
        // Skipped mask pixels prove nothing, so more than 40 of the 121 must really have been
        // compared.
        return compared > 40;
    };
    EXPECT_TRUE(buttonMatches(lone, closed)) << "a top-level item without children shows the collapsed button";
    EXPECT_TRUE(buttonMatches(top, open));

    // The item bitmap at the label's left, white left out (the band shows through).
    Rect r;
    tree.GetItemRect(top, &r, TRUE);
    const QImage icon = SkinLibrary::Bitmap("IDB_TREE_ICON1");
    const int iy = r.top + (r.bottom - 16 - r.top) / 2;
    int iconPixels = 0, bandPixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb want = icon.pixel(x, y) & 0xFFFFFF;
            if (want == 0xFFFFFF) {
                // Where the icon is white, a screen pixel of another colour can't have come from
                // the icon, so it counts as band.
                if (At(img, r.left + x, iy + y) != 0xFFFFFF) ++bandPixels;
                continue;
            }
            EXPECT_EQ(At(img, r.left + x, iy + y), want) << x << "," << y;
            ++iconPixels;
        }
    }
    // Guards against an icon that is nearly all white, for which the comparison above would hardly
    // run.
    EXPECT_GT(iconPixels, 30);
    EXPECT_GT(bandPixels, 0) << "the band shows where the icon is white";

    // The top-level band: the middle bitmap stretched over the row.
    const QImage middle = SkinLibrary::Bitmap("IDB_TREE_ITEM_M");
    // Column 150 stands for the stretched middle part of the row, away from the end bitmaps.
    EXPECT_EQ(At(img, 150, r.top), middle.pixel(0, 0) & 0xFFFFFF);
    // The faint line under every row.
    EXPECT_EQ(At(img, 150, r.bottom - 1), Rgb(0xF5F5F5));
    // The 2-pixel margin keeps the tree's white.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(1, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(SkinTreeTest, SelectionGradientOnlyForLeavesWithFocusOrShowSelAlways) {
    for (bool always : {false, true}) {
        SkinTreeCtrl* t = &tree;
        // The second pass reuses the same control, so its window from the first pass is destroyed
        // before Make creates it with the other style.
        if (t->IsCreated()) t->DestroyWindow();
        Make(TVS_HASBUTTONS | TVS_LINESATROOT | (always ? TVS_SHOWSELALWAYS : 0));
        HTREEITEM top = t->InsertItemWithBitmap(TVI_ROOT, "top", "IDB_TREE_ICON1", RGB(255, 255, 255));
        HTREEITEM branch = t->InsertItemWithBitmap(top, "branch", "IDB_TREE_ICON2", RGB(255, 255, 255));
        t->InsertItemWithBitmap(branch, "deep", "IDB_TREE_ICON2", RGB(255, 255, 255));
        HTREEITEM leaf = t->InsertItemWithBitmap(top, "leaf", "IDB_TREE_ICON2", RGB(255, 255, 255));
        t->Expand(top, TVE_EXPAND);

        Rect rb, rl;
        t->GetItemRect(branch, &rb, TRUE);
        t->GetItemRect(leaf, &rl, TRUE);
        // One pixel inside the row's left end, where the gradient has its starting colour.
        const int x = t->RowOrigin() + 1;

        t->SelectItem(branch);
        t->SetFocus();
        QImage img = Shot();
        EXPECT_EQ(At(img, x, rb.top + 1), 0xFFFFFFu) << "a selected branch shows no selection colour";

        t->SelectItem(leaf);
        img = Shot();
        EXPECT_EQ(At(img, x, rl.top + 1), Rgb(0xDEDEDE)) << "the gradient starts at 0xDEDEDE";
        // The mask keeps the high half of each channel, so anything from 0xF0 to 0xFF passes:
        // 0xFAFAFA does, 0xEFEFEF doesn't. The exact end value depends on rounding in the
        // gradient.
        EXPECT_EQ(At(img, t->RowOrigin() + t->RowWidth() - 2, rl.top + 1) & 0xF0F0F0, 0xF0F0F0u)
            << "and ends near white";

        host.SetFocus();  // the focus leaves the tree
        QApplication::processEvents();
        img = Shot();
        if (always) EXPECT_EQ(At(img, x, rl.top + 1), Rgb(0xDEDEDE)) << "TVS_SHOWSELALWAYS keeps it";
        else EXPECT_EQ(At(img, x, rl.top + 1), 0xFFFFFFu) << "without focus it is drawn like any other leaf";
    }
}

// Branch and leaf have different hover colours, so both are visited. The item under the branch
// stays hidden because the branch isn't expanded.
TEST_F(SkinTreeTest, HoverFollowsTheMouse) {
    Make();
    HTREEITEM top = tree.InsertItemWithBitmap(TVI_ROOT, "top", "IDB_TREE_ICON1", RGB(255, 255, 255));
    HTREEITEM branch = tree.InsertItemWithBitmap(top, "branch", "IDB_TREE_ICON2", RGB(255, 255, 255));
    tree.InsertItemWithBitmap(branch, "deep", "IDB_TREE_ICON2", RGB(255, 255, 255));
    HTREEITEM leaf = tree.InsertItemWithBitmap(top, "leaf", "IDB_TREE_ICON2", RGB(255, 255, 255));
    tree.Expand(top, TVE_EXPAND);
    Rect rb, rl;
    tree.GetItemRect(branch, &rb, TRUE);
    tree.GetItemRect(leaf, &rl, TRUE);

    // Three pixels in is inside the row even after the 2-pixel shift between client and widget
    // coordinates.
    QTest::mouseMove(tree.GetWidget(), QPoint(rb.left + 3, rb.top + 3));
    EXPECT_TRUE(testutil::WaitUntil([&] { return tree.GetHotItem() == branch; }));
    QImage img = Shot();
    EXPECT_EQ(At(img, tree.RowOrigin() + 1, rb.top + 1), Rgb(0xD2D2D2));

    QTest::mouseMove(tree.GetWidget(), QPoint(rl.left + 3, rl.top + 3));
    EXPECT_TRUE(testutil::WaitUntil([&] { return tree.GetHotItem() == leaf; }));
    img = Shot();
    EXPECT_EQ(At(img, tree.RowOrigin() + 1, rl.top + 1), Rgb(0xEEEEEE));
    // The row left behind must be repainted too, not just the newly hot one.
    EXPECT_EQ(At(img, tree.RowOrigin() + 1, rb.top + 1), 0xFFFFFFu);

    // Off all items: the hot item stays.
    QTest::mouseMove(tree.GetWidget(), QPoint(rl.left + 3, 250));
    QApplication::processEvents();
    EXPECT_EQ(tree.GetHotItem(), leaf);
}

TEST_F(SkinTreeTest, MissingBitmapLeavesTheTextAtTheLabel) {
    Make();
    HTREEITEM top = tree.InsertItemWithBitmap(TVI_ROOT, "top", "IDB_TREE_ICON1", RGB(255, 255, 255));
    // Both items have the same text, so a difference in where their ink begins comes from the
    // bitmap.
    HTREEITEM plain = tree.InsertItemWithBitmap(top, "MMMM", "IDB_NOT_IN_THE_SKIN", RGB(255, 0, 0));
    HTREEITEM withIcon = tree.InsertItemWithBitmap(top, "MMMM", "IDB_TREE_ICON2", RGB(255, 255, 255));
    tree.Expand(top, TVE_EXPAND);
    const QImage img = Shot();
    // Scans column by column from 2 pixels before the label and returns the first dark column
    // relative to it. No ink gives -1, which the checks for at least 0 reject. Two lines at the
    // row's top and bottom are left out.
    auto firstInk = [&](HTREEITEM item) {
        Rect r;
        tree.GetItemRect(item, &r, TRUE);
        for (int x = r.left - 2; x < r.left + 60; ++x) {
            for (int y = r.top + 2; y < r.bottom - 2; ++y) {
                if (qGray(At(img, x, y)) < 100) return x - r.left;
            }
        }
        return -1;
    };
    const int plainInk = firstInk(plain);
    EXPECT_GE(plainInk, 0);
    EXPECT_LT(plainInk, 4) << "the text starts at the tree's own text position";
    EXPECT_GE(firstInk(withIcon), 0);
    EXPECT_NE(firstInk(withIcon), plainInk);
}

TEST_F(SkinTreeTest, RefillDropsRecords) {
    Make();
    HTREEITEM first = tree.InsertItemWithBitmap(TVI_ROOT, "a", "IDB_TREE_ICON1", RGB(255, 255, 255));
    ASSERT_TRUE(first);
    tree.DeleteAllItems();
    // A plain item that may get the old handle shows no bitmap from the old record.
    HTREEITEM plain = tree.InsertItem("MMMM");
    Rect r;
    tree.GetItemRect(plain, &r, TRUE);
    const QImage img = Shot();
    bool icon = false;
    const QImage icon1 = SkinLibrary::Bitmap("IDB_TREE_ICON1");
    for (int y = 0; y < 16 && !icon; ++y) {
        for (int x = 0; x < 16 && !icon; ++x) {
            const QRgb want = icon1.pixel(x, y) & 0xFFFFFF;
            // Pixels of grey 120 or darker are ignored, since the item's own dark text could match
            // them by chance. One brighter match is enough to report the old icon.
            if (want != 0xFFFFFF && qGray(want) > 120 && At(img, r.left + x, r.top + 3 + y) == want) icon = true;
        }
    }
    EXPECT_FALSE(icon);
}

TEST_F(SkinTreeTest, Screenshot) {
    Make();
    host.MoveWindow(0, 0, 220, 330);
    tree.MoveWindow(0, 0, 220, 330);
    const char* modules[] = {"收费管理", "票据管理", "系统设置"};
    const char* pages[][4] = {{"抄表本管理", "抄表录入", "抄表审核", "柜台收费"},
                              {"票据类型", "票据入库", nullptr, nullptr},
                              {"权限定义", nullptr, nullptr, nullptr}};
    HTREEITEM select = nullptr;
    for (int m = 0; m < 3; ++m) {
        HTREEITEM top = tree.InsertItemWithBitmap(TVI_ROOT, Gbk(modules[m]), "IDB_TREE_ICON1", RGB(255, 255, 255));
        // Shorter lists are padded with nullptr, so the first null ends a module's pages.
        for (const char* p : pages[m]) {
            if (!p) break;
            HTREEITEM item = tree.InsertItemWithBitmap(top, Gbk(p), "IDB_TREE_ICON2", RGB(255, 255, 255));
            if (!select) select = item;
        }
        // The third module stays collapsed, so the picture shows both states of the button.
        if (m < 2) tree.Expand(top, TVE_EXPAND);
    }
    // Gives the first page a child, which turns it into a branch and lets the picture show a
    // branch beside leaves.
    HTREEITEM sub = tree.InsertItemWithBitmap(tree.GetChildItem(tree.GetRootItem()), Gbk("分组"), "IDB_TREE_ICON2",
                                              RGB(255, 255, 255));
    (void)sub;
    tree.SelectItem(tree.GetNextSiblingItem(select));
    tree.SetFocus();
    Rect r;
    // The second page is selected and the third hovered, so the two looks can be compared in one
    // picture.
    tree.GetItemRect(tree.GetNextSiblingItem(tree.GetNextSiblingItem(select)), &r, TRUE);
    QTest::mouseMove(tree.GetWidget(), QPoint(r.left + 5, r.top + 5));
    QApplication::processEvents();
    EXPECT_TRUE(Shot().save(testutil::ArtefactDir() + "/tree-skinned.png"));
}
