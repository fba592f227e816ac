/*
 * Checks the skinned list header and the skinned combo box mostly by what they paint: a test grabs
 * the widget into an image, changes something, grabs again and compares pixels. The header belongs
 * to a list and replaces the system header only if its three bitmaps were loaded before the list
 * was created. SkinListFixture and ComboFixture build the controls in that order inside a popup
 * host. Mouse events then drive the pressed column of the header and the state, hover flag and
 * button cell of the combo.
 */
#include "SkinComboBox.h"
#include "SkinHeaderCtrl.h"
#include "SkinListCtrl.h"

#include "DataExchange.h"
#include "Dc.h"
#include "Dialog.h"
#include "Font.h"
#include "Gbk.h"
#include "KeptPaintCheck.h"
#include "KeptPicture.h"
#include "ListView.h"
#include "NetBuffer.h"
#include "ResultReader.h"
#include "ResultSetBuilder.h"
#include "SkinLibrary.h"
#include "TestUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testutil::Gbk;

// Loads the skin resource before each test, because the controls fetch their bitmaps from it by
// name. A failed ASSERT in SetUp keeps the test body from running.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc"))); }
};

// Stands in for the list's parent and records the column of each header click. It answers every
// notification as handled with result 0. The cast to NMLISTVIEW is made only after the code has
// been compared, since other notifications carry other structures.
class NotifyHost : public Wnd {
public:
    std::vector<int> columnClicks;

protected:
    BOOL OnNotify(int, NMHDR* header, LRESULT* result) override {
        if (header->code == LVN_COLUMNCLICK) columnClicks.push_back(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        *result = 0;
        return TRUE;
    }
};

// A skinned list with three columns in a shown window.
struct SkinListFixture {
    // The host is declared first, so the list is destroyed before its parent.
    NotifyHost host;
    SkinListCtrl list;

    explicit SkinListFixture(bool skinned = true) {
        host.Create(WS_POPUP, Rect{0, 0, 520, 320}, nullptr);
        // The bitmaps must be loaded before Create, because a list that already exists keeps the
        // system header.
        if (skinned) {
            EXPECT_TRUE(list.SetHeaderBitmaps("IDB_LISTHEADER_N2", "IDB_LISTHEADER_D2", "IDB_LISTHEADER_SEP2", 0));
        }
        list.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, Rect{10, 10, 510, 310},
                    &host, 1010);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        // The columns are 20, 120 and 140 wide and so cover x from 0 to 280. The list is 500 wide,
        // which leaves an empty stretch of header to the right that several tests paint or press.
        list.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        list.InsertColumn(1, Gbk("户号"), LVCFMT_LEFT, 120);
        list.InsertColumn(2, Gbk("户名"), LVCFMT_LEFT, 140);
        host.ShowWindow(SW_SHOW);
    }
    // The viewport is the widget that is both painted and sent the mouse events, so the
    // coordinates from Item() fit it directly.
    QWidget* HeaderArea() const { return list.GetHeaderCtrl()->QtHeader()->viewport(); }
    QImage HeaderShot() const { return HeaderArea()->grab().toImage(); }
    Rect Item(int i) const {
        Rect r;
        list.GetHeaderCtrl()->GetItemRect(i, &r);
        return r;
    }
};

// True as soon as one pixel in the area is darker than grey 110. QRect's bottom() and right() are
// inclusive, hence the <= in both loops. The area must lie inside the image.
bool HasInk(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 110) return true;
        }
    }
    return false;
}

