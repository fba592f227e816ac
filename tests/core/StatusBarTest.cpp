// The status bar of the main window logged in to the stand-in server: the loading stack and
// its texts, the announcements and their band, the resize grip.
#include "Dlg_StatusBar.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "DevServer.h"
#include "Font.h"
#include "Gbk.h"
#include "GbkText.h"
#include "LoggedInClient.h"
#include "NoticeOverlay.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "WireProtocol.h"

#include <QFontMetrics>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using testutil::WaitUntil;

namespace {

using testutil::FromGbk;

// The column titles of an announcement reply. The rows given to Announce fill the same thirteen
// cells in the same order, counted from 0: cell 2 is the position, 3 the band colour, 6 and 7 the
// height and weight, 9 the face, 10 the text, 11 the scroll switch and 12 the step.
const QStringList kNoticeTitles = {"id", "备用", "位置", "底色", "字色", "字底色", "字高",
                                   "字重", "斜体", "字体", "内容", "滚动", "步长"};

// googletest builds a new fixture object for each test, so a handler set on the server, a closed
// link or a moved window does not carry over into the next test. If the login in SetUp fails, the
// test body is not run.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = std::make_unique<LoggedInClient>();
        QString error;
        ASSERT_TRUE(client->Start(&error)) << error.toStdString();
    }
    Dlg_StatusBar& Bar() { return client->MainWnd().GetStatusBar(); }
    DevServer& Server() { return client->Server(); }

    // Answers the forced (and normal) announcement with one row.
    void Announce(uint32_t code, const QStringList& row) {
        ResultSetBuilder table(kNoticeTitles);
        table.AddRow(row);
        // The handler holds its own copy of the table, because it is called for requests that come
        // in after this function has returned.
        Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }
    // The minute timer's request and both replies.
    void RequestAnnouncements() {
        // Counted before the timer message, so that the wait below cannot be satisfied by a
        // request recorded earlier in the same test.
        const int from = Server().RecordCount();
        ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kNoticeTimer, 0);
        // The normal request goes out after the forced reply has come in, so seeing it means the
        // first exchange is done; WaitIdle then covers the second reply. A failed ASSERT here
        // leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(Server().WaitForRequest(Dlg_StatusBar::MSG_NORMAL_NOTICE, 5000, from));
        ASSERT_TRUE(client->WaitIdle());
    }
    // repaint() paints at once, where update() would wait for the event loop. Each call counts as
    // one drawing step for a scrolling normal announcement, so extra calls change NormalX.
    void Repaint() { Bar().GetWidget()->repaint(); }
    // The tests step the drawing by hand; the real 500 ms timer would add steps of its own
    // whenever waiting for a reply takes longer on a busy machine.
    void StopDrawTimer() { Bar().KillTimer(Dlg_StatusBar::kDrawTimer); }

    std::unique_ptr<LoggedInClient> client;
};

}  // namespace

// The loading texts form a stack: the bar names the entry pushed last, and the main window stays
// disabled until the last entry has gone.
TEST_F(StatusBarTest, LoadingStackTextsAndWelcome) {
    EXPECT_EQ(FromGbk(Bar().StateText()), QStringLiteral("就绪"));
    EXPECT_EQ(FromGbk(Dlg_StatusBar::WelcomeText()), QStringLiteral("欢迎使用本系统,您的工号:10001,您的姓名:张明."));
    Bar().PushLoading(GbkText::FromUnicode(QStringLiteral("用户列表")));
    Bar().PushLoading(GbkText::FromUnicode(QStringLiteral("网络数据")));
    EXPECT_EQ(FromGbk(Bar().StateText()), QStringLiteral("正在加载 网络数据 ,请稍侯...")) << "the newest entry";
    EXPECT_FALSE(client->MainWnd().IsWindowEnabled());
    Bar().PopLoading();
    EXPECT_EQ(FromGbk(Bar().StateText()), QStringLiteral("正在加载 用户列表 ,请稍侯..."));
    // One of the two entries is still there, so the window must not be enabled yet.
    EXPECT_FALSE(client->MainWnd().IsWindowEnabled());
    Bar().PopLoading();
    EXPECT_EQ(FromGbk(Bar().StateText()), QStringLiteral("就绪"));
    EXPECT_TRUE(client->MainWnd().IsWindowEnabled());
    Bar().PopLoading();  // nothing left to pop
    // The surplus pop leaves the count at 0 and not at -1; otherwise the next push would bring it
    // to 0 and the bar would look ready while loading.
    EXPECT_EQ(Bar().LoadingCount(), 0);
    Bar().PushLoading("x");
    Bar().PushLoading("y");
    // Drops both entries in one call and enables the window again, with no pop for each push.
    Bar().ResetLoading();
    EXPECT_EQ(Bar().LoadingCount(), 0);
    EXPECT_TRUE(client->MainWnd().IsWindowEnabled());
}

