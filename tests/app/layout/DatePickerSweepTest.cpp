// Every date picker of every page and dialog of every module with its calendar opened, as a
// clerk opens it, with F4, Alt+Down or the drop button: the month and day names are Chinese, no
// key changes the date, and the calendar opens below the picker, under its left edge, or under
// its right edge where the picker's style is DTS_RIGHTALIGN. Right and Left go through the fields.
#include "Dlg_Date.h"
#include "ModuleDialogs.h"
#include "ModuleTest.h"
#include "Modules.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using PickerKey = QPair<int, int>;  // template id, picker id

// The pickers with a drop-down calendar that the templates define, each with whether its
// calendar is right-aligned.
QMap<PickerKey, bool> CalendarPickersOf(const QList<const DialogTemplate*>& templates) {
    QMap<PickerKey, bool> pickers;
    for (const DialogTemplate* tpl : templates) {
        for (const DlgItemTemplate& item : tpl->items) {
            if (item.kind != CtlKind::DateTime || (item.style & DTS_UPDOWN)) continue;
            pickers.insert({tpl->id, item.id}, (item.style & DTS_RIGHTALIGN) != 0);
        }
    }
    return pickers;
}

const QStringList kChineseMonths = {"一月", "二月", "三月", "四月", "五月", "六月",
                                    "七月", "八月", "九月", "十月", "十一月", "十二月"};
// The week begins on Sunday in China.
const QStringList kChineseDays = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

class DatePickerSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    DatePickerSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

std::string DatePickerModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

}  // namespace

TEST_P(DatePickerSweepTest, KeysAndTheDropButtonOpenChineseCalendarsUnderTheEdgeTheStyleNames) {
    const DatePickerSweep sweep = SweepDatePickers(DialogsOfModule(GetParam()));
    const QMap<PickerKey, bool> defined = CalendarPickersOf(sweep.templates);
    QSet<PickerKey> opened;
    int rightAligned = 0;
    int usable = 0;
    for (const SeenDatePicker& seen : sweep.pickers) {
        if (seen.style & DTS_UPDOWN) continue;  // a time of day: up-down buttons, no calendar
        const PickerKey key{seen.templateId, seen.id};
        SCOPED_TRACE(seen.window.toStdString() + ", picker " + std::to_string(seen.id));
        // The keys: F4 and Alt+Down open the calendar in Chinese, Right and Left go through the
        // fields, and none of it changes the value.
        ASSERT_EQ(seen.keyOpenings.size(), 2);
        for (const SeenDatePicker::KeyOpening& opening : seen.keyOpenings) {
            EXPECT_TRUE(opening.opened) << opening.key << " opens no calendar";
            EXPECT_TRUE(opening.valueKept) << opening.key << " changed the value";
            if (!opening.opened) continue;
            EXPECT_TRUE(kChineseMonths.contains(opening.view.month)) << opening.key << ": month " << opening.view.month.toStdString();
            EXPECT_EQ(opening.view.dayNames, kChineseDays) << opening.key;
        }
        EXPECT_EQ(seen.sections, 3) << "year, month and day";
        QList<int> fields;
        for (int i = 1; i < seen.sections; ++i) fields << i;
        for (int i = seen.sections - 2; i >= 0; --i) fields << i;
        EXPECT_EQ(seen.fieldsByArrows, fields) << "Right to the last field, Left back to the first";
        EXPECT_TRUE(seen.valueKeptByKeys);
        EXPECT_TRUE(seen.opened) << "the drop button opens no calendar";
        if (!seen.opened) continue;
        opened << key;
        usable += seen.usable ? 1 : 0;
        const bool styled = (seen.style & DTS_RIGHTALIGN) != 0;
        if (defined.contains(key)) EXPECT_EQ(styled, defined.value(key)) << "the picker has the style its template gives it";

        EXPECT_TRUE(kChineseMonths.contains(seen.view.month)) << "month " << seen.view.month.toStdString();
        EXPECT_EQ(seen.view.dayNames, kChineseDays);
        EXPECT_EQ(seen.calendar.top(), seen.picker.bottom()) << "from the picker's bottom line down";
        EXPECT_TRUE(seen.screen.contains(seen.calendar)) << "on the screen";
        if (styled) {
            ++rightAligned;
            EXPECT_EQ(seen.calendar.right(), seen.picker.right()) << "right edges meet";
        } else {
            EXPECT_EQ(seen.calendar.left(), seen.picker.left()) << "left edges meet";
        }
    }
    // Every picker the swept templates define was found and opened, so none where the templates
    // ask for a right-aligned calendar goes unchecked.
    int rightAlignedDefined = 0;
    for (auto it = defined.begin(); it != defined.end(); ++it) {
        EXPECT_TRUE(opened.contains(it.key())) << "template " << it.key().first << ", picker " << it.key().second
                                               << ": not found on its window";
        rightAlignedDefined += it.value() ? 1 : 0;
    }
    EXPECT_GE(rightAligned, rightAlignedDefined);
    std::printf("module %d: %d date pickers opened (%d usable as the windows leave them), %d right-aligned\n",
                Table().number, int(opened.size()), usable, rightAligned);
}

INSTANTIATE_TEST_SUITE_P(AllModules, DatePickerSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         DatePickerModuleName);

// The templates of the sources ask for right-aligned calendars, and the reading above sees it:
// the sweep cannot pass for want of such pickers.
TEST(DatePickerSweepTemplates, TheDateDialogAsksForARightAlignedCalendar) {
    QList<const DialogTemplate*> all;
    for (const FolderTemplate& entry : EveryDialogTemplate()) all << entry.dialog.dialog;
    const QMap<PickerKey, bool> pickers = CalendarPickersOf(all);
    const PickerKey date{Dlg_Date::kTemplate.id, 1013};
    ASSERT_TRUE(pickers.contains(date));
    EXPECT_TRUE(pickers.value(date));
    int rightAligned = 0;
    for (bool right : pickers) rightAligned += right ? 1 : 0;
    EXPECT_GT(pickers.size(), rightAligned) << "and others ask for a left-aligned one";
}
