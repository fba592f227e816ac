// The launcher bar in the real main window, logged in to the stand-in server: set-up, layout,
// painting with the connection light, module buttons, the window buttons, dragging, hover,
// keys and tooltips.
#include "Dlg_Launcher.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "DevServer.h"
#include "GbkText.h"
#include "LoggedInClient.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "SkinDialog.h"
#include "SkinFixture.h"
#include "TestUtil.h"
#include "WireProtocol.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

using testutil::WaitUntil;

namespace {

// A module window that knows its number.
template <int N>
class NumberedModule : public Dialog {
public:
    // The template id carries the module number: module 8 gets id 908, and VisibleModule subtracts
    // 900 to get it back.
    static inline const DialogTemplate kTemplate{900 + N, WS_CHILD, "宋体", 9, 0, 0, 100, 100, "", {}};
    explicit NumberedModule(Wnd* parent) : Dialog(kTemplate, parent) {}
};

// The sequence runs from 0 to 8 while module numbers start at 1, so the fold registers modules 1
// to 9, each under its own number.
template <int... N>
void RegisterModules(std::integer_sequence<int, N...>) {
    (ModuleRegistry::Register<NumberedModule<N + 1>>(N + 1), ...);
}

using testutil::SendMouse;

// Each test gets a fresh logged-in client with nine placeholder modules, so the tests can tell
// which module a button opened without the real pages. The launcher is reached through the
// client's main window and lives no longer than the client does.
class LauncherTest : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        QCursor::setPos(2000, 2000);  // away from every window: only the events the test sends count
        // The modules must be registered before the client starts, since the main window opens
        // module 8 during start-up.
        RegisterModules(std::make_integer_sequence<int, 9>());
        client = std::make_unique<LoggedInClient>();
        QString error;
        ASSERT_TRUE(client->Start(&error)) << error.toStdString();
        ASSERT_TRUE(client->WaitIdle());
    }
    void TearDown() override {
        // The client goes first, while the module registry and the skin set-up that its windows
        // were built on still exist.
        client.reset();
        ModuleRegistry::Clear();
        SkinFixture::TearDown();
    }
    CKORVELDlg& Main() { return client->MainWnd(); }
    Dlg_Launcher& Bar() { return Main().GetLauncher(); }
    // The number of the visible module window, 0 for none.
    int VisibleModule() {
        for (int i = 0; i < CKORVELDlg::kSlotCount; ++i) {
            Wnd* w = Main().GetModuleSlot(i);
            // Slots are taken to be filled from the front, so the first empty one ends the search.
            if (!w) break;
            // The cast relies on the slots holding the NumberedModule dialogs registered in SetUp.
            // Another kind of window in a slot would make it invalid.
            if (w->IsWindowVisible()) return static_cast<Dialog*>(w)->GetTemplateId() - 900;
        }
        return 0;
    }
    // Held by pointer so that SetUp can create it after the registration and TearDown can destroy
    // it before the registry is cleared.
    std::unique_ptr<LoggedInClient> client;
};

}  // namespace

