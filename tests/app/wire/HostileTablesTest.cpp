// Every page of every module, the status bar's announcements and the chat rooms against replies
// that are well framed but not the tables they expect (see HostileTables.h).
#include "CKORVELDlg.h"
#include "DevServer.h"
#include "Dlg_StatusBar.h"
#include "Font.h"
#include "HostileTables.h"
#include "LoggedInClient.h"
#include "ModuleTest.h"
#include "Modules.h"
#include "NoticeOverlay.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"

#include <QFontMetrics>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The parameter is an index into Modules::All(), not a module number; the base class gets its
// table and registration function from that entry before a test body runs.
class HostileSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    HostileSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

// The test name carries the module number from the table, so module numbers must differ from one
// another: the test library refuses duplicate names within a suite.
std::string SweptModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

// The status bar of a logged-in client, its announcements answered by the test.
class AnnouncementTest : public ::testing::Test {
protected:
    // The client starts here and not in a constructor, because ASSERT_TRUE needs a function it can
    // return from; when it fails, the test body is skipped.
    void SetUp() override {
        client = std::make_unique<LoggedInClient>();
        QString error;
        ASSERT_TRUE(client->Start(&error)) << error.toStdString();
        Bar().KillTimer(Dlg_StatusBar::kDrawTimer);  // the test steps the drawing itself
    }
    Dlg_StatusBar& Bar() { return client->MainWnd().GetStatusBar(); }
    void AnswerBoth(const QByteArray& result) {
        for (uint32_t code : {Dlg_StatusBar::MSG_FORCED_NOTICE, Dlg_StatusBar::MSG_NORMAL_NOTICE}) {
            // The lambda holds its own copy of the result, since the server calls it after this
            // function has returned.
            client->Server().SetHandler(code, [result](const ParsedRequest&) { return DevReply::RawResult(result); });
        }
    }
    // The minute timer's requests and both answers, then a few drawing steps.
    void RequestAndDraw() {
        // The count is taken before the timer message, so the wait below passes over the requests
        // of earlier rounds.
        const int from = client->Server().RecordCount();
        ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kNoticeTimer, 0);
        ASSERT_TRUE(client->Server().WaitForRequest(Dlg_StatusBar::MSG_NORMAL_NOTICE, 5000, from).has_value());
        ASSERT_TRUE(client->WaitIdle());
        for (int i = 0; i < 3; ++i) {
            ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kDrawTimer, 0);
            // repaint() paints at once, where update() could merge the three steps into one
            // painting.
            Bar().GetWidget()->repaint();
        }
    }

    std::unique_ptr<LoggedInClient> client;
};

}  // namespace

TEST_P(HostileSweepTest, EveryPageSurvivesEveryHostileTable) {
    const SweepCount count = SweepHostileTables();
    RecordProperty("pages", count.pages);
    RecordProperty("requests", count.requests);
    std::printf("module %d: %d pages, %d requests answered\n", Table().number, count.pages, count.requests);
    // Surviving means reaching this line; the count keeps a sweep that answered nothing from
    // passing.
    EXPECT_GT(count.requests, 0);
}

INSTANTIATE_TEST_SUITE_P(AllModules, HostileSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         SweptModuleName);

TEST_F(AnnouncementTest, BothAnnouncementsSurviveEveryHostileTable) {
    // One client takes all the tables in turn, so each one meets the state the previous one left
    // in the status bar.
    for (const hostile::Table& table : hostile::Tables()) {
        SCOPED_TRACE(table.name);
        AnswerBoth(table.result);
        RequestAndDraw();
    }
}

TEST(AnnouncementBand, APositionOutsideTheScreenPutsTheBandJustOutside) {
    // The position is a percentage of the screen height less the text height: 50 gives (1080 - 16)
    // * 50 / 100 = 532, and 1 gives 10.64, cut to 10. Above 100 the top is 1080, just below the
    // screen; under 0 it is -22, the band's own height above it.
    const struct {
        int position;
        int top;
    } cases[] = {
        {0, 0}, {1, 10}, {50, 532}, {100, 1064}, {150, 1080}, {-5, -22}, {INT_MAX, 1080}, {INT_MIN, -22},
    };
    for (const auto& c : cases) EXPECT_EQ(Dlg_StatusBar::BandTop(1080, 16, 22, c.position), c.top) << c.position;
}

TEST(AnnouncementBand, ScrollingStepsOfAnySizeStayOnTheScreensEdges) {
    // The next x is x - step while that lies from -50 to 1920, both included, and otherwise 1920:
    // -40 - 10 = -50 stays, -45 - 10 = -55 starts again at the right edge. The extreme rows need
    // the exact difference: 0 - INT_MIN does not fit an int, yet must count as beyond 1920, while
    // INT_MIN - INT_MIN is a plain 0.
    const struct {
        int x;
        int step;
        int next;
    } cases[] = {
        {0, 10, -10},         {-45, 10, 1920},     {-40, 10, -50},   {100, -10, 110},
        {1915, -10, 1920},    {0, INT_MAX, 1920},  {0, INT_MIN, 1920}, {INT_MIN, 1, 1920},
        {INT_MAX, -1, 1920},  {1920, 0, 1920},     {INT_MIN, INT_MIN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dlg_StatusBar::NextScrollX(c.x, c.step, -50, 1920), c.next) << c.x << " - " << c.step;
    }
}

TEST_F(AnnouncementTest, ExtremePositionsStepsAndHeightsDrawOnOrOffTheScreen) {
    const QStringList titles = {"id", "备用", "位置", "底色", "字色", "字底色", "字高", "字重", "斜体", "字体", "内容", "滚动", "步长"};
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    for (const char* value : {"2147483647", "-2147483648", "0", "50"}) {
        SCOPED_TRACE(value);
        const QString v = QString::fromLatin1(value);
        ResultSetBuilder table(titles);
        // The same value serves as position, font height and scrolling step, so each round drives
        // all three to the extreme together.
        table.AddRow({"1", "", v, "255", "0", "255", v, "400", "0", "宋体", "停水通知", "1", v});
        AnswerBoth(table.ToWire());
        RequestAndDraw();
        const NoticeOverlay* band = Bar().Overlay();
        ASSERT_NE(band, nullptr);
        const int position = v.toInt();
        // The expected height is measured with the font MakeFont gives for the same value, so the
        // check holds whatever size an extreme height comes out as.
        const int h = QFontMetrics(MakeFont(QStringLiteral("宋体"), v.toInt(), 400)).height();
        const QRect geometry = band->geometry();
        EXPECT_EQ(geometry.height(), h + 6);
        EXPECT_EQ(geometry.top(), Dlg_StatusBar::BandTop(screenH, h, h + 6, position));
        // At 0 and 50 the band must touch the screen; the two int limits put it exactly against an
        // edge from outside, where the rectangles share no pixel.
        const bool onScreen = position >= 0 && position <= 100;
        EXPECT_EQ(geometry.intersects(QRect(0, 0, screenW, screenH)), onScreen);
        // The scrolling text stays within the screen's width and one edge beyond it.
        EXPECT_GE(Bar().ForcedX(), -QFontMetrics(MakeFont(QStringLiteral("宋体"), v.toInt(), 400))
                                         .horizontalAdvance(QStringLiteral("停水通知")));
        EXPECT_LE(Bar().ForcedX(), screenW);
        EXPECT_LE(Bar().NormalX(), Bar().GetClientRect().right);
    }
}
