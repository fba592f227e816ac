/*
 * Checks ComboBox, a Win32-style combo over QComboBox whose texts are GBK bytes. The tests cover
 * item data, searching, sorting, bulk refills, keyboard and mouse selection, sizes and typed text.
 * ComboFixture supplies a shown host that records notifications, which lets most tests also prove
 * that changes made by code stay silent. The refill tests compare a combo filled in one call with
 * a second one filled step by step, so the step-by-step calls define the right result.
 */
#include "ComboBox.h"

#include "CommandHost.h"
#include "Gbk.h"
#include "WndActivation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using testutil::CommandHost;
using testutil::Gbk;

// The host is declared before the combo, so the combo is destroyed first. The font is set on the
// host before the combo is created, with a fixed pixel size so that heights do not depend on the
// desktop's settings.
struct ComboFixture {
    CommandHost host;
    ComboBox combo;
    // The height covers the closed box and its dropped list together, as in Win32.
    explicit ComboFixture(DWORD style = CBS_DROPDOWNLIST, int height = 120) {
        host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr);
        QFont font("WenQuanYi Zen Hei");
        font.setPixelSize(12);
        host.GetWidget()->setFont(font);
        combo.Create(style | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, Rect{10, 10, 160, 10 + height}, &host, 1013);
        host.ShowWindow(SW_SHOW);
    }
    void Fill(std::initializer_list<const char*> items) {
        for (const char* i : items) combo.AddString(Gbk(i));
    }
};

}  // namespace