TEST_F(LauncherTest, SetUpSkinsEveryButtonAndAddsTheTips) {
    Dlg_Launcher& bar = Bar();
    ASSERT_TRUE(bar.IsWindowVisible());
    for (int id : Dlg_Launcher::kButtonIds) {
        BitmapButton* b = bar.GetButton(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(bar.GetDlgItem(id), b) << id << " took over the template button";
        // A strip holds four cells side by side, so a button is as wide as a quarter of its
        // bitmap.
        const QImage strip = SkinLibrary::Bitmap(Dlg_Launcher::StripOf(id));
        EXPECT_EQ(b->CellWidth(), strip.width() / 4) << id;
        EXPECT_TRUE(b->GetStyle() & WS_VISIBLE) << id << " shown";
        // Buttons 1006 and 1014 carry the visible style like the others but are disabled. The
        // comparison with FALSE turns the BOOL into a bool, so another non-zero value would also
        // count as enabled.
        EXPECT_EQ(b->IsWindowEnabled() != FALSE, id != 1006 && id != 1014) << id;
    }
    EXPECT_EQ(bar.GetButton(1003)->CellWidth(), 18);
    EXPECT_EQ(bar.GetButton(1075)->CellWidth(), 52);

    ToolTipCtrl& tips = bar.GetToolTip();
    EXPECT_TRUE(tips.IsActive());
    EXPECT_EQ(tips.GetToolCount(), 10);
    EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), 150);
    // These ten entries account for the whole tool count above. Button 1014 has a tip although it
    // is disabled, while 1003 to 1006 have none.
    const std::pair<int, const char*> expected[] = {
        {1075, "客户档案"}, {1008, "营业收费"}, {1007, "业扩报装"}, {1010, "日常维护"}, {1009, "票据管理"},
        {1071, "人事与档案管理"}, {1013, "短信平台"}, {1012, "修改密码"}, {1011, "退出"}, {1014, "文档中心"}};
    for (const auto& [id, text] : expected) EXPECT_EQ(tips.GetToolText(bar.GetButton(id)), QString::fromUtf8(text)) << id;
    for (int id : {1003, 1004, 1005, 1006}) EXPECT_TRUE(tips.GetToolText(bar.GetButton(id)).isEmpty()) << id;

    // Resting on the password button shows its tip.
    QWidget* pwd = bar.GetButton(1012)->GetWidget();
    // The enter event is sent by hand because the real cursor is parked away from the windows. The
    // tip appears after the 150 ms initial delay, hence the wait below.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(pwd->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(pwd, &enter);
    EXPECT_TRUE(WaitUntil([&] { return tips.ShownText() == QString::fromUtf8("修改密码"); }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pwd, &leave);
}

TEST_F(LauncherTest, WindowButtonsKeepToTheRightEdge) {
    Dlg_Launcher& bar = Bar();
    // The widths shrink and then grow, so the buttons have to follow the edge both ways. With
    // width 1024 and 18-pixel buttons, 1003 spans 967 to 985, 1004 spans 986 to 1004 and 1005
    // spans 1005 to 1023: one pixel between neighbours and one at the right edge.
    for (int width : {1024, 700, 1600}) {
        bar.MoveWindow(0, 0, width, 77);
        const int w = bar.GetButton(1003)->GetClientRect().Width();
        EXPECT_EQ(w, 18);
        EXPECT_EQ(SkinDialog::ChildRect(bar, 1003), (Rect{width - (3 * w + 3), 3, width - (2 * w + 3), 3 + 18}));
        EXPECT_EQ(SkinDialog::ChildRect(bar, 1004), (Rect{width - (2 * w + 2), 3, width - (w + 2), 3 + 18}));
        EXPECT_EQ(SkinDialog::ChildRect(bar, 1005), (Rect{width - w - 1, 3, width - 1, 3 + 18}));
    }
}

