/*
 * Exercises the date and time picker, both created directly and made from a dialog template: its
 * formats, keyboard and mouse entry, data exchange, and the language and placement of its
 * drop-down calendar. Tests with a host window read the notifications that window has recorded;
 * SetTime adds none, so whatever is recorded comes from acting as the user. Keys sent to the
 * host's native window reach the picker only once the host is active and the picker has the focus,
 * so showing, activating and focusing come before typing. A picker shows only a date or only a
 * time but holds both, and many checks make sure that the hidden half survives.
 */
#include "DateTimeCtrl.h"

#include "DataExchange.h"
#include "Dialog.h"
#include "PickerCalendar.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Keeps each notification's control id and code in order of arrival, so tests can check that
// something was sent, that nothing was, or how many there were.
class DateTimeHost : public Wnd {
public:
    std::vector<std::pair<int, UINT>> notes;

protected:
    BOOL OnNotify(int id, NMHDR* header, LRESULT*) override {
        notes.emplace_back(id, header->code);
        return TRUE;
    }
};

constexpr DlgItemTemplate kDateItems[] = {
    {1013, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_RIGHTALIGN, 10, 10, 90, 14},
    {1014, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT, 10, 30, 90, 14},
};
const DialogTemplate kDateTemplate{400, WS_POPUP, "宋体", 9, 0, 0, 150, 60, "", PackedItems<kDateItems>};

// Both members are full date-times although 1013 displays just a date and 1014 just a time. The
// exchange must carry the undisplayed half as well.
class PickerDlg : public Dialog {
public:
    PickerDlg() : Dialog(kDateTemplate) {}
    QDateTime day;
    QDateTime clock;

protected:
    void DoDataExchange(DataExchange& dx) override {
        DDX_DateTimeCtrl(dx, 1013, day);
        DDX_DateTimeCtrl(dx, 1014, clock);
    }
};

}  // namespace

TEST(DateTimeCtrl, ADateFormatKeepsTheTimeOfDayAndNotifiesUserChanges) {
    DateTimeHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 300, 100}, nullptr));
    DateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 150, 32}, &host, 1013));
    host.ShowWindow(SW_SHOW);
    EXPECT_FALSE(picker.IsTimeFormat());
    EXPECT_TRUE(picker.QtEdit()->calendarPopup());
    EXPECT_EQ(picker.QtEdit()->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(picker.GetTime().date(), QDate::currentDate()) << "a new picker shows today";

    // A time of day with odd minutes and seconds, none of it visible in the date format, so losing
    // it would show in the comparisons below.
    const QDateTime set(QDate(2023, 7, 9), QTime(17, 45, 30));
    EXPECT_TRUE(picker.SetTime(set));
    EXPECT_TRUE(host.notes.empty()) << "SetTime does not notify";
    EXPECT_EQ(picker.GetTime(), set);
    EXPECT_EQ(picker.QtEdit()->text(), QStringLiteral("2023-07-09"));
    // An invalid date-time is refused, and the value set before remains.
    EXPECT_FALSE(picker.SetTime(QDateTime()));
    EXPECT_EQ(picker.GetTime(), set);

    // The user steps the day with the keyboard: the day changes, the time of day stays.
    QApplication::setActiveWindow(host.GetWidget());
    // The key sent below goes to the edit, which needs the focus and the day section current for
    // Up to step the 9th to the 10th.
    picker.SetFocus();
    picker.QtEdit()->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker.GetWidget(), Qt::Key_Up);
    EXPECT_EQ(picker.GetTime(), QDateTime(QDate(2023, 7, 10), QTime(17, 45, 30)));
    ASSERT_FALSE(host.notes.empty());
    // Looks at the latest notification only, so this test doesn't fix how many one step may send.
    EXPECT_EQ(host.notes.back(), (std::pair<int, UINT>{1013, DTN_DATETIMECHANGE}));

    // And through the calendar.
    picker.QtEdit()->setDate(QDate(2022, 1, 31));
    // Starts out invalid, so the comparison below passes only if this form of GetTime really fills
    // it in.
    QDateTime got;
    EXPECT_TRUE(picker.GetTime(got));
    EXPECT_EQ(got, QDateTime(QDate(2022, 1, 31), QTime(17, 45, 30)));
}

