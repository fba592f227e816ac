// ModuleTest::SweepDatePickers: every date picker's calendar opened as a user opens it.
#include "ModuleTest.h"

#include "DateTimeCtrl.h"
#include "Dialog.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <vector>

namespace {

// One picker with the name and template of the dialog around it. The pointer is borrowed from the
// window tree, so it must be used while that page or dialog is alive.
struct FoundPicker {
    DateTimeCtrl* picker = nullptr;
    QString window;
    int templateId = 0;
};

// The pickers among the window's descendants, each named by the innermost dialog that holds it;
// the templates of those dialogs join `templates`.
void CollectDatePickers(Wnd& window, const QString& name, int templateId, std::vector<FoundPicker>& found,
                        QList<const DialogTemplate*>& templates) {
    for (Wnd* child : window.Children()) {
        // A picker is a leaf: its own children are not searched.
        if (auto* picker = dynamic_cast<DateTimeCtrl*>(child)) {
            found.push_back({picker, name, templateId});
            continue;
        }
        if (auto* inner = dynamic_cast<Dialog*>(child)) {
            if (!templates.contains(&inner->GetTemplate())) templates << &inner->GetTemplate();
            // The name grows with each nested dialog: template 130 inside "page 7" gives "page 7 /
            // dialog 130", and its pickers carry 130 as their templateId.
            CollectDatePickers(*inner, name + QStringLiteral(" / dialog %1").arg(inner->GetTemplateId()),
                               inner->GetTemplateId(), found, templates);
            continue;
        }
        // A plain container is no dialog, so its pickers keep the outer name and templateId.
        CollectDatePickers(*child, name, templateId, found, templates);
    }
}

// Opens the picker's calendar and reads what it shows; Seen is ModuleTest::SeenDatePicker, which
// only the fixture names.
template <class Seen>
Seen OpenDatePicker(const FoundPicker& found) {
    Seen seen;
    seen.window = found.window;
    seen.templateId = found.templateId;
    seen.id = found.picker->GetDlgCtrlID();
    seen.style = found.picker->GetStyle();
    QDateTimeEdit* edit = found.picker->QtEdit();
    // A picker without a drop-down calendar is still reported, with its id and style, but nothing
    // is opened.
    if (!edit || !edit->calendarPopup()) return seen;
    // Taken before the picker is shown and enabled below, so it tells what a user would have
    // found.
    seen.usable = edit->isVisible() && edit->isEnabled();
    const bool hidden = edit->isHidden();
    const bool disabled = !edit->isEnabled();
    if (hidden) edit->show();
    if (disabled) edit->setEnabled(true);

    QWidget* top = edit->window();
    const QPoint topWas = top->pos();
    QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    seen.screen = screen->availableGeometry();
    const QPoint middle = edit->mapToGlobal(edit->rect().center());
    // Moves the whole window so that the picker's middle lies at the screen's centre, leaving room
    // for the calendar on every side. With the window at (100,50), the picker's middle at
    // (300,200) and the centre at (960,540), the window goes to (760,390).
    top->move(topWas + seen.screen.center() - middle);

    // Measured after the move, in global coordinates like the calendar's geometry, so the two can
    // be compared.
    seen.picker = QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    // The keys first, so that the first opening of a calendar not yet made is by a key.
    const QDateTime value = found.picker->GetTime();
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F4, Qt::KeyboardModifiers{}},
                                         std::pair{Qt::Key_Down, Qt::KeyboardModifiers{Qt::AltModifier}}}) {
        typename Seen::KeyOpening opening;
        opening.key = key == Qt::Key_F4 ? "F4" : "Alt+Down";
        if (QWidget* popup = testutil::OpenCalendarByKey(*found.picker, key, modifiers)) {
            opening.opened = true;
            opening.view = testutil::ReadCalendar(*popup);
            // Closed before the next key is tried, so that each opening starts from a closed
            // calendar.
            EXPECT_TRUE(testutil::CloseCalendar(*popup)) << seen.window.toStdString() << " picker " << seen.id;
        }
        // Recorded whether or not the calendar opened: a key that opens nothing must not change
        // the date either.
        opening.valueKept = found.picker->GetTime() == value;
        seen.keyOpenings << opening;
    }
    // Right from the first field to the last and Left back.
    QApplication::setActiveWindow(edit->window());
    edit->setFocus(Qt::OtherFocusReason);
    // Without the focus the arrows would go to another widget, so the walk is skipped and
    // fieldsByArrows stays empty.
    if (edit->hasFocus()) {
        edit->setCurrentSectionIndex(0);
        QWindow* window = edit->window()->windowHandle();
        // With three fields, Right should give 1, 2 and Left 1, 0, so the list reads 1, 2, 1, 0.
        // The start at field 0 is not recorded.
        for (int i = 1; i < edit->sectionCount(); ++i) {
            QTest::keyClick(window, Qt::Key_Right);
            seen.fieldsByArrows << edit->currentSectionIndex();
        }
        for (int i = edit->sectionCount() - 2; i >= 0; --i) {
            QTest::keyClick(window, Qt::Key_Left);
            seen.fieldsByArrows << edit->currentSectionIndex();
        }
        seen.sections = edit->sectionCount();
    }
    // Compared with the value read before the first key, so it covers the calendar keys and the
    // arrows together.
    seen.valueKeptByKeys = found.picker->GetTime() == value;
    if (QWidget* popup = testutil::OpenCalendar(*found.picker)) {
        seen.opened = true;
        seen.calendar = popup->geometry();
        seen.view = testutil::ReadCalendar(*popup);
        EXPECT_TRUE(testutil::CloseCalendar(*popup)) << seen.window.toStdString() << " picker " << seen.id;
    }

    // The position, enabled state and visibility go back to what they were, so the next picker in
    // the same window is met as the program left it.
    top->move(topWas);
    if (disabled) edit->setEnabled(false);
    if (hidden) edit->hide();
    return seen;
}

}  // namespace