TEST_F(LauncherTest, PaintsTheBandTheConnectionLightAndTheBrand) {
    Dlg_Launcher& bar = Bar();
    const int W = 1400;
    bar.MoveWindow(0, 0, W, 77);
    const QImage left = SkinLibrary::Bitmap("IDB_T_BK_L");
    const QImage offline = SkinLibrary::Bitmap("IDB_T_BK_L2");
    const QImage middle = SkinLibrary::Bitmap("IDB_T_BK_M");
    const QImage right = SkinLibrary::Bitmap("IDB_T_BK_R");
    // The buttons cover the band from here on, so the left piece can be compared pixel by pixel
    // only up to this column. That part includes the connection light.
    const int firstButton = SkinDialog::ChildRect(bar, 1075).left;

    QImage img = Grab(bar.GetWidget());
    img.save(QDir(testutil::ArtefactDir()).filePath("Dlg_Launcher.png"));
    EXPECT_TRUE(Shows(img, 0, 0, left.copy(0, 0, firstButton, left.height()))) << "online: the green light";
    // Row 76 is the last of the 77 rows, clear of the buttons. The ten pixels just after the left
    // piece must already be the middle piece.
    EXPECT_TRUE(Uniform(img, QRect(left.width(), 76, 10, 1), middle.pixel(0, 76)));
    // The window buttons sit at rows 3 to 20 over the right piece, so the comparison starts below
    // them at row 24.
    EXPECT_TRUE(Shows(img, W - right.width(), 24, right.copy(0, 24, right.width(), right.height() - 24)));
    // The brand: dark text over a light shadow, centred. The shadow is the same text one pixel
    // right and down: where the text is wholly dark, the pixel one right and down lies wholly
    // under the shadow, so it shows the shadow or a grey of the text over it, never the band's
    // blue (how many pixels are wholly one colour depends on the face's outlines).
    QRect dark, light;
    int shadowed = 0;
    QList<QPoint> unshadowed;
    for (int y = 0; y < 30; ++y) {
        for (int x = W / 2 - 100; x < W / 2 + 100; ++x) {
            // Uniting one-pixel rectangles grows a bounding box. Both boxes start null, and a box
            // that stays null means the colour was not found.
            if (Rgb(img, x, y) == 0xDEDEDE) light |= QRect(x, y, 1, 1);
            if (Rgb(img, x, y) != 0x161616) continue;
            dark |= QRect(x, y, 1, 1);
            const QColor below = img.pixelColor(x + 1, y + 1);
            // A dark neighbour is still inside a glyph and hides the shadow, so it tells nothing
            // either way.
            if (Rgb(img, x + 1, y + 1) == 0x161616) continue;
            // Text blended over its shadow keeps red, green and blue equal and between 0x16 and
            // 0xDE. A bluish pixel fails this and is recorded as lacking a shadow.
            const bool grey = below.red() == below.green() && below.green() == below.blue() && below.red() >= 0x16 &&
                              below.red() <= 0xDE;
            if (grey) ++shadowed; else unshadowed << QPoint(x + 1, y + 1);
        }
    }
    ASSERT_FALSE(dark.isNull());
    EXPECT_FALSE(light.isNull());
    // Uneven glyph edges may shift the box a little: with W at 1400 its centre may lie from 697 to
    // 703.
    EXPECT_LE(std::abs(dark.center().x() - W / 2), 3);
    EXPECT_GE(dark.top(), 4);
    EXPECT_GT(shadowed, 0) << "the shadow one pixel right and down";
    EXPECT_TRUE(unshadowed.isEmpty()) << "no shadow at " << unshadowed.size() << " pixels, the first at "
                                      << (unshadowed.isEmpty() ? 0 : unshadowed[0].x()) << ","
                                      << (unshadowed.isEmpty() ? 0 : unshadowed[0].y());

    // The link goes down: the next repaint shows the other light.
    client->app().Net().Close();
    img = Grab(bar.GetWidget());
    EXPECT_TRUE(Shows(img, 0, 0, offline.copy(0, 0, firstButton, offline.height())));
    // Reconnected (the main window logs in again by itself), the heartbeat's repaint shows it.
    const int from = client->Server().RecordCount();
    ASSERT_TRUE(client->app().ConnectServer(Main().GetSafeHwnd()));
    ASSERT_TRUE(client->Server().WaitForCode(wire::MSG_LOGIN, 5000, from));
    // The heartbeat is called directly, so the test does not depend on a timer firing.
    Main().OnHeartbeat();
    img = Grab(bar.GetWidget());
    EXPECT_TRUE(Shows(img, 0, 0, left.copy(0, 0, firstButton, left.height())));
}

TEST_F(LauncherTest, AVeryWideBarRepeatsTheMiddlePieceUpToTheRightPiece) {
    Dlg_Launcher& bar = Bar();
    const QImage left = SkinLibrary::Bitmap("IDB_T_BK_L");
    const QImage middle = SkinLibrary::Bitmap("IDB_T_BK_M");
    const QImage right = SkinLibrary::Bitmap("IDB_T_BK_R");
    // The first two widths differ by one pixel, so unless the middle piece is a single pixel wide,
    // at least one of them ends in a cut-off copy. The third leaves room for exactly three whole
    // copies.
    for (int W : {2500, 2501, left.width() + right.width() + 3 * middle.width()}) {
        bar.MoveWindow(0, 0, W, 77);
        const QImage img = Grab(bar.GetWidget());
        // Above and below the buttons every column between the end pieces is the middle piece.
        for (int y : {0, 1, 2, 76}) {
            EXPECT_TRUE(Uniform(img, QRect(left.width(), y, W - right.width() - left.width(), 1), middle.pixel(0, y)))
                << W << " row " << y;
            EXPECT_TRUE(Shows(img, W - right.width(), y, right.copy(0, y, right.width(), 1))) << W << " row " << y;
        }
    }
}