TEST(DateTimeCtrl, TheTimeFormatStepsTheTimeAndKeepsTheDay) {
    DateTimeHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 300, 100}, nullptr));
    DateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT, Rect{10, 10, 150, 32}, &host, 1014));
    host.ShowWindow(SW_SHOW);
    EXPECT_TRUE(picker.IsTimeFormat());
    EXPECT_FALSE(picker.QtEdit()->calendarPopup()) << "up-down buttons, no calendar";
    const QDateTime set(QDate(2021, 5, 1), QTime(8, 5, 0));
    picker.SetTime(set);
    // The hour is written without a leading zero, while minutes and seconds keep two digits.
    EXPECT_EQ(picker.QtEdit()->text(), QStringLiteral("8:05:00"));
    QApplication::setActiveWindow(host.GetWidget());
    picker.SetFocus();
    picker.QtEdit()->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(picker.GetWidget(), Qt::Key_Up);
    // One step takes the hour from 8 to 9; the day, which this format doesn't show, has to stay at
    // 1 May 2021.
    EXPECT_EQ(picker.GetTime(), QDateTime(QDate(2021, 5, 1), QTime(9, 5, 0)));
    EXPECT_FALSE(host.notes.empty());
}

// The hook runs while DoModal is open and plays the user: it checks the values written in, edits
// both pickers and accepts the dialog. The members are compared only after DoModal has returned,
// when the exchange has copied the edits back.
TEST(DateTimeCtrl, TemplatesMakeItAndDataExchangeCarriesTheWholeValue) {
    // A leap day at its last second: moving the date on by one day must give 1 March with 23:59:59
    // unchanged.
    const QDateTime day(QDate(2024, 2, 29), QTime(23, 59, 59));
    const QDateTime clock(QDate(2019, 10, 1), QTime(6, 30, 0));
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto* p1 = d.GetDlgItemAs<DateTimeCtrl>(1013);
        auto* p2 = d.GetDlgItemAs<DateTimeCtrl>(1014);
        ASSERT_NE(p1, nullptr);
        ASSERT_NE(p2, nullptr);
        EXPECT_EQ(p1->GetTime(), day) << "written in by OnInitDialog";
        EXPECT_EQ(p2->GetTime(), clock);
        // Taken over by another object, the value stays.
        DateTimeCtrl mine;
        // From here the control is reached through mine, and p1 isn't used again.
        ASSERT_TRUE(mine.SubclassDlgItem(1013, &d));
        EXPECT_EQ(mine.GetTime(), day);
        mine.QtEdit()->setDate(QDate(2024, 3, 1));
        p2->QtEdit()->setTime(QTime(7, 0, 0));
        // Reads the controls back into the dialog's members, so it has to run while mine is still
        // attached to 1013.
        d.OnOK();
        // mine is local to this lambda, so its window is ended explicitly before the object goes
        // out of scope.
        mine.DestroyWindow();
    });
    PickerDlg dlg;
    dlg.day = day;
    dlg.clock = clock;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.day, QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    EXPECT_EQ(dlg.clock, QDateTime(QDate(2019, 10, 1), QTime(7, 0, 0)));
}

