/*
 * Checks a button that draws itself from a strip of four state cells. The fixture puts a 20 by 20
 * button at (10, 10) in a holder window, sends mouse events straight to the widgets, and compares
 * grabs of the holder with cells cut from the same strip. The button sets its own state and hover
 * flag from its mouse events, while the holder clears the flag from its own mouse moves, so a full
 * hover cycle needs events to both. Where the button draws nothing, the holder's background shows,
 * which is how the tests recognise an undrawn button.
 */
#include "BitmapButton.h"

#include "Dc.h"
#include "SkinFixture.h"
#include "TestUtil.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace {

// Must stay the colour OnEraseBkgnd fills with, or Invisible() fails. Red and blue are equal, so
// the value is the same in either channel order.
constexpr QRgb kBack = 0xFF00FF;  // the holder's background, where nothing is drawn

using testutil::SendMouse;
void Move(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }
void Press(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
// Qt's list of held buttons on a release no longer includes the one let go, hence NoButton as the
// last argument.
void Release(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }

// A window that holds skinned buttons the way dialogs do: it paints its own background and
// clears its buttons' hover look when the mouse moves over it.
class BitmapHolder : public Wnd {
public:
    std::vector<BitmapButton*> buttons;
    std::vector<int> clicks;

protected:
    BOOL OnEraseBkgnd(Dc& dc) override {
        dc.FillSolidRect(GetClientRect(), RGB(0xFF, 0x00, 0xFF));
        return TRUE;
    }
    // Without this loop a button's hover flag would outlast the pointer leaving it, and its next
    // mouse move would not bring the hover look back.
    void OnMouseMove(UINT flags, Point pt) override {
        for (BitmapButton* b : buttons) {
            if (b->HoverFlag()) b->ClearHover();
        }
        Wnd::OnMouseMove(flags, pt);
    }
    // Ids are kept in order and with repeats, so comparing the whole vector also catches a click
    // reported twice.
    BOOL OnCommand(int id, int code) override {
        if (code == int(BN_CLICKED)) clicks.push_back(id);
        return TRUE;
    }
};

class BitmapButtonTest : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        ASSERT_TRUE(holder.Create(WS_POPUP, Rect{0, 0, 120, 60}, nullptr));
        // Rect takes left, top, right, bottom, so this is 20 by 20, the size of one cell of the
        // strip loaded below.
        ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, Rect{10, 10, 30, 30}, &holder, 1005));
        holder.buttons.push_back(&button);
        holder.ShowWindow(SW_SHOW);
        // A reference picture for the comparisons only. The button gets no strip here; tests that
        // want one call LoadStateBitmap, and AButtonWithoutAStripDrawsNothingInAnyState depends on
        // that.
        strip = SkinLibrary::Bitmap("IDB_BTN_DLG_SIMPLE");
        ASSERT_FALSE(strip.isNull());
    }
    // Multiplies before dividing: in a strip 80 wide, state 2 starts at 2 * 80 / 4 = 40 and is 20
    // wide.
    QImage Cell(int state) const { return strip.copy(state * strip.width() / 4, 0, strip.width() / 4, strip.height()); }
    // Grabs the holder rather than the button, so that the background is visible behind it and
    // positions are in the holder's coordinates.
    QImage Face() { return Grab(holder.GetWidget()); }
    bool ShowsCell(int state) { return Shows(Face(), 10, 10, Cell(state)); }
    bool Invisible() { return Uniform(Face(), QRect(10, 10, 20, 20), kBack); }

    BitmapHolder holder;
    // Declared after its parent window, so it is destroyed before it.
    BitmapButton button;
    QImage strip;
};

}  // namespace

