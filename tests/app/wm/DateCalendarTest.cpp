// Dlg_Date's calendar on the suite's desktop, whose windows openbox frames and places: the
// screen the X server shows has the picker where the client thinks it is, and the calendar, in
// Chinese, right under it with the right edges meeting.
#include "Dlg_Date.h"

#include "DateTimeCtrl.h"
#include "Gbk.h"
#include "PickerCalendar.h"
#include "SkinFixture.h"
#include "TestUtil.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The share of `part`'s pixels that `screen` shows at `at`, over the rows above `rows`.
double ScreenShowsShare(const QImage& screen, const QImage& part, QPoint at, int rows) {
    qint64 same = 0, all = 0;
    for (int y = 0; y < rows && y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (!screen.rect().contains(p)) continue;
            ++all;
            same += (screen.pixel(p) & 0xFFFFFF) == (part.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : double(same) / double(all);
}

QImage ScreenNow() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

using DateCalendarOnDesktop = SkinFixture;

}  // namespace

TEST_F(DateCalendarOnDesktop, TheCalendarOpensRightAlignedUnderThePicker) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        QWidget* window = d.GetWidget();
        // The window manager has framed, placed and activated the dialog, and the screen shows
        // it where the client thinks it is.
        ASSERT_TRUE(testutil::WaitUntil([&] { return window->isActiveWindow(); }, 10000)) << "never activated";
        const QImage drawn = SkinFixture::Grab(window);
        ASSERT_TRUE(testutil::WaitUntil(
            [&] { return ScreenShowsShare(ScreenNow(), drawn, window->mapToGlobal(QPoint(0, 0)), drawn.height()) > 0.95; },
            10000))
            << "the screen does not show the dialog where the client has it";

        auto* picker = d.GetDlgItemAs<DateTimeCtrl>(1013);
        ASSERT_NE(picker, nullptr);
        const QWidget* edit = picker->GetWidget();
        const QRect pickerOnScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        QWidget* popup = testutil::OpenCalendar(*picker);
        ASSERT_NE(popup, nullptr) << "the drop button opens the calendar";
        const QImage calendarDrawn = SkinFixture::Grab(popup);
        QImage screen;
        ASSERT_TRUE(testutil::WaitUntil(
            [&] {
                screen = ScreenNow();
                return ScreenShowsShare(screen, calendarDrawn, popup->geometry().topLeft(), calendarDrawn.height()) > 0.95;
            },
            10000))
            << "the screen does not show the calendar where the client put it";
        const QRect dialogOnScreen(window->mapToGlobal(QPoint(0, 0)), window->size());
        const QRect shown = (dialogOnScreen | popup->geometry()).adjusted(-10, -10, 10, 10) & screen.rect();
        screen.copy(shown).save(QDir(testutil::ArtefactDir()).filePath(QStringLiteral("Dlg_Date-calendar-on-x.png")));

        // The screen shows the dialog, and so the picker, where the client has them, and the
        // calendar where the client put it: right under the picker, the right edges meeting.
        EXPECT_EQ(popup->geometry().right(), pickerOnScreen.right());
        EXPECT_EQ(popup->geometry().top(), pickerOnScreen.bottom());
        EXPECT_EQ(testutil::ReadCalendar(*popup).month, QStringLiteral("六月"));
        EXPECT_TRUE(testutil::CloseCalendar(*popup));
        d.EndDialog(IDCANCEL);
    });
    Dlg_Date dlg;
    dlg.m_title = testutil::Gbk("请选择日期");
    dlg.m_date = QDateTime(QDate(2024, 6, 18), QTime(9, 0, 0));
    dlg.DoModal();
}