TEST(DateTimeCtrl, AWholeDateFitsANarrowPickerLeftOfItsDropButton) {
    // The invoice pages' narrowest pickers: 57 dialog units wide in a 宋体 9 dialog.
    static constexpr DlgItemTemplate kNarrowDateItems[] = {
        {1049, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 57, 15},
    };
    // The item array above is static because an array named as a template argument needs static
    // storage.
    static const DialogTemplate kNarrowDateTemplate{401, WS_POPUP, "宋体", 9, 0, 0, 100, 40, "",
                                                    PackedItems<kNarrowDateItems>};
    Dialog dlg(kNarrowDateTemplate);
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.ShowWindow(SW_SHOW);
    auto* picker = dynamic_cast<DateTimeCtrl*>(dlg.GetDlgItem(1049));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->SetTime(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
    // Lets pending layout and resize events run, so the geometry measured below is final.
    QCoreApplication::processEvents();
    QDateTimeEdit* edit = picker->QtEdit();
    auto* line = edit->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("2026-12-15"));
    // The text's room: the edit field left of the drop button, less the line edit's margins.
    const QRect field = line->contentsRect().marginsRemoved(line->textMargins());
    // QRect::right() is left + width - 1, so the last pixel column inside the edit is width() - 1.
    EXPECT_LE(line->geometry().right(), edit->width() - 1);
    // The second string is no real date; it measures ten characters with a zero in each digit's
    // place, so the fit doesn't rest on the narrow 1s of the first.
    for (const char* text : {"2026-12-15", "0000-00-00"}) {
        const int width = QFontMetrics(line->font()).horizontalAdvance(QString::fromLatin1(text));
        // Two pixels on each side are added to the bare text width before it is compared with the
        // room available.
        EXPECT_LE(width + 2 * 2, field.width()) << text << " in " << line->font().family().toStdString();
    }
    // As drawn: the line edit never scrolls the start of the date away.
    line->setCursorPosition(int(line->text().size()));
    // With the cursor at the end, a field too narrow for the text would scroll, and the point near
    // its left edge would fall on a later character. Position 0 there means that the first digit
    // is still in view.
    EXPECT_EQ(line->cursorPositionAt(QPoint(field.left() + 1, line->height() / 2)), 0);
    dlg.DestroyWindow();
}


TEST(DateTimeCtrl, TheCalendarNamesMonthsAndDaysInChineseAndTheTextKeepsItsFormat) {
    // The default locale as it was before any picker exists, compared at the end to show that the
    // Chinese calendar didn't change it for the rest of the program.
    const QLocale before;
    DateTimeHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{100, 100, 400, 140}, nullptr));
    DateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 150, 32}, &host, 1013));
    DateTimeCtrl longDate;
    ASSERT_TRUE(longDate.Create(WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT, Rect{160, 10, 350, 32}, &host, 1014));
    host.ShowWindow(SW_SHOW);
    picker.SetTime(QDateTime(QDate(2023, 3, 9), QTime(17, 45, 30)));
    longDate.SetTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)));

    // Each month by the name the calendar shows when the picker holds a day of it.
    const QStringList months = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    // The picker's month is set before each opening, so the calendar has to come up on that month
    // each time, also when the same picker is opened again.
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        picker.SetTime(QDateTime(QDate(2023, month, 9), QTime(17, 45, 30)));
        QWidget* popup = testutil::OpenCalendar(picker);
        ASSERT_NE(popup, nullptr) << "the drop button opens the calendar";
        const testutil::CalendarView view = testutil::ReadCalendar(*popup);
        // Months count from 1 and the list from 0, so March, month 3, is months[2].
        EXPECT_EQ(view.month, months[month - 1]);
        EXPECT_EQ(view.year, QStringLiteral("2023")) << "no group separator in the year";
        EXPECT_EQ(view.dayNames, QStringList({"周日", "周一", "周二", "周三", "周四", "周五", "周六"}))
            << "the week begins on Sunday in China";
        EXPECT_TRUE(testutil::CloseCalendar(*popup));
        EXPECT_EQ(picker.GetTime(), QDateTime(QDate(2023, month, 9), QTime(17, 45, 30))) << "left without picking";
    }
    // Covers the twelve SetTime calls in the loop too, since the record is never cleared.
    EXPECT_TRUE(host.notes.empty()) << "opening and leaving the calendar changes nothing";

    // Repeats the check with the long date format, whose own text already contains Chinese
    // characters.
    QWidget* popup = testutil::OpenCalendar(longDate);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(testutil::ReadCalendar(*popup).month, QStringLiteral("十二月"));
    EXPECT_TRUE(testutil::CloseCalendar(*popup));

    // The pickers' own texts, and numbers elsewhere, are written as before.
    EXPECT_EQ(picker.QtEdit()->text(), QStringLiteral("2023-12-09"));
    EXPECT_EQ(longDate.QtEdit()->text(), QStringLiteral("2026年12月15日"));
    EXPECT_EQ(picker.QtEdit()->locale(), before);
    EXPECT_EQ(QLocale(), before);
    // The grouped number would come out differently if the default locale's separators had been
    // altered.
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 1), before.toString(1234567.5, 'f', 1));
}