TEST_F(StatusBarTest, MinuteTimerAsksForBothAnnouncementsAsKind9) {
    const int from = Server().RecordCount();
    ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kNoticeTimer, 0);
    auto forced = Server().WaitForRequest(32034, 5000, from);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->request->kind, 9u);
    EXPECT_EQ(forced->request->handle, Bar().GetSafeHwnd());
    EXPECT_EQ(forced->request->form, ParsedRequest::Form::Simple);
    EXPECT_EQ(forced->request->employee, 10001);
    // No forced row in the sample data; the normal one follows the forced reply.
    auto normal = Server().WaitForRequest(32084, 5000, forced->index + 1);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->request->kind, 9u);
    // The notices are read only once the replies have been handled; seeing the request arrive at
    // the server is not enough.
    ASSERT_TRUE(client->WaitIdle());
    EXPECT_TRUE(Bar().ForcedNotice().text.isEmpty());
    EXPECT_EQ(FromGbk(Bar().NormalNotice().text), QStringLiteral("欢迎使用开发服务器,当前为示例数据,仅供开发调试。"));
    EXPECT_EQ(Bar().NormalNotice().textColor, 8388608u);
    EXPECT_EQ(Bar().NormalNotice().step, 2);
    EXPECT_TRUE(Bar().NormalNotice().scroll);
    Repaint();
    EXPECT_TRUE(Bar().GetWidget()->grab().toImage().save(testutil::ArtefactDir() + "/status-bar.png"));
}

// Each half takes away one condition and leaves the other in place: first the button 1013 is
// disabled while the link is up, then the button is enabled while the link is closed.
TEST_F(StatusBarTest, NoAnnouncementRequestWithoutTheLinkOrTheSmsButton) {
    Wnd* sms = client->MainWnd().GetLauncher().GetDlgItem(1013);
    ASSERT_NE(sms, nullptr);
    sms->EnableWindow(FALSE);
    const int from = Server().RecordCount();
    ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kNoticeTimer, 0);
    // SendMessage returns after the timer handler has run, so the count already shows what the
    // handler did and no waiting is needed.
    EXPECT_EQ(Bar().LoadingCount(), 0);
    sms->EnableWindow(TRUE);
    client->app().Net().Close();
    ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kNoticeTimer, 0);
    EXPECT_EQ(Bar().LoadingCount(), 0);
    // Covers both attempts, since the start index was taken before the first one. Records with
    // other codes are allowed here.
    for (const auto& r : Server().Records().mid(from)) EXPECT_NE(r.code, wire::MSG_REQUEST);
}