// Walks the module's pages first and then its dialogs, adding to one sweep. The templates met on
// the way are collected once each, compared by address, whether or not they hold a picker.
ModuleTest::DatePickerSweep ModuleTest::SweepDatePickers(const QList<layout::NamedTemplate>& dialogs) {
    DatePickerSweep sweep;
    QList<const DialogTemplate*> pageTemplates;
    if (!ShowEveryPage([&](int id, ModulePage& page) {
            pageTemplates << &page.GetTemplate();
            if (!sweep.templates.contains(&page.GetTemplate())) sweep.templates << &page.GetTemplate();
            std::vector<FoundPicker> found;
            CollectDatePickers(page, QStringLiteral("page %1").arg(id), page.GetTemplateId(), found, sweep.templates);
            // Driven inside the callback, while the page that owns the pickers is on show.
            for (const FoundPicker& picker : found) sweep.pickers << OpenDatePicker<SeenDatePicker>(picker);
        })) {
        // When the pages cannot all be shown, the dialogs are left out and the caller gets what
        // was gathered so far.
        return sweep;
    }
    MakeEveryDialog(dialogs, pageTemplates, [&](const layout::NamedTemplate& named, Dialog& dialog) {
        dialog.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(dialog.GetWidget());
        // Keyboard focus needs an active window, so the dialog must be active before its pickers
        // are driven.
        EXPECT_TRUE(testutil::WaitUntil([&] { return dialog.GetWidget()->isActiveWindow(); })) << named.name;
        if (!sweep.templates.contains(named.dialog)) sweep.templates << named.dialog;
        std::vector<FoundPicker> found;
        CollectDatePickers(dialog, QStringLiteral("dialog ") + QLatin1String(named.name), named.dialog->id, found,
                           sweep.templates);
        for (const FoundPicker& picker : found) sweep.pickers << OpenDatePicker<SeenDatePicker>(picker);
    });
    return sweep;
}