// F4 and Alt+Down open the calendar as the drop button does, in Chinese on the first opening too,
// and change no part of the date whichever field has the cursor.
TEST(DateTimeCtrl, F4AndAltDownOpenTheChineseCalendarAndChangeNothing) {
    const QDateTime set(QDate(2026, 12, 15), QTime(9, 30, 0));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F4, Qt::KeyboardModifiers{}},
                                         std::pair{Qt::Key_Down, Qt::KeyboardModifiers{Qt::AltModifier}}}) {
        // Up and Down normally step the current section, so each section is tried to show that
        // Alt+Down opens the calendar without also stepping the year, month or day.
        for (const QDateTimeEdit::Section section :
             {QDateTimeEdit::YearSection, QDateTimeEdit::MonthSection, QDateTimeEdit::DaySection}) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", section " << section);
            // Host and picker are made anew for each combination, so each opening is that picker's
            // first.
            DateTimeHost host;
            ASSERT_TRUE(host.Create(WS_POPUP, Rect{100, 100, 400, 140}, nullptr));
            DateTimeCtrl picker;
            ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 150, 32}, &host, 1013));
            host.ShowWindow(SW_SHOW);
            picker.SetTime(set);
            testutil::FocusIn(&picker);
            picker.QtEdit()->setCurrentSection(section);
            QWidget* popup = testutil::OpenCalendarByKey(picker, key, modifiers);
            ASSERT_NE(popup, nullptr) << "the key opens no calendar";
            const testutil::CalendarView view = testutil::ReadCalendar(*popup);
            EXPECT_EQ(view.month, QStringLiteral("十二月"));
            EXPECT_EQ(view.dayNames, QStringList({"周日", "周一", "周二", "周三", "周四", "周五", "周六"}));
            // Checked while the calendar is open and again after it closes, because either moment
            // could alter the value.
            EXPECT_EQ(picker.GetTime(), set);
            EXPECT_TRUE(testutil::CloseCalendar(*popup));
            EXPECT_EQ(picker.GetTime(), set);
            EXPECT_TRUE(host.notes.empty());
        }
    }
}