TEST_F(StatusBarTest, StillForcedNoticeIsABandAcrossTheMiddleOfTheScreen) {
    Announce(32034, {"1", "", "50", "255", "0", "16777215", "20", "700", "0", "宋体", "停水通知", "0", "10"});
    RequestAnnouncements();
    const NoticeRecord& n = Bar().ForcedNotice();
    EXPECT_EQ(FromGbk(n.text), QStringLiteral("停水通知"));
    EXPECT_EQ(n.position, 50);
    EXPECT_EQ(n.height, 20);
    EXPECT_EQ(n.weight, 700);
    EXPECT_FALSE(n.scroll);
    ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kDrawTimer, 0);
    const NoticeOverlay* band = Bar().Overlay();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    // A still text stands at x = 1 after the draw tick, whatever its step cell says (10 here).
    EXPECT_EQ(Bar().ForcedX(), 1);
    EXPECT_EQ(band->TextX(), 1);
    const int h = QFontMetrics(MakeFont(QStringLiteral("宋体"), 20, 700)).height();
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    // The position is a percentage of the height left free by the text. With a screen 1080 high
    // and a text 24 high, 50 gives (1080 - 24) * 50 * 0.01 = 528 as the top, and the band is 24 +
    // 6 = 30 high over the full screen width.
    EXPECT_EQ(band->geometry(), QRect(0, int((screenH - h) * 50 * 0.01), GetSystemMetrics(SM_CXSCREEN), h + 6))
        << "vertically centred, 6 pixels higher than the text";
    // Above every window, frameless, and clicks go through it.
    const Qt::WindowFlags flags = band->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(band->testAttribute(Qt::WA_TransparentForMouseEvents));
    // grab() is not a const method, while Overlay() hands out a pointer to const.
    const QImage shot = const_cast<NoticeOverlay*>(band)->grab().toImage();
    // The text begins at the left edge, so a pixel close to the top right corner shows the bare
    // band. A COLORREF keeps red in its lowest byte, which makes 255 pure red.
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, 2), QColor(255, 0, 0)) << "the band colour 255 is red";
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/forced-notice.png"));

    // An empty announcement takes the band away.
    Announce(32034, {});
    // Without a handler the server answers from its sample data, which holds no forced row, so the
    // next reply brings no announcement.
    Server().ClearHandler(32034);
    RequestAnnouncements();
    EXPECT_TRUE(Bar().ForcedNotice().text.isEmpty());
    // The reply itself puts the position back to 0; the band is looked at after the next draw
    // tick.
    EXPECT_EQ(Bar().ForcedX(), 0);
    ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kDrawTimer, 0);
    // The pointer fetched before is used again here, so the bar has to hide the overlay and keep
    // the object alive.
    EXPECT_FALSE(band->isVisible());
}

TEST_F(StatusBarTest, ScrollingForcedNoticeMovesAndReentersAtTheRight) {
    StopDrawTimer();
    Announce(32034, {"1", "", "10", "255", "0", "255", "12", "400", "0", "宋体", "公告", "1", "10"});
    RequestAnnouncements();
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    // Measured with the face, height and weight of the row above, so that the loop below knows
    // when the text has left the screen.
    const int w = QFontMetrics(MakeFont(QStringLiteral("宋体"), 12, 400)).horizontalAdvance(QStringLiteral("公告"));
    auto tick = [&] { ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kDrawTimer, 0); };
    tick();
    // The text starts at 0 and each draw tick takes the step of 10 from it.
    EXPECT_EQ(Bar().ForcedX(), -10);
    tick();
    EXPECT_EQ(Bar().ForcedX(), -20) << "two ticks, one second: 20 pixels";
    int x = Bar().ForcedX();
    // Ticks for as long as the next step still leaves x at -w or more. With w = 35 it goes from
    // -20 to -30 and stops there, because -40 would be past -35; the tick after the loop is the
    // one that wraps.
    while (x - 10 >= -w) {
        tick();
        x = Bar().ForcedX();
    }
    tick();
    EXPECT_EQ(Bar().ForcedX(), screenW) << "left completely: back at the right edge";
    tick();
    EXPECT_EQ(Bar().ForcedX(), screenW - 10);
}