TEST_F(BitmapButtonTest, LoadStateBitmapTakesAQuarterOfTheStripAsTheCellWidth) {
    BitmapButton b;
    EXPECT_EQ(b.CellWidth(), 1) << "as constructed";
    EXPECT_EQ(b.GetState(), BitmapButton::Normal);
    EXPECT_EQ(b.HoverFlag(), 0);
    EXPECT_FALSE(b.LoadStateBitmap("IDB_NO_SUCH_STRIP"));
    EXPECT_EQ(b.CellWidth(), 1) << "a failed load leaves the cell width";
    struct Case {
        const char* name;
        int cell;
    } cases[] = {{"IDB_SYS_CLOSE", 18}, {"IDB_BTN_KHDA", 52}, {"IDB_BTN_DLG_SIMPLE", 20}, {"IDB_TOOL_MODIFY_BAT", 75}};
    for (const Case& c : cases) {
        EXPECT_TRUE(b.LoadStateBitmap(c.name)) << c.name;
        EXPECT_EQ(b.CellWidth(), c.cell) << c.name;
    }
    // The width stays at 75 from the last good load; a failure does not put it back to 1.
    EXPECT_FALSE(b.LoadStateBitmap("IDB_NO_SUCH_STRIP"));
    EXPECT_EQ(b.CellWidth(), 75);
}

TEST_F(BitmapButtonTest, EachStateShowsItsCellOfTheStrip) {
    ASSERT_TRUE(button.LoadStateBitmap("IDB_BTN_DLG_SIMPLE"));
    QWidget* w = button.GetWidget();
    EXPECT_TRUE(ShowsCell(0)) << "normal";

    Move(w, {5, 5});
    EXPECT_EQ(button.HoverFlag(), 1);
    EXPECT_EQ(button.GetState(), BitmapButton::Hover);
    EXPECT_TRUE(ShowsCell(1)) << "hover";

    Press(w, {5, 5});
    EXPECT_EQ(button.GetState(), BitmapButton::Pressed);
    EXPECT_TRUE(ShowsCell(2)) << "pressed";

    Release(w, {5, 5});
    EXPECT_EQ(button.GetState(), BitmapButton::Normal);
    EXPECT_EQ(button.HoverFlag(), 1) << "the hover flag stays after a click";
    EXPECT_TRUE(ShowsCell(0));
    EXPECT_EQ(holder.clicks, std::vector<int>{1005});

    Move(w, {6, 6});
    EXPECT_EQ(button.GetState(), BitmapButton::Normal) << "no hover look again until the parent cleared the flag";
    // (80, 40) lies outside the button, which covers 10 to 29 both ways, and goes to the holder,
    // whose handler calls ClearHover.
    Move(holder.GetWidget(), {80, 40});
    EXPECT_EQ(button.HoverFlag(), 0) << "the parent's mouse move cleared it";
    Move(w, {6, 6});
    EXPECT_EQ(button.GetState(), BitmapButton::Hover);
    EXPECT_TRUE(ShowsCell(1));
    button.ClearHover();
    EXPECT_EQ(button.GetState(), BitmapButton::Normal);
    EXPECT_EQ(button.HoverFlag(), 0);
    EXPECT_TRUE(ShowsCell(0));
}

TEST_F(BitmapButtonTest, ADisabledButtonIsInvisibleTakesNoClicksAndStaysInvisibleWhenEnabled) {
    ASSERT_TRUE(button.LoadStateBitmap("IDB_BTN_DLG_SIMPLE"));
    QWidget* w = button.GetWidget();
    button.EnableWindow(FALSE);
    EXPECT_TRUE(Invisible()) << "whatever the fourth cell holds, nothing is drawn";
    EXPECT_EQ(button.GetState(), BitmapButton::Disabled);

    Press(w, {5, 5});
    Release(w, {5, 5});
    button.Click();
    EXPECT_TRUE(holder.clicks.empty()) << "a disabled button takes no clicks";

    button.EnableWindow(TRUE);
    EXPECT_TRUE(Invisible()) << "enabled again, it stays undrawn until a mouse event changes its state";
    EXPECT_EQ(button.GetState(), BitmapButton::Disabled);
    Move(w, {5, 5});
    EXPECT_TRUE(ShowsCell(1)) << "the mouse entering brings it back";

    // Enabled again with the hover flag still set: a press brings it back too.
    button.EnableWindow(FALSE);
    // The grab makes the holder paint while the button is disabled; without it, disabling and
    // enabling would follow each other with no paint between.
    Face();
    button.EnableWindow(TRUE);
    EXPECT_TRUE(Invisible());
    Press(w, {5, 5});
    EXPECT_TRUE(ShowsCell(2));
    Release(w, {5, 5});
    // One entry in all: the presses and the Click() made while it was disabled were not kept for
    // later.
    EXPECT_EQ(holder.clicks, std::vector<int>{1005});
}