// Left and Right move between the fields, each marked whole, and stop at the ends; the value
// stays. The same for every format the picker has.
TEST(DateTimeCtrl, LeftAndRightMoveBetweenTheFields) {
    // The single-digit day and hour tell the formats apart: the day reads "05" in the short date
    // and "5" in the long one, and the hour reads "9".
    const QDateTime set(QDate(2026, 12, 5), QTime(9, 30, 7));
    struct Case {
        DWORD style;
        QStringList fields;  // as shown, left to right
        // The second field is the month in the date formats, giving 5 January, and the minute in
        // the time format, giving 9:01:07.
        QDateTime typed;     // with "01" typed into the second field
    };
    const Case cases[] = {
        {0, {"2026", "12", "05"}, QDateTime(QDate(2026, 1, 5), set.time())},
        {DTS_LONGDATEFORMAT, {"2026", "12", "5"}, QDateTime(QDate(2026, 1, 5), set.time())},
        {DTS_TIMEFORMAT | DTS_UPDOWN, {"9", "30", "07"}, QDateTime(set.date(), QTime(9, 1, 7))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        DateTimeHost host;
        ASSERT_TRUE(host.Create(WS_POPUP, Rect{100, 100, 400, 140}, nullptr));
        DateTimeCtrl picker;
        ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_TABSTOP | c.style, Rect{10, 10, 200, 32}, &host, 1013));
        testutil::ShowActive(host);
        picker.SetTime(set);
        testutil::FocusIn(&picker);
        QDateTimeEdit* edit = picker.QtEdit();
        auto* line = edit->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        edit->setCurrentSectionIndex(0);
        // Making a section current doesn't by itself promise that it is selected, so the first
        // field is marked explicitly as the starting state.
        edit->setSelectedSection(edit->sectionAt(0));
        // Right to the last field and once more, then Left back to the first and once more.
        const int last = int(c.fields.size()) - 1;
        // With three fields, last is 2 and the expected positions run 1, 2, 2, 1, 0, 0. The
        // repeated 2 and 0 show that the keys stop at the ends and neither wrap around nor leave
        // the picker.
        const std::vector<std::pair<Qt::Key, int>> steps = {
            {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, last}, {Qt::Key_Left, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0}};
        for (const auto& [key, field] : steps) {
            // Goes to the window and not to the edit, so the key also has to get past any handling
            // of arrow keys on the way to the focused control.
            QTest::keyClick(host.GetWidget()->windowHandle(), key);
            EXPECT_EQ(edit->currentSectionIndex(), field) << (key == Qt::Key_Right ? "Right" : "Left");
            EXPECT_EQ(line->selectedText(), c.fields[field]) << "the field marked whole";
        }
        EXPECT_EQ(picker.GetTime(), set);
        EXPECT_TRUE(host.notes.empty());
        // Typed digits go to the field moved to.
        QTest::keyClick(host.GetWidget()->windowHandle(), Qt::Key_Right);
        // Two keys make up one entry: after "0" the field must still be waiting for the second
        // digit, so that "01" ends as 1.
        QTest::keyClick(host.GetWidget()->windowHandle(), '0');
        QTest::keyClick(host.GetWidget()->windowHandle(), '1');
        EXPECT_EQ(picker.GetTime(), c.typed) << "the second field took the digits";
    }
}