// The forced text moves on the draw timer's message, but the normal one moves by its step each
// time the bar is painted, so this test counts repaints.
TEST_F(StatusBarTest, NormalNoticeScrollsOnlyWhenCell11IsSet) {
    StopDrawTimer();
    Announce(32084, {"1", "", "1", "255", "0", "255", "12", "400", "0", "宋体", "抄表通知", "0", "7"});
    RequestAnnouncements();
    EXPECT_FALSE(Bar().NormalNotice().scroll);
    Repaint();
    Repaint();
    EXPECT_EQ(Bar().NormalX(), 0) << "still at the left of the bar";
    Announce(32084, {"1", "", "1", "255", "0", "255", "12", "400", "0", "宋体", "抄表通知", "5", "7"});
    RequestAnnouncements();
    EXPECT_TRUE(Bar().NormalNotice().scroll) << "any value but 0 scrolls";
    // Taken as the starting point in place of 0, since the bar may have been painted while the
    // replies were awaited.
    const int x0 = Bar().NormalX();
    Repaint();
    EXPECT_EQ(Bar().NormalX(), x0 - 7);
    Repaint();
    EXPECT_EQ(Bar().NormalX(), x0 - 14);
}

// The bar drawn from the pictures it keeps shows what drawing it anew shows: for each text it
// takes turns with, more texts than it keeps pictures of, a wider bar, a still announcement.
TEST_F(StatusBarTest, KeptPicturesShowWhatDrawingTheBarAnewShows) {
    StopDrawTimer();
    QWidget* bar = Bar().GetWidget();
    // Paints the bar with kept pictures, then with keeping switched off, and compares the two
    // pixel by pixel. The switch is static and so shared by every bar in the process; it has to be
    // on again before the lambda returns. The result lets the caller compare one state with
    // another.
    auto shownBothWays = [&](const char* when) {
        Repaint();
        const QImage kept = testutil::ShownPixels(bar);
        // Makes sure the first image really came by way of a kept picture; with none kept, the
        // comparison would prove nothing.
        EXPECT_GE(Bar().KeptPictures(), 1) << when;
        Dlg_StatusBar::SetKeepsPictures(false);
        Repaint();
        const QImage anew = testutil::ShownPixels(bar);
        Dlg_StatusBar::SetKeepsPictures(true);
        EXPECT_EQ(kept.size(), bar->size()) << when;
        EXPECT_TRUE(kept == anew) << when;
        return kept;
    };
    const QImage ready = shownBothWays("ready");
    Bar().PushLoading(GbkText::FromUnicode(QStringLiteral("用户列表")));
    const QImage loading = shownBothWays("loading");
    EXPECT_NE(loading, ready) << "another text, another picture";
    Bar().PopLoading();
    EXPECT_EQ(shownBothWays("ready again"), ready);
    Bar().PushLoading(GbkText::FromUnicode(QStringLiteral("网络数据")));
    EXPECT_NE(shownBothWays("a second loading text"), loading);
    Bar().PopLoading();
    // Three different texts have been shown by now (ready and two loading texts), but only two
    // pictures are held.
    EXPECT_EQ(Bar().KeptPictures(), 2);

    const Rect was = client->MainWnd().GetWindowRect();
    client->MainWnd().MoveWindow(was.left, was.top, was.Width() + 123, was.Height());
    // The bar follows the width of the main window. Without this the next comparison could pass at
    // the old width.
    ASSERT_EQ(bar->width(), was.Width() + 123);
    shownBothWays("wider");
    client->MainWnd().MoveWindow(was.left, was.top, was.Width(), was.Height());
    ASSERT_EQ(bar->width(), was.Width());
    // Back at the old width the pixels must equal the very first image, so nothing drawn for the
    // wider bar may be left over.
    EXPECT_EQ(shownBothWays("as wide as before"), ready);

    // Cell 11 is 0, so the text stands still. A scrolling one would move between the two paints
    // being compared, and they could not match.
    Announce(32084, {"1", "", "1", "255", "0", "255", "12", "400", "0", "宋体", "抄表通知", "0", "7"});
    RequestAnnouncements();
    shownBothWays("under a still announcement");
}