TEST(ComboBox, ItemsDataAndSelection) {
    ComboFixture f;
    EXPECT_EQ(f.combo.AddString(Gbk("营业厅")), 0);
    EXPECT_EQ(f.combo.AddString(Gbk("银行")), 1);
    EXPECT_EQ(f.combo.GetCurSel(), CB_ERR) << "adding items selects nothing";
    // Inserting at the top moves the other two down: 全部 is 0, 营业厅 is 1 and 银行 is 2 from here on.
    EXPECT_EQ(f.combo.InsertString(0, Gbk("全部")), 0);
    EXPECT_EQ(f.combo.InsertString(9, "x"), CB_ERR);
    EXPECT_EQ(f.combo.GetCount(), 3);
    EXPECT_EQ(f.combo.SetItemData(2, 7052), 0);
    EXPECT_EQ(f.combo.GetItemData(2), DWORD_PTR(7052));
    EXPECT_EQ(f.combo.GetItemData(0), DWORD_PTR(0));
    EXPECT_EQ(f.combo.GetItemData(3), DWORD_PTR(CB_ERR));
    EXPECT_EQ(f.combo.GetLBText(1), Gbk("营业厅"));
    // The length counts GBK bytes, not characters: three hanzi of two bytes each.
    EXPECT_EQ(f.combo.GetLBTextLen(1), 6);
    EXPECT_EQ(f.combo.GetLBText(5), QByteArray());

    EXPECT_EQ(f.combo.SetCurSel(2), 2);
    EXPECT_EQ(f.combo.GetCurSel(), 2);
    EXPECT_EQ(f.combo.GetWindowText(), Gbk("银行"));
    EXPECT_EQ(f.combo.SendMessage(CB_GETCURSEL), 2);
    // Clearing the selection returns CB_ERR even though it worked, the same value as a refused
    // index, so the two calls after it check the real outcome.
    EXPECT_EQ(f.combo.SetCurSel(-1), CB_ERR);
    EXPECT_EQ(f.combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(f.combo.GetWindowText(), QByteArray());
    EXPECT_EQ(f.combo.SetCurSel(3), CB_ERR);

    f.combo.SetCurSel(1);
    // Returns the number of items left. Item 1 was selected and becomes item 0 once the one above
    // it is gone.
    EXPECT_EQ(f.combo.DeleteString(0), 2);
    EXPECT_EQ(f.combo.GetCurSel(), 0) << "the selection follows its item";
    EXPECT_EQ(f.combo.DeleteString(0), 1);
    EXPECT_EQ(f.combo.GetCurSel(), CB_ERR) << "deleting the selected item clears the selection";
    EXPECT_EQ(f.combo.DeleteString(5), CB_ERR);
    f.combo.ResetContent();
    EXPECT_EQ(f.combo.GetCount(), 0);
    EXPECT_TRUE(f.host.commands.empty()) << "no notification for any of it";
}

TEST(ComboBox, GbkTextsComeBackByteForByte) {
    ComboFixture f;
    const QByteArray odd("\x81\x41\x81\x61");  // two characters whose trail bytes look like 'A' and 'a'
    f.combo.AddString(odd);
    // Trail bytes 0x41 and 0x61 differ as 'A' and 'a' do, so handling the text byte by byte could
    // fold one pair into the other.
    EXPECT_EQ(f.combo.GetLBText(0), odd);
}

TEST(ComboBox, FindStringIsAPrefixSearchThatWrapsAround) {
    ComboFixture f;
    f.Fill({"Apple", "banana", "apricot", "张三", "张三丰", "Bar"});
    // The search begins at the row after start and comes back to start last, so -1 begins at row
    // 0. From 5, the last row, "ba" wraps past Apple and finds banana at 1.
    struct Case {
        int start;
        const char* text;
        int found;
    } cases[] = {
        {-1, "ap", 0},      // case-insensitive
        {0, "ap", 2},       // starts after the index
        {2, "ap", 0},       // wraps around to the top
        {-1, "BA", 1},
        {1, "ba", 5},
        {5, "ba", 1},
        {-1, "张三", 3},
        {3, "张三", 4},
        {-1, "zz", CB_ERR},
        {-1, "", 0},        // an empty prefix matches the first item searched
        {99, "Bar", 5},     // an index out of range searches the whole list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.combo.FindString(c.start, Gbk(c.text)), c.found) << c.start << " " << c.text;
    }
    // Searches as FindString does and selects the hit: from 0 it passes banana and stops at
    // apricot, row 2.
    EXPECT_EQ(f.combo.SelectString(0, Gbk("ap")), 2);
    EXPECT_EQ(f.combo.GetCurSel(), 2);
}

TEST(ComboBox, FindStringExactIgnoresCaseOfLettersOnly) {
    ComboFixture f;
    f.Fill({"龟速", "步行", "单车", "摩托车", "Car", "car"});
    f.combo.AddString(QByteArray("\x81\x41"));
    // Car and car are equal here, so only start decides which is found: from 4 the next is 5, and
    // from 5 the search wraps round to 4.
    struct Case {
        int start;
        QByteArray text;
        int found;
    } cases[] = {
        {-1, Gbk("单车"), 2},
        {2, Gbk("单车"), 2},             // wraps all the way around to the start item
        {-1, Gbk("单"), CB_ERR},         // no prefix matches
        {-1, "CAR", 4},
        {4, "cAr", 5},
        {5, "car", 4},
        {-1, QByteArray("\x81\x61"), CB_ERR},  // a trail byte is no letter
        {-1, QByteArray("\x81\x41"), 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.combo.FindStringExact(c.start, c.text), c.found) << c.start << " " << c.text.toHex().constData();
    }
}

TEST(ComboBox, SortedCombosOrderByGbkBytes) {
    ComboFixture f(CBS_DROPDOWNLIST | CBS_SORT);
    // Added out of order on purpose, so the expected list can only come from sorting at insertion.
    for (const char* s : {"张三", "b", "A", "李四", "a"}) f.combo.AddString(Gbk(s));
    std::vector<QByteArray> order;
    for (int i = 0; i < f.combo.GetCount(); ++i) order.push_back(f.combo.GetLBText(i));
    // "李" (C0EE) sorts before "张" (D5C5) in GBK, as users know it by pinyin.
    const std::vector<QByteArray> expected{"A", "a", "b", Gbk("李四"), Gbk("张三")};
    EXPECT_EQ(order, expected);
}

// Filling at once leaves what the same ResetContent, AddString, SetItemData and SetCurSel
// calls leave, in every kind of combo, and tells the parent nothing either way.
TEST(ComboBox, FillingAtOnceEqualsAddingOneByOne) {
    // Holds "b" twice with data 11 and 14, so a sorted fill that swaps equal texts shows up in the
    // item data.
    const std::vector<ComboBox::Item> kFillItems{
        {Gbk("张三"), 3}, {"b", 11}, {"A", 12}, {Gbk("李四"), 4}, {"a", 13}, {"b", 14}, {QByteArray(), 0}};
    for (const DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST | CBS_SORT),
                              DWORD(CBS_DROPDOWN | CBS_SORT)}) {
        for (const size_t n : {size_t(0), size_t(1), kFillItems.size()}) {
            // The value 2 lies past the end for a list of one item, so a refused selection is
            // compared as well.
            for (const int select : {-1, 0, 2}) {
                const std::vector<ComboBox::Item> items(kFillItems.begin(), kFillItems.begin() + long(n));
                ComboFixture atOnce(style);
                ComboFixture oneByOne(style);
                for (ComboFixture* f : {&atOnce, &oneByOne}) {
                    // Both start with other rows and a selection, so anything the reset leaves
                    // behind would show.
                    f->Fill({"old", "older"});
                    f->combo.SetCurSel(1);
                }
                const int got = atOnce.combo.ResetContentWith(items, select);
                oneByOne.combo.ResetContent();
                for (const ComboBox::Item& item : items) {
                    // In a sorted combo the row lands where its text belongs, so the data has to
                    // go to the returned index and not to the loop's counter.
                    const int index = oneByOne.combo.AddString(item.gbk);
                    oneByOne.combo.SetItemData(index, item.data);
                }
                // The selection counts rows after sorting. ResetContentWith has to return what
                // SetCurSel returns, or CB_ERR when no selection was asked for.
                const int expected = select >= 0 ? oneByOne.combo.SetCurSel(select) : CB_ERR;
                const std::string what = "style " + std::to_string(style) + ", " + std::to_string(n) + " items, select " +
                                         std::to_string(select);
                EXPECT_EQ(got, expected) << what;
                ASSERT_EQ(atOnce.combo.GetCount(), oneByOne.combo.GetCount()) << what;
                for (int i = 0; i < oneByOne.combo.GetCount(); ++i) {
                    EXPECT_EQ(atOnce.combo.GetLBText(i), oneByOne.combo.GetLBText(i)) << what << ", item " << i;
                    EXPECT_EQ(atOnce.combo.GetItemData(i), oneByOne.combo.GetItemData(i)) << what << ", item " << i;
                }
                EXPECT_EQ(atOnce.combo.GetCurSel(), oneByOne.combo.GetCurSel()) << what;
                EXPECT_EQ(atOnce.combo.GetWindowText(), oneByOne.combo.GetWindowText()) << what;
                EXPECT_TRUE(atOnce.host.commands.empty()) << what;
            }
        }
    }
}