QImage Region(const QImage& image, const Rect& r) { return image.copy(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

// --- header ---------------------------------------------------------------------------------

TEST_F(SkinTest, HeaderLoadsItsThreeBitmapsInOrder) {
    SkinHeaderCtrl header;
    EXPECT_FALSE(header.IsReady());
    // One missing bitmap, be it the second or the third, makes the whole call fail and leaves the
    // header not ready, even though the others exist.
    EXPECT_FALSE(header.SetBitmaps("IDB_LISTHEADER_N", "IDB_NO_SUCH", "IDB_LISTHEADER_SEP"));
    EXPECT_FALSE(header.IsReady());
    EXPECT_FALSE(header.SetBitmaps("IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_NO_SUCH"));
    EXPECT_FALSE(header.IsReady());
    EXPECT_TRUE(header.SetBitmaps("IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_LISTHEADER_SEP"));
    EXPECT_TRUE(header.IsReady());
}

TEST_F(SkinTest, SkinnedListTakesOverItsHeader) {
    SkinListFixture f;
    // The list hands out its embedded header object itself, so pointer equality shows that the
    // skinned one is in use.
    EXPECT_EQ(f.list.GetHeaderCtrl(), &f.list.Header());
    EXPECT_EQ(f.list.Header().GetItemCount(), 3);
    EXPECT_EQ(f.list.Header().GetTextColor(), COLORREF(0));

    // The same through a template and DDX_Control, with the bitmaps loaded first.
    static constexpr DlgItemTemplate items[] = {
        {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 5, 5, 200, 100},
    };
    // The item array is static because PackedItems takes it as a template argument, which needs an
    // object with static storage.
    static const DialogTemplate tpl{301, WS_POPUP, "宋体", 9, 0, 0, 220, 120, "", PackedItems<items>};
    class Page : public Dialog {
    public:
        Page() : Dialog(tpl) {}
        SkinListCtrl list;
        BOOL ready = FALSE;

    protected:
        BOOL OnInitDialog() override {
            // Loaded before the base class call, since the list has to have its bitmaps by the
            // time it is attached to control 1010.
            ready = list.SetHeaderBitmaps("IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_LISTHEADER_SEP", 0);
            return Dialog::OnInitDialog();
        }
        void DoDataExchange(DataExchange& dx) override { DDX_Control(dx, 1010, list); }
    };
    Page page;
    ASSERT_TRUE(page.Create());
    EXPECT_TRUE(page.ready);
    EXPECT_EQ(page.list.GetHeaderCtrl(), &page.list.Header());
    page.list.InsertColumn(0, "a", LVCFMT_LEFT, 50);
    EXPECT_EQ(page.list.Header().FindColumnByCaption("a"), 0);
}

TEST_F(SkinTest, ListWithoutBitmapsKeepsTheSystemHeader) {
    NotifyHost host;
    host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr);
    SkinListCtrl failed;
    // The failed load leaves the list usable: it is created with a system header, and its embedded
    // one is never created.
    EXPECT_FALSE(failed.SetHeaderBitmaps("IDB_LISTHEADER_N", "IDB_NONE", "IDB_LISTHEADER_SEP", 0));
    failed.Create(WS_VISIBLE | LVS_REPORT, Rect{0, 0, 300, 100}, &host, 1);
    ASSERT_NE(failed.GetHeaderCtrl(), nullptr);
    EXPECT_NE(failed.GetHeaderCtrl(), &failed.Header());
    EXPECT_FALSE(failed.Header().IsCreated());
    failed.InsertColumn(0, "a", LVCFMT_LEFT, 60);
    failed.InsertItem(0, "row");
    EXPECT_EQ(failed.GetItemText(0, 0), "row");
    // The column "a" exists in the system header only. The embedded header is still a valid object
    // to ask and simply finds nothing.
    EXPECT_EQ(failed.Header().FindColumnByCaption("a"), -1) << "the embedded header has no columns";

    // Loaded only after the list exists: too late, the system header stays.
    SkinListCtrl late;
    late.Create(WS_VISIBLE | LVS_REPORT, Rect{0, 100, 300, 200}, &host, 2);
    EXPECT_TRUE(late.SetHeaderBitmaps("IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_LISTHEADER_SEP", 0));
    EXPECT_NE(late.GetHeaderCtrl(), &late.Header());
    host.ShowWindow(SW_SHOW);
    EXPECT_FALSE(late.GetWidget()->grab().isNull());
}

TEST_F(SkinTest, HeaderPaintsFromItsBitmaps) {
    SkinListFixture f;
    const QImage shot = f.HeaderShot();
    // Column 1 covers x from 20 to 140 and column 2 from 140 to 280, right edge exclusive. That is
    // why the last pixel of a column is read at right - 1.
    const Rect c1 = f.Item(1);
    const Rect c2 = f.Item(2);
    const int y = 2;
    // Row 2, five pixels into the column, serves as a sample of the plain background between the
    // separators.
    const QRgb middle = shot.pixel(c1.left + 5, y);
    EXPECT_EQ(shot.pixel(c1.left, y), shot.pixel(c1.right - 1, y)) << "separators at both edges";
    EXPECT_NE(shot.pixel(c1.left, y), middle);
    EXPECT_EQ(shot.pixel(c2.right + 30, y), middle) << "the empty area is the normal bitmap too";
    EXPECT_TRUE(HasInk(shot, QRect(c1.left + 2, 0, c1.Width() - 4, c1.Height()))) << "the title shows";
    // The area begins two pixels beyond the last column, so its edge is not included.
    EXPECT_FALSE(HasInk(shot, QRect(c2.right + 2, 0, 40, c1.Height())));
    // The titles are black, centred.
    const QImage title = Region(shot, c1);
    int minX = title.width(), maxX = 0;
    for (int x = 0; x < title.width(); ++x) {
        for (int yy = 0; yy < title.height(); ++yy) {
            if (qGray(title.pixel(x, yy)) < 110) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    // The middle of the dark pixels may be 3 off the middle of the column. With no dark pixel the
    // start values would give (120 + 0) / 2 = 60, exactly the middle, so it is the HasInk check
    // above that rules out a missing title.
    EXPECT_LE(std::abs((minX + maxX) / 2 - title.width() / 2), 3);
}

// The header keeps its drawing while nothing it shows changes; a new width or text colour is
// drawn at the next paint, exactly as a header made with them from the start.
TEST_F(SkinTest, HeaderShowsAWidthOrColourChangedAfterItsFirstPaint) {
    SkinListFixture f;
    const QImage before = f.HeaderShot();
    EXPECT_TRUE(f.HeaderShot() == before) << "painted again, the same";
    f.list.Header().SetTextColor(RGB(255, 0, 0));
    // SetTextColor is followed by an explicit Invalidate in this test, whereas the new column
    // width below is shown without one.
    f.list.Header().Invalidate();
    const QImage red = f.HeaderShot();
    f.list.SetColumnWidth(1, 60);
    const QImage after = f.HeaderShot();

    // The reference header gets the red colour before its first paint, so nothing drawn in black
    // can have been kept there. Equal pictures then mean that the older header dropped its
    // outdated drawing.
    SkinListFixture fresh;
    fresh.list.Header().SetTextColor(RGB(255, 0, 0));
    const QImage freshRed = fresh.HeaderShot();
    fresh.list.SetColumnWidth(1, 60);
    EXPECT_FALSE(red == before);
    EXPECT_TRUE(red == freshRed);
    EXPECT_FALSE(after == red);
    EXPECT_TRUE(after == fresh.HeaderShot());
}

TEST_F(SkinTest, LongTitlesAreCutWhereTheyFitOnACharacterBoundary) {
    QImage canvas(200, 40, QImage::Format_RGB32);
    Dc dc(&canvas);
    const QByteArray title = Gbk("用户水费账单");
    // The widths are measured with the same Dc that FitTitle uses, so the limits hold for whatever
    // font is present. With w as the width of one character, 1.5 w holds one and 2 w holds exactly
    // two.
    const int one = dc.GetTextExtent(Gbk("用")).cx;
    EXPECT_EQ(SkinHeaderCtrl::FitTitle(dc, title, one * 3 / 2), Gbk("用")) << "half a character is no character";
    EXPECT_EQ(SkinHeaderCtrl::FitTitle(dc, title, one * 2), Gbk("用户"));
    EXPECT_EQ(SkinHeaderCtrl::FitTitle(dc, title, 1000), title);
    EXPECT_EQ(SkinHeaderCtrl::FitTitle(dc, title, 0), QByteArray());
    const QByteArray mixed = Gbk("ab用");
    const int ab = dc.GetTextExtent("ab").cx;
    // One pixel more than "ab" needs is too little for the double-byte character, which is dropped
    // whole and not split between its two bytes.
    EXPECT_EQ(SkinHeaderCtrl::FitTitle(dc, mixed, ab + 1), "ab");

    // In the header: a cut title stays inside its column, without an ellipsis.
    SkinListFixture f;
    // Column 1 now ends at x = 50, where column 2 begins, and the title set next is much too long
    // for 30 pixels.
    f.list.SetColumnWidth(1, 30);
    f.list.Model()->SetColumnTitle(1, Gbk("很长很长的列标题很长"));
    const QImage shot = f.HeaderShot();
    const Rect c1 = f.Item(1);
    const Rect c2 = f.Item(2);
    EXPECT_TRUE(HasInk(shot, QRect(c1.left, 0, c1.Width(), c1.Height())));
    // With its own title emptied, column 2 could show ink only if it came from the title of column
    // 1. The separators at its edges are left out by the one-pixel margin.
    f.list.Model()->SetColumnTitle(2, QByteArray());
    const QImage after = f.HeaderShot();
    EXPECT_FALSE(HasInk(after, QRect(c2.left + 1, 0, c2.Width() - 2, c2.Height()))) << "nothing spills over";
}

TEST_F(SkinTest, PressedColumnIsTheOnlyOneDrawn) {
    SkinListFixture f;
    SkinHeaderCtrl& header = f.list.Header();
    const Rect c1 = f.Item(1);
    const Rect c2 = f.Item(2);
    const QImage rest = f.HeaderShot();
    // The press is made in column 2 and held, so that the header can be painted and examined in
    // that state.
    QTest::mousePress(f.HeaderArea(), Qt::LeftButton, {}, QPoint(c2.left + 10, c2.Height() / 2));
    EXPECT_TRUE(header.IsMouseDown());
    EXPECT_EQ(header.GetPressedIndex(), 2);
    // GetPressedRect answers in screen coordinates, so the column's client rectangle is converted
    // before the comparison.
    Rect screen = c2;
    header.ClientToScreen(&screen);
    EXPECT_EQ(header.GetPressedRect(), screen);

    // Changes something in a column that is not pressed. While the button is held its old pixels
    // have to stay, and only after the release does the new title appear: the change is postponed
    // and not lost.
    f.list.Model()->SetColumnTitle(1, "changed");
    const QImage pressed = f.HeaderShot();
    EXPECT_EQ(Region(pressed, c1), Region(rest, c1)) << "other columns stay as they were";
    EXPECT_NE(pressed.pixel(c2.left + 5, 2), rest.pixel(c2.left + 5, 2)) << "the pressed bitmap";

    QTest::mouseRelease(f.HeaderArea(), Qt::LeftButton, {}, QPoint(c2.left + 10, c2.Height() / 2));
    EXPECT_FALSE(header.IsMouseDown());
    EXPECT_EQ(header.GetPressedIndex(), -1);
    const QImage after = f.HeaderShot();
    EXPECT_NE(Region(after, c1), Region(rest, c1)) << "the changed title shows again";
    EXPECT_EQ(after.pixel(c2.left + 5, 2), rest.pixel(c2.left + 5, 2));
    // Pressing and releasing in the same column still reaches the parent as one click, with the
    // column's index.
    EXPECT_EQ(f.host.columnClicks, std::vector<int>{2}) << "the click still sorts";
}

TEST_F(SkinTest, PressRightOfTheColumnsDrawsNoColumnUntilRelease) {
    SkinListFixture f;
    SkinHeaderCtrl& header = f.list.Header();
    const Rect c1 = f.Item(1);
    const Rect c2 = f.Item(2);
    const QImage rest = f.HeaderShot();
    // x = 320 lies in the empty part of the header, 40 pixels beyond the last column.
    const QPoint empty(c2.right + 40, c2.Height() / 2);
    QTest::mousePress(f.HeaderArea(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(header.IsMouseDown());
    // Mouse down and pressed index are separate states: here the button counts as held with no
    // column pressed, and that alone stops the columns from being redrawn.
    EXPECT_EQ(header.GetPressedIndex(), -1);
    f.list.Model()->SetColumnTitle(1, "changed");
    f.list.Model()->SetColumnTitle(2, "too");
    const QImage held = f.HeaderShot();
    EXPECT_EQ(Region(held, c1), Region(rest, c1));
    EXPECT_EQ(Region(held, c2), Region(rest, c2));
    QTest::mouseRelease(f.HeaderArea(), Qt::LeftButton, {}, empty);
    EXPECT_FALSE(header.IsMouseDown());
    EXPECT_NE(Region(f.HeaderShot(), c1), Region(rest, c1));
    EXPECT_TRUE(f.host.columnClicks.empty());
}

TEST_F(SkinTest, DraggingOutOfThePressedColumnRestoresTheHeader) {
    SkinListFixture f;
    SkinHeaderCtrl& header = f.list.Header();
    const Rect c1 = f.Item(1);
    Rect screen = c1;
    header.ClientToScreen(&screen);
    // The press event carries its own position, but the press ends below when the real cursor
    // leaves the column, without a mouse move sent by the test. The cursor therefore has to start
    // inside.
    QCursor::setPos(screen.left + 5, screen.top + 5);
    QTest::mousePress(f.HeaderArea(), Qt::LeftButton, {}, QPoint(c1.left + 5, 5));
    ASSERT_EQ(header.GetPressedIndex(), 1);
    // Still inside: the timer keeps the pressed look.
    QTest::qWait(0);
    EXPECT_TRUE(header.IsMouseDown());
    // In the header's coordinates this is x = 200, within column 2: leaving the pressed column is
    // enough, the header itself need not be left.
    QCursor::setPos(screen.right + 60, screen.top + 5);
    // Some platforms do not let a program place the cursor. The position is read back, and without
    // it the test is skipped, since the wait below could not succeed.
    if (QCursor::pos() != QPoint(screen.right + 60, screen.top + 5)) GTEST_SKIP() << "no cursor to move here";
    EXPECT_TRUE(testutil::WaitUntil([&] { return !header.IsMouseDown(); }, 3000));
    EXPECT_EQ(header.GetPressedIndex(), -1);
    QTest::mouseRelease(f.HeaderArea(), Qt::LeftButton, {}, QPoint(c1.right + 60, 5));
    EXPECT_TRUE(f.host.columnClicks.empty()) << "released outside: no click";
}

TEST_F(SkinTest, FindColumnByCaption) {
    SkinListFixture f;
    SkinHeaderCtrl& header = f.list.Header();
    EXPECT_EQ(header.FindColumnByCaption(""), -1);
    EXPECT_EQ(header.FindColumnByCaption(Gbk("户名")), 2);
    EXPECT_EQ(header.FindColumnByCaption(Gbk("户")), -1) << "whole titles only";
    f.list.InsertColumn(3, Gbk("户号"), LVCFMT_LEFT, 50);
    EXPECT_EQ(header.FindColumnByCaption(Gbk("户号")), 1) << "the lower index of two";
    // 140 double-byte characters make 280 bytes. A buffer of 255 bytes holds 254 of them and the
    // terminator, so the full title never matches while its first 254 bytes, 127 whole characters,
    // do.
    QByteArray longTitle;
    for (int i = 0; i < 140; ++i) longTitle += Gbk("长");
    f.list.InsertColumn(4, longTitle, LVCFMT_LEFT, 50);
    EXPECT_EQ(header.FindColumnByCaption(longTitle), -1) << "titles are fetched with 255 bytes";
    EXPECT_EQ(header.FindColumnByCaption(longTitle.left(254)), 4);
    while (f.list.GetColumnCount() > 0) f.list.DeleteColumn(0);
    // With the columns deleted the search ends with -1 and finds no title from before.
    EXPECT_EQ(header.FindColumnByCaption(Gbk("户号")), -1);
}

TEST_F(SkinTest, FilledSkinnedListScreenshot) {
    SkinListFixture f;
    // A COLORREF holds blue in its high byte, so this is red 0xE1 with full green and blue, a pale
    // cyan.
    f.list.SetTextBkColor(0xFFFFE1);
    QStringList titles{"id", "户号", "户名", "地址", "水量", "金额"};
    ResultSetBuilder b(titles);
    const char* names[] = {"张三", "李四", "王五", "赵六", "钱七"};
    for (int r = 0; r < 100000; ++r) {
        // The values follow from the row number: r = 2 gives id 3, 0101000002, the third name, 2
        // and 5.70.
        b.AddRow({QString::number(r + 1), QString("0101%1").arg(r, 6, 10, QChar('0')), QString::fromUtf8(names[r % 5]),
                  QString::fromUtf8("东风路%1号").arg(r % 300), QString::number(r % 37), QString::number((r % 37) * 2.85, 'f', 2)});
    }
    const QByteArray table = b.ToWire();
    NetBuffer scratch;
    int current = -1;
    f.list.SetColumnWidth(0, 20);
    // Filling replaces the fixture's three columns with those of the result. That is why the
    // address column is found at index 3, its place in the result, and not behind the old ones.
    ASSERT_TRUE(ResultReader::FillListFromResult(table.constData(), int(table.size()), &f.list, &scratch, &current));
    ASSERT_EQ(f.list.GetItemCount(), 100000);
    f.list.SetColumnWidth(3, 150);
    f.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    f.list.SetItemText(2, 0, ">");
    const QImage shot = f.host.GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(testutil::ArtefactDir() + "/skin_list.png"));
    EXPECT_EQ(f.list.Header().FindColumnByCaption(Gbk("地址")), 3);
}

// --- combo box ------------------------------------------------------------------------------

namespace {

// The strip can be left out to get a combo without a button picture. It is set before the window
// is shown, so the first paint already has it. The host is declared first and thus outlives the
// combo.
struct ComboFixture {
    Wnd host;
    SkinComboBox combo;
    explicit ComboFixture(bool strip = true) {
        host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr);
        combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_VSCROLL, Rect{10, 10, 170, 150}, &host, 1012);
        if (strip) EXPECT_TRUE(combo.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN")));
        combo.AddString(Gbk("营业厅"));
        combo.AddString(Gbk("银行"));
        combo.SetCurSel(0);
        host.ShowWindow(SW_SHOW);
    }
    QImage Shot() const { return combo.GetWidget()->grab().toImage(); }
    void Move(QPoint p) { QTest::mouseMove(combo.GetWidget(), p); }
};

}  // namespace

TEST_F(SkinTest, ComboWithoutStripDrawsOnlyItsOutline) {
    ComboFixture f(false);
    // An empty image is refused, and the combo then has no button rectangle to give.
    EXPECT_FALSE(f.combo.SetButtonBitmap(QImage()));
    Rect button;
    EXPECT_FALSE(f.combo.GetButtonRect(&button));
    const QImage shot = f.Shot();
    const int w = shot.width(), h = shot.height();
    for (QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1), QPoint(w / 2, 0),
                     QPoint(w - 1, h / 2)}) {
        // The mask removes the alpha byte, so that only the colour is compared: the four corners
        // and the middle of two sides.
        EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, 0xAAAAAAu) << p.x() << "," << p.y();
    }
    // Eight pixels from the right edge is where a button would be. Without a strip, hover and
    // press there must change neither state nor hover flag.
    const QPoint right(w - 8, h / 2);
    f.Move(right);
    QTest::mousePress(f.combo.GetWidget(), Qt::LeftButton, {}, right);
    QTest::mouseRelease(f.combo.GetWidget(), Qt::LeftButton, {}, right);
    EXPECT_EQ(f.combo.GetState(), 0);
    EXPECT_EQ(f.combo.GetHover(), 0);
    // The press may have opened the list, so it is closed before the fixture goes.
    f.combo.ShowDropDown(FALSE);
}