TEST(DateTimeCtrl, TheCalendarOpensUnderTheEdgeTheStyleNamesAndStaysOnTheScreen) {
    // Leaves out areas reserved by the desktop, such as a task bar, so the screen edges meant here
    // are those of the usable area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        DWORD style;
        int hostX;  // from the screen's left edge; negative from its right edge
        enum { kLeftEdges, kRightEdges, kScreenLeft, kScreenRight } expected;
    };
    const Case cases[] = {
        {"short date, in the middle", WS_VISIBLE, 200, Case::kLeftEdges},
        {"right-aligned, in the middle", WS_VISIBLE | DTS_RIGHTALIGN, 200, Case::kRightEdges},
        {"right-aligned long date", WS_VISIBLE | DTS_RIGHTALIGN | DTS_LONGDATEFORMAT, 200, Case::kRightEdges},
        // Too near the screen's edge for the calendar to meet the picker's edge.
        {"right-aligned, at the screen's left edge", WS_VISIBLE | DTS_RIGHTALIGN, 0, Case::kScreenLeft},
        {"short date, at the screen's right edge", WS_VISIBLE, -150, Case::kScreenRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DateTimeHost host;
        // right() is the last column inside the screen, so 1 is added to count from the edge. On a
        // screen with columns 0 to 1919, -150 gives x = 1920 - 150 = 1770, and the 150 wide host
        // ends exactly at the edge.
        const int x = c.hostX >= 0 ? screen.left() + c.hostX : screen.right() + 1 + c.hostX;
        ASSERT_TRUE(host.Create(WS_POPUP, Rect{x, screen.top() + 100, x + 150, screen.top() + 140}, nullptr));
        DateTimeCtrl picker;
        ASSERT_TRUE(picker.Create(c.style, Rect{5, 5, 100, 27}, &host, 1013));
        host.ShowWindow(SW_SHOW);
        QWidget* popup = testutil::OpenCalendar(picker);
        ASSERT_NE(popup, nullptr);
        // Mapped to global coordinates, because the calendar is a top-level window and its
        // geometry is in those.
        const QRect edit(picker.QtEdit()->mapToGlobal(QPoint(0, 0)), picker.QtEdit()->size());
        const QRect calendar = popup->geometry();
        // A precondition for the cases below: if both had the same width, left and right alignment
        // would give the same place and the test would prove nothing.
        ASSERT_GT(calendar.width(), edit.width()) << "the calendar is wider than the picker";
        // bottom() is the last row inside the edit, so the calendar's first row overlaps it by one
        // pixel.
        EXPECT_EQ(calendar.top(), edit.bottom()) << "from the picker's bottom line down, as Qt places it";
        switch (c.expected) {
        case Case::kLeftEdges: EXPECT_EQ(calendar.left(), edit.left()); break;
        case Case::kRightEdges: EXPECT_EQ(calendar.right(), edit.right()); break;
        case Case::kScreenLeft: EXPECT_EQ(calendar.left(), screen.left()); break;
        // Only bounds are checked here: the calendar must stay on the screen and therefore start
        // further left than the picker, but it needn't touch the screen's edge.
        case Case::kScreenRight:
            EXPECT_LE(calendar.right(), screen.right());
            EXPECT_LT(calendar.left(), edit.left());
            break;
        }
        // Again, as the calendar is shown a second time.
        EXPECT_TRUE(testutil::CloseCalendar(*popup));
        // The second opening must reuse the same popup window and place it again exactly where it
        // was.
        ASSERT_EQ(testutil::OpenCalendar(picker), popup);
        EXPECT_EQ(popup->geometry(), calendar);
        EXPECT_TRUE(testutil::CloseCalendar(*popup));
    }
}

namespace {

// Keys as the window system hands them over: to the active window, for its focus.
void PickerKeys(DateTimeHost& host, const QString& keys) {
    for (const QChar key : keys) {
        if (key == u'>') QTest::keyClick(host.GetWidget()->windowHandle(), Qt::Key_Right);
        else if (key == u'^') QTest::keyClick(host.GetWidget()->windowHandle(), Qt::Key_Up);
        else if (key == u'v') QTest::keyClick(host.GetWidget()->windowHandle(), Qt::Key_Down);
        else QTest::keyClick(host.GetWidget()->windowHandle(), key.toLatin1());
    }
}

}  // namespace