namespace {

// Everything a fill decides about a combo, as its getters and Qt's show it.
struct RefillState {
    int count = 0;
    int current = 0;
    QByteArray text;
    // The full role map of each row, so that a colour or tooltip left over from before the refill
    // counts as a difference.
    std::vector<QMap<int, QVariant>> roles;
    // Item flags, which catch a row that was disabled or made unselectable.
    std::vector<int> flags;
    QString edit;
    // Stays -1 for a combo without an edit field, and so do the defaults below it, so two
    // drop-down lists compare equal on them.
    int cursor = -1;
    // Undo, redo and modified show that a field was typed in even when its text reads the same as
    // before.
    bool marked = false, undo = false, redo = false, modified = false;
    // The defaulted comparison covers each field, so one added later is compared without further
    // work.
    bool operator==(const RefillState&) const = default;
};

// Reads through the combo's own getters and then through Qt's model, because a row can look right
// in one and be changed in the other.
RefillState RefillStateOf(ComboBox& combo) {
    RefillState s;
    QComboBox* qt = combo.QtCombo();
    s.count = combo.GetCount();
    s.current = combo.GetCurSel();
    s.text = combo.GetWindowText();
    for (int i = 0; i < s.count; ++i) {
        s.roles.push_back(qt->model()->itemData(qt->model()->index(i, 0)));
        s.flags.push_back(int(qt->model()->flags(qt->model()->index(i, 0))));
    }
    // Only the editable styles have a line edit; for a drop-down list the pointer is null.
    if (const QLineEdit* edit = qt->lineEdit()) {
        s.edit = edit->text();
        s.cursor = edit->cursorPosition();
        s.marked = edit->hasSelectedText();
        s.undo = edit->isUndoAvailable();
        s.redo = edit->isRedoAvailable();
        s.modified = edit->isModified();
    }
    return s;
}

}  // namespace

