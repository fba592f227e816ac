// The box of a long reading (Dlg_Reading) as a reading runs it: over the active window, with
// how far the reading came, Enter ending nothing, and the reading's end, 取消, Esc and the close
// button each ending it, only the last three as the clerk's end of the reading.
#include "Dlg_Input.h"
#include "Dlg_Reading.h"

#include "Button.h"
#include "Gbk.h"
#include "ProgressCtrl.h"
#include "ReadingWait.h"
#include "SkinFixture.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

namespace {

using testutil::FromGbk;

// The box and the moment override are set through static functions and would outlast a test, so
// TearDown resets both before the base fixture is taken down.
class ReadingBox : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        Dlg_Reading::Install();
        ReadingWait::SetMomentOverride(0);
    }
    void TearDown() override {
        ReadingWait::SetBox({});
        ReadingWait::ClearMomentOverride();
        SkinFixture::TearDown();
    }
};

// The first way is the reading finishing by itself, which makes Run return true; the other three
// make it return false.
enum class ReadingBoxWay { kTheReadingsEnd, kCancelPressed, kEsc, kCloseButton };

}  // namespace

// Runs the same reading four times, once for each way to end it. Everything seen inside the box is
// stored in locals and compared after Run has returned, when the box no longer holds up the test.
TEST_F(ReadingBox, ItShowsHowFarTheReadingCameOverTheActiveWindowAndEndsAsAsked) {
    // A window of the client's that is active when the reading begins.
    Dlg_Input window;
    ASSERT_TRUE(window.Create(nullptr));
    testutil::ShowActive(window);
    const struct {
        ReadingBoxWay way;
        const char* name;
        bool clerkEnded;
    } ways[] = {
        {ReadingBoxWay::kTheReadingsEnd, "the reading's end", false},
        {ReadingBoxWay::kCancelPressed, "取消", true},
        {ReadingBoxWay::kEsc, "Esc", true},
        {ReadingBoxWay::kCloseButton, "the close button", true},
    };
    for (const auto& w : ways) {
        // The wait asks for this count through a lambda that captures it by reference, so a later
        // change to it reaches the box. 1024 of 4096 bytes is a quarter: 1KB/4KB, and 250 on a bar
        // of 1000.
        ReadingWait::Count count{1024, 4096};
        ReadingWait wait(ReadingWait::Kind::File, [&count] { return count; });
        bool shown = false;
        QWidget* ownerSeen = nullptr;
        QString title, firstStatus, laterStatus;
        int firstPos = -1, laterPos = -1;
        bool stayedAfterEnter = false;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            // The hook is called with a Dialog of any kind, so others are passed over by the cast.
            auto* box = dynamic_cast<Dlg_Reading*>(&d);
            if (!box) return;
            shown = true;
            const HWND handle = box->GetSafeHwnd();
            // The checks are put off to the event loop, so that they run once the box is up. The
            // handle is captured by value and looked up again, because the hook's own pointer is
            // gone by then.
            QTimer::singleShot(0, [&, handle] {
                auto* box = dynamic_cast<Dlg_Reading*>(Wnd::FromHandle(handle));
                ASSERT_NE(box, nullptr);
                ownerSeen = box->GetWidget()->parentWidget() ? box->GetWidget()->parentWidget()->window() : nullptr;
                title = box->GetWidget()->windowTitle();
                firstStatus = FromGbk(box->Status());
                firstPos = box->Progress().GetPos();
                // Enter ends nothing.
                QWidget* focus = QApplication::focusWidget();
                // When the focus is not in this box, the keys go to the cancel button instead.
                // Enter must end nothing even there.
                if (!focus || focus->window() != box->GetWidget()) focus = box->GetDlgItem(IDCANCEL)->GetWidget();
                QTest::keyClick(focus, Qt::Key_Return);
                // The handle is looked up first: if Enter had destroyed the box, the visibility
                // would not be asked of a dangling pointer.
                stayedAfterEnter = Wnd::FromHandle(handle) && box->IsWindowVisible();
                // The reading goes on: the box follows it.
                count.done = 3072;
                // The box updates on its own schedule, so the text is waited for before the bar is
                // read. 3072 of 4096 bytes gives 3KB/4KB and 750.
                EXPECT_TRUE(testutil::WaitUntil([&] { return FromGbk(box->Status()).contains(QStringLiteral("3KB/4KB")); }, 30000));
                laterStatus = FromGbk(box->Status());
                laterPos = box->Progress().GetPos();
                switch (w.way) {
                case ReadingBoxWay::kTheReadingsEnd: wait.Over(); break;
                case ReadingBoxWay::kCancelPressed: box->GetDlgItemAs<Button>(IDCANCEL)->Click(); break;
                case ReadingBoxWay::kEsc: QTest::keyClick(focus, Qt::Key_Escape); break;
                case ReadingBoxWay::kCloseButton: box->GetDlgItemAs<Button>(Dlg_Reading::IDC_CLOSE)->Click(); break;
                }
            });
        });
        // Blocks until one of the four ways ends the reading, while the timer's checks run inside
        // it.
        const bool kept = wait.Run();
        EXPECT_TRUE(shown) << w.name;
        EXPECT_EQ(kept, !w.clerkEnded) << w.name;
        EXPECT_EQ(ownerSeen, window.GetWidget()) << w.name << ": the box belongs to the active window";
        EXPECT_EQ(title, QStringLiteral("正在读取文件")) << w.name;
        EXPECT_EQ(firstStatus, QStringLiteral("  已读取1KB/4KB,请稍候...")) << w.name;
        EXPECT_EQ(firstPos, 250) << w.name;
        EXPECT_TRUE(stayedAfterEnter) << w.name;
        EXPECT_EQ(laterStatus, QStringLiteral("  已读取3KB/4KB,请稍候...")) << w.name;
        EXPECT_EQ(laterPos, 750) << w.name;
        EXPECT_TRUE(window.IsWindowEnabled()) << w.name << ": the window takes input again";
    }
    window.DestroyWindow();
}

TEST_F(ReadingBox, AWorkbooksBoxCountsTheRecordsWithABarThatOnlyShowsTheReadingGoesOn) {
    // No total is known for a workbook. The count is shown as it is, in records: 1234 stays 1234
    // and is not turned into KB.
    ReadingWait::Count count{0, 0};
    ReadingWait wait(ReadingWait::Kind::Workbook, [&count] { return count; });
    QString title, status;
    int minimum = -1, maximum = -1;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto* box = dynamic_cast<Dlg_Reading*>(&d);
        if (!box) return;
        const HWND handle = box->GetSafeHwnd();
        QTimer::singleShot(0, [&, handle] {
            auto* box = dynamic_cast<Dlg_Reading*>(Wnd::FromHandle(handle));
            ASSERT_NE(box, nullptr);
            count.done = 1234;
            EXPECT_TRUE(testutil::WaitUntil([&] { return FromGbk(box->Status()).contains(QStringLiteral("1234")); }, 30000));
            title = box->GetWidget()->windowTitle();
            status = FromGbk(box->Status());
            // A minimum and maximum that are both 0 put a QProgressBar into its busy state, which
            // shows activity without a share done.
            minimum = box->Progress().QtProgress()->minimum();
            maximum = box->Progress().QtProgress()->maximum();
            wait.Over();
        });
    });
    EXPECT_TRUE(wait.Run());
    EXPECT_EQ(title, QStringLiteral("正在读取EXCEL文件"));
    EXPECT_EQ(status, QStringLiteral("  已读取1234行,请稍候..."));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);
}