TEST_F(SkinTest, ComboButtonFollowsHoverPressAndRelease) {
    ComboFixture f;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    // The strip holds four cells of equal width side by side. The tests here find the state number
    // to be the cell's index: 0 at rest, 1 under the mouse, 2 pressed, 3 disabled.
    const int cell = strip.width() / 4;
    Rect button;
    ASSERT_TRUE(f.combo.GetButtonRect(&button));
    const Rect client = f.combo.GetClientRect();
    // The button is one cell wide and stays two pixels inside the client area at the top, right
    // and bottom.
    EXPECT_EQ(button, (Rect{client.right - 2 - cell, 2, client.right - 2, client.bottom - 2}));
    // Paints the combo anew and compares its button pixel by pixel with one cell of the strip.
    // Only the rows that both have are compared, since button and strip may differ in height.
    auto cellShown = [&](int state) {
        const QImage shot = f.Shot();
        for (int y = 0; y < std::min(strip.height(), button.Height()); ++y) {
            for (int x = 0; x < cell; ++x) {
                if ((shot.pixel(button.left + x, button.top + y) & 0xFFFFFF) != (strip.pixel(state * cell + x, y) & 0xFFFFFF)) {
                    return false;
                }
            }
        }
        return true;
    };
    EXPECT_TRUE(cellShown(0));
    const QPoint inside((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    f.Move(QPoint(5, 5));
    EXPECT_EQ(f.combo.GetHover(), 0) << "outside the button";
    f.Move(inside);
    EXPECT_EQ(f.combo.GetHover(), 1);
    EXPECT_EQ(f.combo.GetState(), 1);
    EXPECT_TRUE(cellShown(1));
    QTest::mousePress(f.combo.GetWidget(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(f.combo.GetState(), 2);
    EXPECT_TRUE(cellShown(2));
    // The list dropped on the press; the release reaches the dropped list, over the button.
    ASSERT_TRUE(f.combo.GetDroppedState());
    QWidget* popup = f.combo.QtCombo()->view()->window();
    // The popup is a window of its own with its own coordinates, so the point over the button is
    // taken there by way of the screen position.
    const QPoint global = f.combo.GetWidget()->mapToGlobal(inside);
    QMouseEvent release(QEvent::MouseButtonRelease, popup->mapFromGlobal(global), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &release);
    EXPECT_EQ(f.combo.GetState(), 0);
    EXPECT_EQ(f.combo.GetHover(), 1) << "after a click the hover flag stays";
    f.combo.ShowDropDown(FALSE);
    f.Move(inside);
    // The flag that was left standing makes the combo take the mouse as already inside, so this
    // move does not count as an entry. ClearHover resets the flag, and the next move gives state 1
    // again.
    EXPECT_EQ(f.combo.GetState(), 0) << "no hover look until the parent clears the flag";

    f.combo.ClearHover();
    EXPECT_EQ(f.combo.GetHover(), 0);
    f.Move(inside);
    EXPECT_EQ(f.combo.GetState(), 1);
    f.combo.ClearHover();
    EXPECT_EQ(f.combo.GetState(), 0);
    EXPECT_TRUE(cellShown(0));
    // A release straight on the box (no list dropped) does the same.
    QTest::mouseRelease(f.combo.GetWidget(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(f.combo.GetState(), 0);
}

TEST_F(SkinTest, DisabledComboShowsTheDisabledCellUntilTheMouseChangesIt) {
    ComboFixture f;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    const int cell = strip.width() / 4;
    Rect button;
    f.combo.GetButtonRect(&button);
    f.combo.EnableWindow(FALSE);
    // The picture is taken before the state is read, so the combo has been painted disabled at
    // least once by then.
    const QImage shot = f.Shot();
    EXPECT_EQ(f.combo.GetState(), 3);
    EXPECT_EQ(shot.pixel(button.left + cell / 2, button.top + 3) & 0xFFFFFF,
              strip.pixel(3 * cell + cell / 2, 3) & 0xFFFFFF);
    f.combo.EnableWindow(TRUE);
    // Painting the enabled combo once more shows that painting alone does not take it back out of
    // state 3. Neither does a move outside the button, only one inside.
    f.Shot();
    EXPECT_EQ(f.combo.GetState(), 3) << "stays until a mouse event in the button";
    f.Move(QPoint(4, 4));
    EXPECT_EQ(f.combo.GetState(), 3);
    f.Move(QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    EXPECT_EQ(f.combo.GetState(), 1);
}

TEST_F(SkinTest, ComboShowsTheChosenItem) {
    ComboFixture f;
    const QImage shot = f.Shot();
    Rect button;
    f.combo.GetButtonRect(&button);
    // The area keeps three pixels away from the outline and ends four pixels before the button, so
    // dark pixels in it can come only from the item's text.
    EXPECT_TRUE(HasInk(shot, QRect(3, 3, button.left - 6, shot.height() - 6)));
    // Selecting nothing has to empty that same area, which confirms that the ink seen before was
    // the item.
    f.combo.SetCurSel(-1);
    EXPECT_FALSE(HasInk(f.Shot(), QRect(3, 3, button.left - 6, shot.height() - 6)));
    f.combo.SetCurSel(1);
    ASSERT_TRUE(f.Shot().save(testutil::ArtefactDir() + "/skin_combo.png"));
}

// The combo shows the picture it keeps only where painting it anew shows the same pixels: after
// each change of item, button state, enabled state, focus, strip, font, size or what lies
// beneath, the first paint and the ones after it equal a paint with nothing kept.
TEST_F(SkinTest, KeptComboPictureShowsWhatPaintingTheComboAnewShows) {
    // The ground is a parent with a colour that the test can change, needed for the last step,
    // where only what lies beneath the combo differs.
    testutil::ColourGround ground;
    ASSERT_TRUE(ground.Create(WS_POPUP, Rect{0, 0, 220, 80}, nullptr));
    SkinComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, Rect{10, 10, 170, 150}, &ground, 1012));
    ASSERT_TRUE(combo.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN")));
    combo.AddString(Gbk("营业厅"));
    combo.AddString(Gbk("银行代扣"));
    combo.SetCurSel(0);
    QWidget* top = ground.GetWidget();
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

    // Built only after the window is exposed. From here on each change is followed at once by
    // Changed with a label, so that a mismatch can be traced to one single change.
    testutil::KeptPaintCheck check(top, 1);

    combo.SetCurSel(1);
    check.Changed("another item");
    Rect button;
    ASSERT_TRUE(combo.GetButtonRect(&button));
    QTest::mouseMove(combo.GetWidget(), QPoint(2, 2));  // from wherever an earlier test left the mouse
    QTest::mouseMove(combo.GetWidget(), QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    // An ASSERT, because the check after it would mean nothing if the button had not really taken
    // on the hover look.
    ASSERT_EQ(combo.GetState(), 1);
    check.Changed("the mouse over the button");
    combo.ClearHover();
    check.Changed("the mouse gone");
    // Away from the focus first: a combo disabled with the focus takes it back when enabled.
    combo.GetParent()->SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return !combo.QtCombo()->hasFocus(); }));
    // The disabled state leaves cell 3 behind even after the combo is enabled again, so the two
    // checks that follow cover the same cell with different enabled states.
    combo.EnableWindow(FALSE);
    check.Changed("disabled");
    combo.EnableWindow(TRUE);
    check.Changed("enabled again, the disabled cell still shown");
    combo.SetFocus();
    // The focus may arrive later than the call, and the check must compare the focused look, so it
    // is waited for here and when it leaves again.
    ASSERT_TRUE(testutil::WaitUntil([&] { return combo.QtCombo()->hasFocus(); }));
    check.Changed("focused");
    combo.GetParent()->SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return !combo.QtCombo()->hasFocus(); }));
    check.Changed("the focus gone");
    Font big;
    big.CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, Gbk("宋体"));
    combo.SetFont(&big);
    check.Changed("another font");
    // A header bitmap serves as a strip that differs from the first. Its width sets the size of a
    // cell, so the button's rectangle can change along with the picture.
    ASSERT_TRUE(combo.SetButtonBitmap(SkinLibrary::Bitmap("IDB_LISTHEADER_N2")));
    check.Changed("another strip");
    combo.MoveWindow(10, 10, 120, 140);
    check.Changed("narrower");
    // Nothing about the combo itself changes here. A picture kept without regard to its background
    // would still show the old colour wherever the ground shows through.
    ground.color = RGB(230, 240, 255);
    check.Changed("another colour beneath");
}