// Filling a combo with the rows it already holds leaves what filling an emptied one leaves,
// whatever was changed in between (the selection, an item, the edit field); only a combo left
// exactly as the fill would leave it is not emptied and filled again.
TEST(ComboBox, RefillingWithTheSameRowsLeavesWhatAFreshFillLeaves) {
    // Unsorted, row 0 is 抄表员; sorted by GBK bytes, the rows become A, b, 抄表员, 李四 and row 0 is A.
    // The same change therefore hits different items depending on the style.
    const std::vector<ComboBox::Item> kRefillItems{{Gbk("抄表员"), 7}, {"b", 11}, {"A", 12}, {Gbk("李四"), 4}};
    using Change = std::function<void(ComboFixture&, std::vector<ComboBox::Item>&, int&)>;
    const std::vector<std::pair<const char*, Change>> changes{
        {"nothing", [](ComboFixture&, std::vector<ComboBox::Item>&, int&) {}},
        {"another selection asked", [](ComboFixture&, std::vector<ComboBox::Item>&, int& select) { select = 2; }},
        {"no selection asked", [](ComboFixture&, std::vector<ComboBox::Item>&, int& select) { select = -1; }},
        {"a selection past the end", [](ComboFixture&, std::vector<ComboBox::Item>&, int& select) { select = 9; }},
        {"the user's selection", [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) { f.combo.SetCurSel(3); }},
        {"an item's data", [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) { f.combo.SetItemData(1, 99); }},
        {"a new text", [](ComboFixture&, std::vector<ComboBox::Item>& items, int&) { items[1].gbk = "B"; }},
        {"new data", [](ComboFixture&, std::vector<ComboBox::Item>& items, int&) { items[2].data = 13; }},
        {"one row fewer", [](ComboFixture&, std::vector<ComboBox::Item>& items, int&) { items.pop_back(); }},
        {"a disabled item",
         [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) {
             // Goes round the combo's own calls and straight to the Qt model, so the combo is not
             // told through its interface.
             qobject_cast<QStandardItemModel*>(f.combo.QtCombo()->model())->item(0)->setEnabled(false);
         }},
        {"a colour on an item",
         [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) {
             f.combo.QtCombo()->setItemData(2, QColor(Qt::red), Qt::ForegroundRole);
         }},
        {"the edit text typed over",
         [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) {
             // The drop-down list styles have no line edit, so there this change does nothing and
             // the refill is compared unchanged.
             if (QLineEdit* edit = f.combo.QtCombo()->lineEdit()) edit->setText("typed");
         }},
        {"the same text typed again",
         [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) {
             if (QLineEdit* edit = f.combo.QtCombo()->lineEdit()) {
                 // Takes the last character off and types it again. The text ends up equal, so
                 // only the undo and modified state can give the change away.
                 const QString last = edit->text().right(1);
                 edit->end(false);
                 edit->backspace();
                 edit->insert(last);
             }
         }},
        {"the edit text marked",
         [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) {
             if (QLineEdit* edit = f.combo.QtCombo()->lineEdit()) edit->selectAll();
         }},
        {"the cursor moved",
         [](ComboFixture& f, std::vector<ComboBox::Item>&, int&) {
             // Moves the cursor without marking text, so the text and selection stay equal and
             // only the cursor position differs.
             if (QLineEdit* edit = f.combo.QtCombo()->lineEdit()) edit->home(false);
         }},
    };
    for (const DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST | CBS_SORT),
                              DWORD(CBS_DROPDOWN | CBS_SORT)}) {
        for (const auto& [name, change] : changes) {
            const std::string what = std::string(name) + ", style " + std::to_string(style);
            ComboFixture refilled(style);
            refilled.combo.ResetContentWith(kRefillItems, 0);
            // A copy for each round, because a change may edit the rows or the selection asked for
            // and must not affect the next round.
            std::vector<ComboBox::Item> items = kRefillItems;
            int select = 0;
            change(refilled, items, select);
            int emptied = 0;
            // Connected after the first fill and the change, so it counts only rows removed by the
            // refill under test.
            QObject::connect(refilled.combo.QtCombo()->model(), &QAbstractItemModel::rowsRemoved, [&] { ++emptied; });
            const int got = refilled.combo.ResetContentWith(items, select);

            ComboFixture fresh(style);
            // Filled and emptied first, so the reference has also been through a reset and is not
            // merely a new combo.
            fresh.Fill({"old"});
            fresh.combo.ResetContent();
            for (const ComboBox::Item& item : items) fresh.combo.SetItemData(fresh.combo.AddString(item.gbk), item.data);
            // With 9 asked for and four rows at most, the reference combo itself decides what a
            // selection past the end returns and leaves.
            const int expected = select >= 0 ? fresh.combo.SetCurSel(select) : CB_ERR;

            EXPECT_EQ(got, expected) << what;
            EXPECT_TRUE(RefillStateOf(refilled.combo) == RefillStateOf(fresh.combo)) << what;
            // Only the untouched combo has to skip the emptying. The other rounds check the end
            // state and leave open how it was reached.
            if (std::string(name) == "nothing") EXPECT_EQ(emptied, 0) << what << ": left as it was";
            EXPECT_TRUE(refilled.host.commands.empty()) << what;
        }
    }
}