// Digits typed go to the field that has the focus, as the system's picker takes them, however
// the picker got the focus: by Tab from the window's other stop, or by a click on a field.
TEST(DateTimeCtrl, TypedDigitsGoToTheFocusedField) {
    const QDateTime set(QDate(2026, 12, 5), QTime(9, 30, 7));
    const struct {
        const char* name;
        bool byClick;      // else by Tab
        // The zeros in the Tab rows aren't read.
        int clickedField;  // by click: the field clicked
        const char* keys;
        QDate typed;
    } cases[] = {
        {"Tab, a year", false, 0, "2025", QDate(2025, 12, 5)},
        {"Tab, a year, Right, a month", false, 0, "2024>03", QDate(2024, 3, 5)},
        {"Tab, Right twice, a day", false, 0, ">>17", QDate(2026, 12, 17)},
        {"a click on the month", true, 1, "07", QDate(2026, 7, 5)},
        {"a click on the day", true, 2, "28", QDate(2026, 12, 28)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DateTimeHost host;
        ASSERT_TRUE(host.Create(WS_POPUP, Rect{100, 100, 400, 140}, nullptr));
        DateTimeCtrl picker;
        ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 200, 32}, &host, 1013));
        testutil::ShowActive(host);
        picker.SetTime(set);
        QDateTimeEdit* edit = picker.QtEdit();
        // The two ways in differ in where typing starts: Tab has to begin at the year, while a
        // click has to begin at the field under the mouse.
        if (c.byClick) {
            auto* line = edit->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            // Between two digits of the field in "2026-12-05": the year at 0-3, the month at
            // 5-6, the day at 8-9.
            const int at = c.clickedField == 0 ? 2 : c.clickedField == 1 ? 6 : 9;
            // The text starts at the left of the edit's contents, after the line edit's margin.
            const int left = line->contentsRect().left() + line->textMargins().left() + 2;
            // The x position is the width of the text before the target character. For the month
            // that text is "2026-1", so the click lands between the two digits of "12" and clear
            // of the dashes.
            QTest::mouseClick(line, Qt::LeftButton, {},
                              QPoint(left + line->fontMetrics().horizontalAdvance(line->text().left(at)), line->height() / 2));
        } else {
            // The reason passed is the one Qt gives for a real Tab key, so the edit treats the
            // focus as arriving by keyboard.
            picker.GetWidget()->setFocus(Qt::TabFocusReason);
        }
        // No key may be sent earlier, since keys go to whatever the window has focused at that
        // moment.
        ASSERT_TRUE(testutil::WaitUntil([&] { return edit->hasFocus(); }));
        PickerKeys(host, QString::fromLatin1(c.keys));
        EXPECT_EQ(picker.GetTime().date().toString(Qt::ISODate), c.typed.toString(Qt::ISODate));
        // The time isn't shown in this format and must survive typing in any of the date's fields.
        EXPECT_EQ(picker.GetTime().time(), set.time());
        EXPECT_FALSE(host.notes.empty()) << "a typed change is the user's";
    }
}

// Stepping the year from 29 February ends on 28 February and stepping back stays on the 28th, as
// the system's picker steps: no field remembers a day the month lacked. Every step is the user's.
TEST(DateTimeCtrl, SteppingTheYearFromTheTwentyNinthOfFebruaryGivesTheTwentyEighthBothWays) {
    const struct {
        // The keys chain, each starting from the previous result. "^^^^" passes 2025-02-28 first
        // and so ends on 28 February 2028, although 2028 has a 29th.
        const char* keys;  // from the year field of 2024-02-29
        QDate after;
    } cases[] = {
        {"^", QDate(2025, 2, 28)},
        {"^v", QDate(2024, 2, 28)},
        {"v", QDate(2023, 2, 28)},
        {"v^", QDate(2024, 2, 28)},
        {"^^^^", QDate(2028, 2, 28)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        DateTimeHost host;
        ASSERT_TRUE(host.Create(WS_POPUP, Rect{100, 100, 400, 140}, nullptr));
        DateTimeCtrl picker;
        ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 200, 32}, &host, 1013));
        testutil::ShowActive(host);
        picker.SetTime(QDateTime(QDate(2024, 2, 29), QTime(8, 0, 0)));
        testutil::FocusIn(&picker);
        // Up and Down act on the current section, so the year is chosen before the keys are sent.
        picker.QtEdit()->setCurrentSectionIndex(0);
        PickerKeys(host, QString::fromLatin1(c.keys));
        EXPECT_EQ(picker.GetTime().toString(Qt::ISODate), QDateTime(c.after, QTime(8, 0, 0)).toString(Qt::ISODate));
        EXPECT_EQ(picker.QtEdit()->currentSectionIndex(), 0) << "the year field keeps the focus";
        // Each character is one step and must send exactly one notification, so "^v" gives two.
        // SetTime above adds none, which keeps the count equal to the string's length.
        EXPECT_EQ(int(host.notes.size()), int(std::strlen(c.keys)));
    }
}