// A part of the bar painted alone (under a clip region, at an offset in the target) shows there
// what painting the whole bar anew shows; a change of text leaves the whole bar to be painted, so
// no part keeps the old text.
TEST_F(StatusBarTest, APartPaintedAloneShowsWhatTheWholeBarShowsThere) {
    StopDrawTimer();
    Announce(32084, {"1", "", "1", "255", "0", "255", "12", "400", "0", "宋体", "抄表通知", "0", "7"});
    RequestAnnouncements();
    QWidget* bar = Bar().GetWidget();
    const int w = bar->width(), h = bar->height();
    // An offset away from the origin, so that a mix-up of bar and target coordinates shows in the
    // result.
    const QPoint at(37, 11);
    // Renders a part of the bar into a larger magenta image. A margin of 37 by 11 pixels is left
    // before the bar and 43 by 19 after it, so paint that strays outside the part replaces magenta
    // and is noticed.
    auto paint = [&](bool keep, const QRegion& part) {
        Dlg_StatusBar::SetKeepsPictures(keep);
        QImage target(w + 80, h + 30, QImage::Format_RGB32);
        target.fill(Qt::magenta);
        bar->render(&target, at, part);
        Dlg_StatusBar::SetKeepsPictures(true);
        return target;
    };
    // The last two entries test the clipping: one reaches over the left, top and bottom edges, the
    // other is two rectangles whose gap must stay magenta.
    const struct {
        const char* what;
        QRegion part;
    } parts[] = {
        {"the state text", QRect(6, 6, 60, 17)},
        {"a strip through a glyph", QRect(13, 0, 9, h)},
        {"the welcome and the grip", QRect(w - 300, 0, 300, h)},
        {"one column", QRect(0, 0, 1, h)},
        {"one pixel", QRect(w / 2, h / 2, 1, 1)},
        {"past the edges", QRect(-20, -5, 70, h + 10)},
        {"two pieces", QRegion(8, 4, 30, 10) + QRegion(w - 40, 12, 25, 9)},
    };
    // The empty string stands for the ready state. The entry pushed in the second round stays on
    // the stack after the loop and is popped further down.
    for (const char* state : {"", "用户列表"}) {
        if (*state) Bar().PushLoading(GbkText::FromUnicode(QString::fromUtf8(state)));
        // The reference image is painted with keeping off, so it does not depend on the pictures
        // under test.
        const QImage whole = paint(false, QRegion(bar->rect()));
        for (const auto& c : parts) {
            const QImage piece = paint(true, c.part);
            // The part's bounding rectangle starts at `at` in the target; what lies off the bar
            // is not painted.
            const QRegion painted = c.part & bar->rect();
            // Turns a target pixel into a bar pixel. For the strip at x = 13 the shift is (37 -
            // 13, 11 - 0) = (24, 11), so target pixel (37, 11) is bar pixel (13, 0), which the
            // whole image has at (50, 11).
            const QPoint shift = at - c.part.boundingRect().topLeft();
            int wrong = 0;
            for (int y = 0; y < piece.height(); ++y) {
                for (int x = 0; x < piece.width(); ++x) {
                    const QPoint p(x, y);
                    const QRgb want = painted.contains(p - shift) ? whole.pixel(p - shift + at) : QColor(Qt::magenta).rgb();
                    // Mismatches are counted, so a bad part gives one failure with its name and
                    // not one for each pixel.
                    wrong += piece.pixel(p) != want;
                }
            }
            EXPECT_EQ(wrong, 0) << c.what << (*state ? " while loading" : "");
        }
        EXPECT_GE(Bar().KeptPictures(), 1) << "the parts came from a kept picture";
    }

    auto anew = [&] {
        Dlg_StatusBar::SetKeepsPictures(false);
        Repaint();
        const QImage shown = testutil::ShownPixels(bar);
        Dlg_StatusBar::SetKeepsPictures(true);
        return shown;
    };
    // Puts the loading text on the whole bar first, so that there is an old text which could be
    // left behind.
    Repaint();
    Bar().PopLoading();
    // Asks for a strip 20 pixels wide, narrower than the text. The rest is right only if
    // PopLoading has already marked the whole bar for painting.
    bar->repaint(QRect(6, 6, 20, 17));
    // Must be read before anew() is called, because that repaints the whole bar and would cover up
    // any leftover.
    const QImage afterPop = testutil::ShownPixels(bar);
    EXPECT_TRUE(afterPop == anew()) << "a part painted first after the text changed";
    Bar().PushLoading(GbkText::FromUnicode(QStringLiteral("网络数据")));
    bar->repaint(QRect(w - 40, 0, 40, h));
    const QImage afterPush = testutil::ShownPixels(bar);
    EXPECT_TRUE(afterPush == anew()) << "a part away from the text painted first after the text changed";
    Bar().PopLoading();
}