// A list whose rows keep their bytes and data while Qt's model is changed behind the combo
// (another shown text, a child row, a column, a sort, the model itself swapped) is still
// refilled to what a fresh fill leaves, however often it was refilled unchanged before.
TEST(ComboBox, RefillingAfterTheModelChangedBehindTheComboLeavesAFreshFill) {
    const std::vector<ComboBox::Item> kBehindItems{{Gbk("营业区域"), 3}, {"k", 21}, {"M", 22}, {Gbk("王五"), 5}};
    // Looks the model up at each call, because one of the changes replaces it and a kept pointer
    // would go on naming the old one.
    auto standard = [](ComboFixture& f) { return qobject_cast<QStandardItemModel*>(f.combo.QtCombo()->model()); };
    using Change = std::function<void(ComboFixture&)>;
    const std::vector<std::pair<const char*, Change>> changes{
        {"another shown text", [&](ComboFixture& f) { standard(f)->item(1)->setText(QStringLiteral("别的")); }},
        {"a child row", [&](ComboFixture& f) { standard(f)->item(2)->appendRow(new QStandardItem("child")); }},
        {"a second column", [&](ComboFixture& f) { standard(f)->insertColumn(1); }},
        {"a tooltip role", [&](ComboFixture& f) { standard(f)->item(0)->setToolTip("tip"); }},
        {"not selectable",
         [&](ComboFixture& f) { standard(f)->item(3)->setFlags(Qt::ItemIsEnabled); }},
        {"sorted by Qt", [&](ComboFixture& f) { standard(f)->sort(0, Qt::DescendingOrder); }},
        {"a row taken and put back",
         [&](ComboFixture& f) {
             // The model ends with the same rows in the same order, but it has signalled a removal
             // and an insertion on the way.
             QStandardItemModel* m = standard(f);
             m->insertRow(1, m->takeRow(1));
         }},
        {"another model, other texts",
         [](ComboFixture& f) {
             // Owned by the Qt combo, so it needs no cleanup here.
             auto* other = new QStandardItemModel(f.combo.QtCombo());
             for (int i = 0; i < f.combo.GetCount(); ++i) {
                 auto* row = new QStandardItem(QStringLiteral("x%1").arg(i));
                 const QModelIndex at = f.combo.QtCombo()->model()->index(i, 0);
                 // The two user roles are carried over while the shown texts become x0, x1 and so
                 // on. A check that looked only at those roles would take this model for the old
                 // one.
                 row->setData(at.data(Qt::UserRole), Qt::UserRole);
                 row->setData(at.data(Qt::UserRole + 1), Qt::UserRole + 1);
                 other->appendRow(row);
             }
             f.combo.QtCombo()->setModel(other);
             // Puts the selection back on the row the refill asks for, so the selection cannot be
             // what gives the change away.
             f.combo.QtCombo()->setCurrentIndex(0);
         }},
    };
    for (const DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN | CBS_SORT)}) {
        for (const auto& [name, change] : changes) {
            const std::string what = std::string(name) + ", style " + std::to_string(style);
            ComboFixture refilled(style);
            // The second and third calls find the rows already in place, so the change comes after
            // refills that had nothing to do.
            for (int i = 0; i < 3; ++i) refilled.combo.ResetContentWith(kBehindItems, 0);
            change(refilled);
            refilled.host.commands.clear();  // what the change itself notified
            const int got = refilled.combo.ResetContentWith(kBehindItems, 0);

            ComboFixture fresh(style);
            for (const ComboBox::Item& item : kBehindItems) {
                fresh.combo.SetItemData(fresh.combo.AddString(item.gbk), item.data);
            }
            const int expected = fresh.combo.SetCurSel(0);

            EXPECT_EQ(got, expected) << what;
            EXPECT_TRUE(RefillStateOf(refilled.combo) == RefillStateOf(fresh.combo)) << what;
            // Child rows are not part of RefillState, so the one that the change appended needs
            // its own check.
            EXPECT_FALSE(standard(refilled)->item(2)->hasChildren()) << what;
            EXPECT_TRUE(refilled.host.commands.empty()) << what;
        }
    }
}

