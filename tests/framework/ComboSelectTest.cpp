// Selecting a combo box item by a stored record's text: the equal item first, then the prefix
// search by the caller's rule.
#include "ComboBox.h"
#include "ComboSelect.h"
#include "Dialog.h"
#include "Gbk.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const DlgItemTemplate kItems[] = {
    {1001, CtlKind::ComboBox, "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 5, 5, 80, 60},
};
const DialogTemplate kTemplate{991, WS_POPUP, "宋体", 9, 0, 0, 100, 80, "", kItems};

}  // namespace

TEST(ComboSelect, TheEqualItemWinsThenThePrefixSearchByTheRule) {
    const struct {
        QStringList items;
        QString text;
        ComboSelect::Rule rule;
        int selected;
    } cases[] = {
        {{"城区", "城区东"}, "城区", {.startAfter = 0, .fallback = 0}, 0},
        {{"城区东", "城区"}, "城区", {.startAfter = 0, .fallback = 0}, 1},
        {{"城区东", "城区西"}, "城区", {.startAfter = 0, .fallback = 0}, 1},   // prefix after item 0
        {{"城区东", "城区西"}, "城区", {.startAfter = -1, .fallback = 0}, 0},  // prefix from the top
        {{"Ab", "aB"}, "ab", {.startAfter = 0, .fallback = 0}, 1},             // equal, case folded, after item 0
        {{"Ab", "aB"}, "ab", {.startAfter = -1, .fallback = 0}, 0},
        {{"甲", "乙"}, "丙", {.startAfter = 0, .fallback = 0}, 0},
        {{"甲", "乙"}, "丙", {.startAfter = 0, .fallback = -1}, -1},
        {{"甲", "乙"}, "丙", {.startAfter = 0, .fallback = 5}, -1},
        {{}, "丙", {.startAfter = 0, .fallback = 0}, -1},
    };
    for (const auto& c : cases) {
        Dialog dialog(kTemplate);
        ASSERT_TRUE(dialog.Create(nullptr));
        auto* combo = dialog.GetDlgItemAs<ComboBox>(1001);
        ASSERT_NE(combo, nullptr);
        for (const QString& item : c.items) combo->AddString(testutil::Gbk(item));
        combo->SetCurSel(c.items.isEmpty() ? -1 : int(c.items.size()) - 1);
        EXPECT_EQ(ComboSelect::ByText(*combo, testutil::Gbk(c.text), c.rule), c.selected) << c.text.toStdString();
        EXPECT_EQ(combo->GetCurSel(), c.selected);
    }
}
