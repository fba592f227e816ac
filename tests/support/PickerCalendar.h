#pragma once
// A date picker's drop-down calendar opened and read as a user meets it, for suites that link the
// platform layer: a press of the left button on the picker's drop button, then what the calendar
// shows (the names in its navigation bar and its header row), and Esc to close it.
#include "DateTimeCtrl.h"
#include "TestUtil.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace testutil {

// The picker's drop button, in the picker's coordinates.
inline QRect CalendarDropButton(QDateTimeEdit& edit) {
    QStyleOptionComboBox option;
    option.initFrom(&edit);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return edit.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &edit);
}

// Presses and releases the left button on the drop button (the release goes to the calendar,
// which holds the mouse once it shows). The calendar's window once it shows, else nullptr.
inline QWidget* OpenCalendar(DateTimeCtrl& picker) {
    QDateTimeEdit* edit = picker.QtEdit();
    if (!edit || !edit->calendarPopup()) return nullptr;
    // A window activated meanwhile would close the calendar at once: such events come first.
    QCoreApplication::processEvents();
    // The offscreen platform gives every top-level window, pop-ups too, a frame of 2 px that it
    // does not draw, and shows a window that far off its place or not depending on how it was
    // moved. A pop-up has no frame on a real screen; told so, it shows where the client put it.
    QCalendarWidget* calendar = edit->calendarWidget();
    if (calendar && calendar->window() != edit->window()) calendar->window()->setWindowFlag(Qt::FramelessWindowHint);
    const QPoint at = CalendarDropButton(*edit).center();
    QTest::mousePress(edit, Qt::LeftButton, {}, at);
    QWidget* popup = calendar ? calendar->window() : nullptr;
    if (!popup || popup == edit->window() || !popup->isVisible()) {
        QTest::mouseRelease(edit, Qt::LeftButton, {}, at);
        return nullptr;
    }
    QTest::mouseRelease(popup, Qt::LeftButton, {}, popup->mapFromGlobal(edit->mapToGlobal(at)));
    QCoreApplication::processEvents();
    return popup->isVisible() ? popup : nullptr;
}

// The picker focused in its active window and `key` pressed as the keyboard gives it (F4,
// Alt+Down). The calendar's window once it shows, else nullptr.
inline QWidget* OpenCalendarByKey(DateTimeCtrl& picker, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QDateTimeEdit* edit = picker.QtEdit();
    if (!edit) return nullptr;
    QWidget* window = edit->window();
    QApplication::setActiveWindow(window);
    edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(window->windowHandle(), key, modifiers);
    QCoreApplication::processEvents();
    // Looked for, not asked for: asking the picker for its calendar would make one.
    auto* calendar = edit->findChild<QCalendarWidget*>();
    QWidget* popup = calendar ? calendar->window() : nullptr;
    return popup && popup != window && popup->isVisible() ? popup : nullptr;
}

// What the calendar shows in words.
struct CalendarView {
    QString month;         // the navigation bar's month button
    QString year;          // its year button
    QStringList dayNames;  // the header row, left to right
};

inline CalendarView ReadCalendar(QWidget& popup) {
    CalendarView view;
    auto* calendar = popup.findChild<QCalendarWidget*>();
    if (!calendar) return view;
    if (auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))) view.month = month->text();
    if (auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))) view.year = year->text();
    if (auto* table = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
        const QAbstractItemModel* model = table->model();
        for (int column = 0; model && column < model->columnCount(); ++column) {
            if (!table->isColumnHidden(column)) view.dayNames << model->data(model->index(0, column)).toString();
        }
    }
    return view;
}

// Esc in the calendar, as a user leaves it without picking; true once it is gone.
inline bool CloseCalendar(QWidget& popup) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &popup) target = &popup;
    QTest::keyClick(target, Qt::Key_Escape);
    return WaitUntil([&] { return !popup.isVisible(); }, 2000);
}

}  // namespace testutil