TEST(ComboBox, SelChangeOnlyForTheUsersChoice) {
    ComboFixture f;
    f.Fill({"一", "二", "三"});
    f.combo.SetCurSel(0);
    EXPECT_TRUE(f.host.commands.empty());
    QApplication::setActiveWindow(f.host.GetWidget());
    f.combo.SetFocus();
    // A key press stands for the user here: it moves the selection from row 0 to 1 and notifies
    // once.
    QTest::keyClick(f.combo.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(f.combo.GetCurSel(), 1);
    const std::vector<std::pair<int, int>> expected{{1013, int(CBN_SELCHANGE)}};
    EXPECT_EQ(f.host.commands, expected);
    // The message changes the selection as SetCurSel does, so the list still holds just the one
    // entry made by the key.
    f.combo.SendMessage(CB_SETCURSEL, 2);
    EXPECT_EQ(f.combo.GetCurSel(), 2);
    EXPECT_EQ(f.host.commands, expected) << "re-selecting by message does not notify";
}

namespace {

// A key as the keyboard gives it, to the window with the focus (an open list's, while it is open).
void PressInComboWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // Sent to the native window and not to a widget, so Qt itself routes the key to the open list
    // or the focused box. Only a widget with its own native window has a handle, so callers pass
    // the shown host.
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

}  // namespace

// The list of a box on 全额找零 opened from the keyboard (F4, Alt+Down), its highlight moved down
// twice to 退款 or left alone, and the list closed one way or another. A pick (a click on the
// entry, Return), Tab, Shift+Tab and a click elsewhere select the highlighted entry with the
// notifications of a click on it; Esc keeps the entry selected when the list opened. Neither
// opening the list nor moving in it selects anything or tells the parent.
TEST(ComboBox, ClosingTheOpenListKeepsTheHighlightedEntryUnlessEsc) {
    const std::vector<std::pair<int, int>> picked{{1013, int(CBN_SELCHANGE)}};
    const std::vector<std::pair<int, int>> none;
    // One way to close the list. The row passed to close is the highlighted one, and picks tells
    // whether that row should end up selected.
    struct Way {
        const char* name;
        std::function<void(ComboFixture&, int row)> close;
        bool picks;
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        return [k, modifiers](ComboFixture& f, int) { PressInComboWindow(f.host.GetWidget(), k, modifiers); };
    };
    const Way ways[] = {
        {"a click on the entry",
         [](ComboFixture& f, int row) {
             QAbstractItemView* view = f.combo.QtCombo()->view();
             // The click goes to the viewport at the middle of the row's rectangle, because
             // visualRect gives viewport coordinates.
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
         },
         true},
        {"Return", key(Qt::Key_Return), true},
        {"Tab", key(Qt::Key_Tab), true},
        {"Shift+Tab", key(Qt::Key_Backtab, Qt::ShiftModifier), true},
        {"a click elsewhere in the window",
         [](ComboFixture& f, int) {
             QWidget* window = f.host.GetWidget();
             // In a window 300 wide this is (295, 5), clear of the box, which spans 10 to 160
             // across and starts at 10 down.
             QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(window->width() - 5, 5));
         },
         true},
        {"Esc", key(Qt::Key_Escape), false},
    };
    const std::pair<Qt::Key, Qt::KeyboardModifiers> openers[] = {{Qt::Key_F4, {}}, {Qt::Key_Down, Qt::AltModifier}};
    for (const DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN)}) {
        for (const auto& [openKey, openModifiers] : openers) {
            // With two steps the highlight ends on another entry; with none it stays on the
            // selected one, where even a pick has nothing to report.
            for (const int downs : {2, 0}) {
                for (const Way& way : ways) {
                    // Names the full combination, since the same checks run for each style,
                    // opener, step count and way of closing.
                    SCOPED_TRACE(testing::Message() << "style " << style << ", opened by " << (openKey == Qt::Key_F4 ? "F4" : "Alt+Down")
                                                    << ", " << downs << " Down, closed by " << way.name);
                    ComboFixture f(style);
                    f.Fill({"零头结存", "全额找零", "预存", "退款"});
                    f.combo.SetCurSel(1);
                    // The window has to be active and the box focused before the first key, or the
                    // opener would go nowhere.
                    testutil::ShowActive(f.host);
                    testutil::FocusIn(&f.combo);
                    PressInComboWindow(f.host.GetWidget(), openKey, openModifiers);
                    // The list may open after the key call has returned, and later keys would miss
                    // it, so the test waits and gives up on this failure.
                    ASSERT_TRUE(testutil::WaitUntil([&] { return f.combo.GetDroppedState() != FALSE; }));
                    EXPECT_EQ(f.combo.QtCombo()->view()->currentIndex().row(), 1) << "the highlight on the selected entry";
                    for (int i = 0; i < downs; ++i) PressInComboWindow(f.host.GetWidget(), Qt::Key_Down);
                    // Starting from row 1, two steps give row 3, which is 退款, and no steps leave
                    // row 1, which is 全额找零.
                    const int highlighted = 1 + downs;
                    ASSERT_EQ(f.combo.QtCombo()->view()->currentIndex().row(), highlighted);
                    EXPECT_EQ(f.combo.GetCurSel(), 1) << "moving the highlight selects nothing yet";
                    EXPECT_TRUE(f.host.commands.empty());
                    way.close(f, highlighted);
                    EXPECT_TRUE(testutil::WaitUntil([&] { return f.combo.GetDroppedState() == FALSE; }, 1000));
                    // Esc falls back to row 1 wherever the highlight was; the other ways take the
                    // highlighted row.
                    const int selected = way.picks ? highlighted : 1;
                    EXPECT_EQ(f.combo.GetCurSel(), selected);
                    EXPECT_EQ(f.combo.GetWindowTextW().toStdString(), selected == 3 ? "退款" : "全额找零");
                    EXPECT_EQ(f.host.commands, selected != 1 ? picked : none) << "a selection change only when it changed";
                    EXPECT_TRUE(f.host.GetWidget()->isVisible()) << "the window the box is in stays";
                }
            }
        }
    }
}