TEST_F(LauncherTest, ModuleButtonsOpenTheirModules) {
    Dlg_Launcher& bar = Bar();
    EXPECT_EQ(VisibleModule(), 8) << "customer service opens at start-up";
    // No button in this order leads to the module already showing, so each click has to cause a
    // change. 1075 comes last because module 8 is open at the start, and it leaves 8 showing for
    // the real click on 1009 below.
    const std::pair<int, int> buttons[] = {{1008, 3}, {1007, 2}, {1010, 4}, {1009, 5}, {1071, 9}, {1013, 7}, {1075, 8}};
    for (const auto& [id, module] : buttons) {
        EXPECT_EQ(Dlg_Launcher::ModuleOf(id), module);
        bar.GetButton(id)->Click();
        EXPECT_EQ(VisibleModule(), module) << id;
    }
    // A real click, press and release on the button.
    QWidget* w = bar.GetButton(1009)->GetWidget();
    SendMouse(w, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, {20, 20}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(VisibleModule(), 5);
}

TEST_F(LauncherTest, TheDisabledButtonsOpenNothing) {
    Dlg_Launcher& bar = Bar();
    const int opened = Main().OpenModuleCount();
    for (int id : {1006, 1014}) {
        BitmapButton* b = bar.GetButton(id);
        b->Click();
        const Rect r = SkinDialog::ChildRect(bar, id);
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The button's widget expects its own coordinates, so its origin is subtracted from the
        // centre, which is in bar coordinates.
        SendMouse(b->GetWidget(), QEvent::MouseButtonPress, centre - QPoint(r.left, r.top), Qt::LeftButton, Qt::LeftButton);
        SendMouse(b->GetWidget(), QEvent::MouseButtonRelease, centre - QPoint(r.left, r.top), Qt::LeftButton, Qt::NoButton);
        // On Windows a click on a disabled child goes to its parent, so the same click is also
        // given to the bar, which must not act on it either.
        SendMouse(bar.GetWidget(), QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        SendMouse(bar.GetWidget(), QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(VisibleModule(), 8) << id;
        EXPECT_EQ(Main().OpenModuleCount(), opened) << id;
    }
    // Not painted: the band shows where they sit.
    const QImage img = Grab(bar.GetWidget());
    EXPECT_EQ(bar.GetButton(1006)->GetState(), BitmapButton::Disabled);
    EXPECT_EQ(bar.GetButton(1014)->GetState(), BitmapButton::Disabled);
    const Rect r = SkinDialog::ChildRect(bar, 1006);
    const QImage left = SkinLibrary::Bitmap("IDB_T_BK_L");
    // The bitmap is copied from the same position as the button, so the match shows the
    // undisturbed left piece where 1006 sits.
    EXPECT_TRUE(Shows(img, r.left, r.top, left.copy(r.left, r.top, r.Width(), r.Height())));
}

TEST_F(LauncherTest, WindowButtons) {
    Dlg_Launcher& bar = Bar();
    ASSERT_TRUE(Main().IsMaximized()) << "the main window starts maximised";
    // 1004 toggles: the first click restores the window to its saved rectangle, the second
    // maximises it to the work area.
    bar.GetButton(1004)->Click();
    EXPECT_FALSE(Main().IsMaximized());
    EXPECT_EQ(Main().GetWindowRect(), Main().SavedRect());
    bar.GetButton(1004)->Click();
    EXPECT_TRUE(Main().IsMaximized());
    EXPECT_EQ(Main().GetWindowRect(), GetWorkArea());

    bar.GetButton(1003)->Click();
    // The minimised state may arrive later through the event loop, so it is waited for rather than
    // read at once.
    EXPECT_TRUE(WaitUntil([&] { return Main().GetWidget()->isMinimized(); })) << "minimised";
    Main().ShowWindow(SW_RESTORE);

    for (int id : {1005, 1011}) {
        // The click in the previous round hid the main window, so it is shown again before the
        // next button is tried.
        Main().ShowWindow(SW_SHOW);
        bar.GetButton(id)->Click();
        EXPECT_EQ(Main().GetResult(), IDOK) << id;
        EXPECT_FALSE(Main().IsWindowVisible()) << id << " ends the main window's run";
    }
}

TEST_F(LauncherTest, DraggingTheBarMovesTheMainWindowOnRelease) {
    Dlg_Launcher& bar = Bar();
    bar.GetButton(1004)->Click();  // restore
    ASSERT_FALSE(Main().IsMaximized());
    QWidget* w = bar.GetWidget();
    const Rect start = Main().GetWindowRect();
    SendMouse(w, QEvent::MouseButtonPress, {700, 40}, Qt::LeftButton, Qt::LeftButton);
    // The capture keeps the mouse messages coming to the bar even when the pointer leaves it
    // during the drag.
    EXPECT_EQ(Wnd::GetCapture(), &bar);
    SendMouse(w, QEvent::MouseMove, {730, 50}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Main().GetWindowRect(), start) << "the window follows on release, not during the drag";
    SendMouse(w, QEvent::MouseButtonRelease, {760, 70}, Qt::LeftButton, Qt::NoButton);
    Rect moved = start;
    // The move is release minus press: 760 - 700 = 60 across and 70 - 40 = 30 down. The stop at
    // (730, 50) adds nothing of its own.
    moved.OffsetRect(60, 30);
    EXPECT_EQ(Main().GetWindowRect(), moved);
    EXPECT_EQ(Wnd::GetCapture(), nullptr);

    // Maximised, dragging does not move it.
    bar.GetButton(1004)->Click();
    ASSERT_TRUE(Main().IsMaximized());
    const Rect full = Main().GetWindowRect();
    SendMouse(w, QEvent::MouseButtonPress, {700, 40}, Qt::LeftButton, Qt::LeftButton);
    // While maximised the press does not take the capture, so no drag begins and the release has
    // nothing to finish.
    EXPECT_EQ(Wnd::GetCapture(), nullptr);
    SendMouse(w, QEvent::MouseButtonRelease, {760, 70}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Main().GetWindowRect(), full);
}

TEST_F(LauncherTest, MovingOverTheBarClearsTheButtonsHover) {
    Dlg_Launcher& bar = Bar();
    BitmapButton* a = bar.GetButton(1075);
    BitmapButton* b = bar.GetButton(1005);
    SendMouse(a->GetWidget(), QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    SendMouse(b->GetWidget(), QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(a->GetState(), BitmapButton::Hover);
    EXPECT_EQ(b->HoverFlag(), 1);
    // No leave event is sent to either button, so the bar's own handling of the mouse move has to
    // clear both hover flags.
    SendMouse(bar.GetWidget(), QEvent::MouseMove, {700, 60}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(a->HoverFlag(), 0);
    EXPECT_EQ(a->GetState(), BitmapButton::Normal);
    EXPECT_EQ(b->HoverFlag(), 0);
}

TEST_F(LauncherTest, EnterAndEscAreSwallowedAndOtherRepliesIgnored) {
    Dlg_Launcher& bar = Bar();
    MSG msg;
    msg.message = WM_KEYDOWN;
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
        msg.wParam = key;
        EXPECT_TRUE(bar.PreTranslateMessage(msg));
    }
    msg.wParam = 'A';
    EXPECT_FALSE(bar.PreTranslateMessage(msg));

    MessageBoxHook boxes;
    // A reply block starts with its four-byte code; the other four bytes stay zero. SendMessage
    // returns after the bar has handled it, so the local buffer lives long enough.
    QByteArray block(8, '\0');
    wire::WriteU32(reinterpret_cast<uint8_t*>(block.data()), 7051);
    bar.SendMessage(WM_NET_REPLY, WPARAM(block.constData()), LPARAM(block.size()));
    EXPECT_EQ(boxes.Count(), 0) << "only 93024 is the bar's";
}

// Enter and Esc on a focused module button, as the keyboard hands them to the main window: the
// bar swallows both before any button is pressed, so no module opens and nothing ends.
TEST_F(LauncherTest, EnterAndEscOnAFocusedModuleButtonOpenNothing) {
    Dlg_Launcher& bar = Bar();
    QWidget* top = Main().GetWidget();
    // Setting focus on a button takes effect only in the active window, and the focus check in the
    // loop depends on it.
    QApplication::setActiveWindow(top);
    const int before = VisibleModule();
    ASSERT_NE(before, 0);
    for (const int id : {1008, 1007, 1010, 1009, 1071, 1013, 1075}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            bar.GetButton(id)->GetWidget()->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(Wnd::GetFocus(), bar.GetButton(id)) << id;
            // The key goes to the top-level window and not to the button, so it takes the route of
            // real keyboard input through the focused widget. Key_Enter is the keypad's key,
            // distinct from Key_Return.
            QTest::keyClick(top->windowHandle(), key);
            EXPECT_EQ(VisibleModule(), before) << id << " " << key;
            EXPECT_TRUE(Main().IsWindowVisible()) << id << " " << key;
        }
    }
}
