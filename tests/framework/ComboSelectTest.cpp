// Selecting a combo box item by a stored record's text: the equal item first, then the prefix
// search by the caller's rule; by the value in the items' data, and the value a text names.
#include "ComboBox.h"
#include "ComboSelect.h"
#include "Dialog.h"
#include "Gbk.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Without CBS_SORT the items stay in the order they are added, so the indexes expected below are
// insertion positions.
constexpr DlgItemTemplate kComboItems[] = {
    {1001, CtlKind::ComboBox, "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 5, 5, 80, 60},
};
const DialogTemplate kComboTemplate{991, WS_POPUP, "宋体", 9, 0, 0, 100, 80, "", PackedItems<kComboItems>};

}  // namespace

// The rule's startAfter is the item after which the search begins, and -1 begins at the top. For
// "ab" against Ab and aB no item is equal byte for byte, so the folded search gives 1 after item 0
// but 0 from the top. A fallback of 5 lies outside a list of two and selects nothing, as does any
// fallback in an empty list.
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
        // A new dialog for each case keeps the items of the case before out of the list.
        Dialog dialog(kComboTemplate);
        ASSERT_TRUE(dialog.Create(nullptr));
        auto* combo = dialog.GetDlgItemAs<ComboBox>(1001);
        ASSERT_NE(combo, nullptr);
        for (const QString& item : c.items) combo->AddString(testutil::Gbk(item));
        // Starting on the last item makes a result of 0 or -1 provable: a call that left the
        // selection alone would fail there.
        combo->SetCurSel(c.items.isEmpty() ? -1 : int(c.items.size()) - 1);
        EXPECT_EQ(ComboSelect::ByText(*combo, testutil::Gbk(c.text), c.rule), c.selected) << c.text.toStdString();
        EXPECT_EQ(combo->GetCurSel(), c.selected);
    }
}

TEST(ComboSelect, ByTheValueInTheItemsDataAndTheValueATextNames) {
    Dialog dialog(kComboTemplate);
    ASSERT_TRUE(dialog.Create(nullptr));
    auto* combo = dialog.GetDlgItemAs<ComboBox>(1001);
    ASSERT_NE(combo, nullptr);
    const struct {
        const char* text;
        // Two items share the value 7, so the start of the walk decides which one is found.
        DWORD_PTR value;
    } items[] = {{"宋体", 7}, {"黑体", 9}, {"Arial", 7}, {"宋体-18030", 12}};
    for (const auto& item : items) combo->SetItemData(combo->AddString(testutil::Gbk(item.text)), item.value);

    EXPECT_TRUE(ComboSelect::ByValue(*combo, 9));
    EXPECT_EQ(combo->GetCurSel(), 1);
    // From item 1 the walk passes 黑体 with 9 and stops at Arial, index 2; 宋体 at index 0 also has 7
    // but lies before the start.
    EXPECT_TRUE(ComboSelect::ByValue(*combo, 7, 1)) << "the walk starts at the given item";
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_FALSE(ComboSelect::ByValue(*combo, 5));
    EXPECT_EQ(combo->GetCurSel(), 2) << "nothing matched: the selection stays";
    // The only 9 is at index 1, and the walk does not wrap round to it.
    EXPECT_FALSE(ComboSelect::ByValue(*combo, 9, 2));

    using ComboSelect::TextRule;
    EXPECT_EQ(ComboSelect::ValueOfText(*combo, testutil::Gbk("宋体"), TextRule::Exact), DWORD_PTR(7));
    EXPECT_EQ(ComboSelect::ValueOfText(*combo, "arial", TextRule::Exact), DWORD_PTR(7)) << "ASCII letters folded";
    EXPECT_EQ(ComboSelect::ValueOfText(*combo, "Ari", TextRule::Exact), std::nullopt);
    EXPECT_EQ(ComboSelect::ValueOfText(*combo, "Ari", TextRule::Prefix), DWORD_PTR(7));
    // The text is longer than item 0, so only 宋体-18030 begins with it.
    EXPECT_EQ(ComboSelect::ValueOfText(*combo, testutil::Gbk("宋体-"), TextRule::Prefix), DWORD_PTR(12));
    EXPECT_EQ(ComboSelect::ValueOfText(*combo, testutil::Gbk("楷体"), TextRule::Prefix), std::nullopt);
    EXPECT_EQ(combo->GetCurSel(), 2) << "reading a value selects nothing";
}