TEST(ComboBox, TheCreateRectIncludesTheDroppedList) {
    ComboFixture f(CBS_DROPDOWNLIST, 100);
    EXPECT_EQ(f.combo.GetClientRect().Height(), 20) << "one line of the 12-px font";
    // The rectangle is 100 high and the closed box takes 20, which leaves 80 for the list.
    EXPECT_EQ(f.combo.GetDroppedHeight(), 80);
    EXPECT_EQ(f.combo.QtCombo()->maxVisibleItems(), 5);
    EXPECT_EQ(f.combo.GetClientRect().Width(), 150);
}

TEST(ComboBox, EditableComboTakesTypedText) {
    ComboFixture f(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    f.Fill({"上", "中", "下"});
    ASSERT_NE(f.combo.QtCombo()->lineEdit(), nullptr);
    f.combo.SetWindowText(Gbk("37"));
    EXPECT_EQ(f.combo.GetWindowText(), QByteArray("37"));
    // The text 37 matches no item, so setting it leaves nothing selected.
    EXPECT_EQ(f.combo.GetCurSel(), CB_ERR);
    f.combo.SetCurSel(1);
    EXPECT_EQ(f.combo.GetWindowText(), Gbk("中"));
    f.combo.SetCurSel(-1);
    EXPECT_EQ(f.combo.GetWindowText(), QByteArray()) << "clearing the selection clears the edit";

    // The fixture's default style is a drop-down list, which ignores the text instead of storing
    // it.
    ComboFixture list;
    list.Fill({"x"});
    list.combo.SetWindowText("typed");
    EXPECT_EQ(list.combo.GetWindowText(), QByteArray()) << "a drop-down list has no edit text";
}

TEST(ComboBox, TypingIntoAnEditableComboDropsItsSelection) {
    ComboFixture f(CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT);
    f.Fill({"王师傅", "李师傅"});
    // Sorting puts 李师傅 first, so row 1 is 王师傅 although it was added first.
    f.combo.SetCurSel(1);
    QApplication::setActiveWindow(f.host.GetWidget());
    QLineEdit* edit = f.combo.QtCombo()->lineEdit();
    edit->setFocus();
    // Puts the cursor at the end and drops any marking, so the typed letter is appended and does
    // not replace the text.
    edit->end(false);
    QTest::keyClicks(edit, "x");
    // The typed text stays whole, the item chosen before is no longer selected, and typing is
    // not a selection change.
    EXPECT_EQ(f.combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(f.combo.GetWindowText(), Gbk("王师傅x"));
    // A second key after the selection is gone shows that dropping it did not disturb the text or
    // the cursor.
    QTest::keyClicks(edit, "y");
    EXPECT_EQ(f.combo.GetWindowText(), Gbk("王师傅xy"));
    EXPECT_TRUE(f.host.commands.empty());
    // Choosing an item again selects it.
    QTest::keyClick(edit, Qt::Key_Down);
    // Which item the key lands on is left open; the test only asks that one is selected again.
    EXPECT_GE(f.combo.GetCurSel(), 0);
}