TEST_F(BitmapButtonTest, AButtonWithoutAStripDrawsNothingInAnyState) {
    QWidget* w = button.GetWidget();
    EXPECT_TRUE(Invisible());
    Move(w, {5, 5});
    EXPECT_TRUE(Invisible());
    Press(w, {5, 5});
    EXPECT_TRUE(Invisible());
    Release(w, {5, 5});
    EXPECT_TRUE(Invisible());
    EXPECT_EQ(holder.clicks, std::vector<int>{1005}) << "it still works as a button";
    button.EnableWindow(FALSE);
    EXPECT_TRUE(Invisible());
}

TEST_F(BitmapButtonTest, TakesOverATemplateButton) {
    // The way dialogs use it: the template makes an owner-draw button, the strip goes on it.
    Button templateButton;
    // 18 by 18, the cell size of the strip the skinned button brings.
    ASSERT_TRUE(templateButton.Create("X", WS_VISIBLE | BS_OWNERDRAW, Rect{50, 10, 68, 28}, &holder, 1007));
    BitmapButton skinned;
    ASSERT_TRUE(skinned.LoadStateBitmap("IDB_SYS_CLOSE"));
    ASSERT_TRUE(skinned.SubclassDlgItem(1007, &holder));
    EXPECT_EQ(holder.GetDlgItem(1007), &skinned);
    const QImage close = SkinLibrary::Bitmap("IDB_SYS_CLOSE");
    EXPECT_TRUE(Shows(Face(), 50, 10, close.copy(0, 0, 18, 18)));
    skinned.Click();
    EXPECT_EQ(holder.clicks, std::vector<int>{1007});
}

// A skinned button with the focus shows it over its face as a push button does (登录, 发送): every
// other pixel of a rectangle three pixels inside the face inverted; without the focus, the cell.
TEST_F(BitmapButtonTest, TheFocusShowsAsAFocusRectangleOverTheFace) {
    ASSERT_TRUE(button.LoadStateBitmap("IDB_BTN_DLG_SIMPLE"));
    BitmapButton other;
    ASSERT_TRUE(other.Create("", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, Rect{60, 10, 80, 30}, &holder, 1006));
    // A Qt widget reports hasFocus() only in the active window, so the holder must be active
    // before the waits below can succeed.
    QApplication::setActiveWindow(holder.GetWidget());
    other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return other.GetWidget()->hasFocus(); }));
    ASSERT_TRUE(ShowsCell(0));
    button.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return button.GetWidget()->hasFocus(); }));
    const QImage face = Face();
    const QImage cell = Cell(0);
    // Covers 3 to 16 both ways, as QRect's right and bottom are inclusive: 14 pixels a side.
    const QRect ring = QRect(0, 0, 20, 20).adjusted(3, 3, -3, -3);
    int inverted = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The contains() test is needed because x == ring.left() alone is also true above and
            // below the rectangle.
            const bool onRing = (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom()) &&
                                ring.contains(x, y);
            // The mask drops alpha, so only colour is compared. Inverting is then an XOR: 0x102030
            // becomes 0xEFDFCF.
            const QRgb plain = cell.pixel(x, y) & 0xFFFFFF, shown = face.pixel(10 + x, 10 + y) & 0xFFFFFF;
            if (onRing && (x + y) % 2 == 0) {
                EXPECT_EQ(shown, plain ^ 0xFFFFFF) << x << "," << y;
                ++inverted;
            } else {
                EXPECT_EQ(shown, plain) << x << "," << y;
            }
        }
    }
    // The outline has 4 * 14 - 4 = 52 pixels and every other one counts, which gives 26. This
    // guards against a ring that selects too few pixels to prove anything.
    EXPECT_GT(inverted, 20);
    other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return !button.GetWidget()->hasFocus(); }));
    EXPECT_TRUE(ShowsCell(0));
}