TEST_F(StatusBarTest, NoticeFieldsAreCutOnACharacterBoundary) {
    const QString face = QString(30, QChar(u'宋'));    // 60 GBK bytes
    const QString text = QString(2600, QChar(u'水'));  // 5200 GBK bytes
    Announce(32084, {"1", "", "1", "255", "0", "255", "12", "400", "0", face, text, "1", "2"});
    RequestAnnouncements();
    // 48 bytes are 24 whole two-byte characters of the 30 sent. An odd size here would mean that a
    // character had been cut in half.
    EXPECT_EQ(Bar().NormalNotice().face.size(), 48);
    EXPECT_EQ(FromGbk(Bar().NormalNotice().face), QString(24, QChar(u'宋')));
    // 4998 bytes are 2499 whole characters of the 2600 sent.
    EXPECT_EQ(Bar().NormalNotice().text.size(), 4998);
    EXPECT_EQ(FromGbk(Bar().NormalNotice().text), QString(2499, QChar(u'水')));
}

TEST_F(StatusBarTest, GripResizesOnlyARestoredWindowAndNotBelow800By550) {
    CKORVELDlg& main = client->MainWnd();
    QWidget* bar = Bar().GetWidget();
    auto drag = [&](QPoint by) {
        // Read anew for each drag, because the grip moves when the window changes its size.
        const Rect grip = Bar().GripRect();
        const QPoint start(grip.left + grip.Width() / 2, grip.top + grip.Height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(bar, start + by);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, start + by);
    };
    const Rect maximised = main.GetWindowRect();
    drag(QPoint(-300, -100));
    EXPECT_EQ(main.GetWindowRect(), maximised) << "no resizing while maximised";

    // The window is maximised after the login. This restores it, and MoveWindow then gives it a
    // known rectangle for the sums below.
    main.ToggleMaximize();
    main.MoveWindow(30, 40, 1000, 700);
    drag(QPoint(-400, 20));
    // The width 1000 - 400 = 600 is raised to 800, while the height 700 + 20 = 720 is taken as it
    // is; the top left corner stays put.
    EXPECT_EQ(main.GetWindowRect(), (Rect{30, 40, 30 + 800, 40 + 720})) << "600 wide becomes 800";
    drag(QPoint(50, -300));
    // The width 800 + 50 = 850 is taken, and the height 720 - 300 = 420 is raised to 550. Each
    // side is limited on its own.
    EXPECT_EQ(main.GetWindowRect(), (Rect{30, 40, 30 + 850, 40 + 550}));
    // A press outside the grip resizes nothing.
    const Rect before = main.GetWindowRect();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
    EXPECT_EQ(main.GetWindowRect(), before);
}
