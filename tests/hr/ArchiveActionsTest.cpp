// The archive depot's menus and actions against the stand-in server: the three menus with their
// nesting, both field-edit tables through the menus, the moves, lending, destruction and
// deletion, the items' order with cut and paste, the answers and what they reload, the
// responsible persons, and the add dialogs opened from the cabinet tree and the item tree.
#include "HrDepotFixture.h"

#include "DateTimeCtrl.h"
#include "Dlg_Choose.h"
#include "Dlg_Date.h"
#include "Dlg_Input.h"
#include "Dlg_Input2.h"
#include "Dlg_MultiChoose.h"
#include "Dlg_TreeChoose.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"
#include "RSDA_ArchiveItemNew.h"
#include "RSDA_ArchiveNew.h"
#include "RSDA_RelatedList.h"

#include <QTest>

#include <QCursor>
#include <QDate>

using namespace hr_test;

namespace {


// Entry texts of a recorded menu, a submenu's in brackets after its own, "-" a separator, a
// greyed entry marked "~".
QString DepotMenuShape(const std::vector<Menu::Entry>& entries) {
    // A leaf gets its command id, a submenu none, and the pieces are joined by single blanks. So a
    // greyed leaf 粘贴 with id 32965 reads "粘贴=32965~", and a submenu 借阅 with two leaves reads
    // "借阅[借出=32934 归还=32935]". An empty list gives an empty string.
    QStringList parts;
    for (const Menu::Entry& e : entries) {
        QString part = e.separator ? QStringLiteral("-") : e.text;
        if (!e.separator && e.children.empty()) part += QLatin1Char('=') + QString::number(e.id);
        // The mark goes on before the bracket, so a greyed submenu reads "name~[...]" and cannot
        // be taken for a submenu whose last entry is greyed.
        if (e.grayed) part += QLatin1Char('~');
        if (!e.children.empty()) part += QStringLiteral("[") + DepotMenuShape(e.children) + QStringLiteral("]");
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// Searches depth first and takes the first entry with this id. The result is false both for an
// entry that is not greyed and for an id that is nowhere in the menu, so only a true result also
// proves that the entry exists.
bool DepotEntryGrayed(const std::vector<Menu::Entry>& entries, UINT id) {
    for (const Menu::Entry& e : entries) {
        if (e.id == id && !e.separator) return e.grayed;
        // A false from a submenu does not end the search, since it may only mean "not in here";
        // the entries after it are still looked at.
        if (!e.children.empty() && DepotEntryGrayed(e.children, id)) return true;
    }
    return false;
}

// An answer of one row: status, caption and text of the box the client shows. Handlers that need
// an answer without a row build the same three columns and leave out AddRow.
ResultSetBuilder DepotOutcome(const QString& result, const QString& title, const QString& text) {
    return ResultSetBuilder(QStringList{"结果", "标题", "内容"}).AddRow({result, title, text});
}

// One field edit as the user makes it: how the input is answered and what must go out.
enum class DepotInput { Text, Integer, Date, Choice, Label };
// One row drives both sides of a check: AnswerEdit uses it to fill in the dialog, ExpectedSeen and
// ExpectedEdit to work out what was shown and sent. `label` and `list` count only for Choice, and
// `literal` only for Text; in the other rows they are fillers.
struct DepotEditCase {
    UINT command;
    DepotInput input;
    const char* prompt;  // prompt, or the choice's title
    const char* label;   // the choice's label
    uint32_t list;       // the choice's list request
    uint32_t code;
    int field;
    int literal;  // the text literal's width in bytes (48 or 498)
};

// The fields run from 1 to 19 in table order. The first three rows are also picked by index in the
// test of cancelled inputs, where they stand for a choice, a text and a date, so a new row belongs
// at the end.
const DepotEditCase kDepotArchiveCases[] = {
    {AD::ID_OWNER, DepotInput::Choice, "变更档案归属 请选择新的档案归属", "档案归属对象：", 66584, 66084, 1, 48},
    {AD::ID_TITLE, DepotInput::Text, "变更档案标题  请输入新的档案标题：", nullptr, 0, 66094, 2, 498},
    {AD::ID_CREATED, DepotInput::Date, "变更创建日期  请输入新的创建日期：", nullptr, 0, 66104, 3, 48},
    {AD::ID_CREATOR, DepotInput::Text, "变更创建人  请输入新的创建人：", nullptr, 0, 66114, 4, 48},
    {AD::ID_CREATE_NOTE, DepotInput::Text, "变更创建备注  请输入新的创建备注：", nullptr, 0, 66124, 5, 498},
    {AD::ID_DECLASSIFIED, DepotInput::Date, "变更解密日期  请输入新的解密日期：", nullptr, 0, 66134, 6, 48},
    {AD::ID_DECLASSIFIER, DepotInput::Text, "变更解密人  请输入新的解密人：", nullptr, 0, 66144, 7, 48},
    {AD::ID_DECLASSIFY_NOTE, DepotInput::Text, "变更解密备注  请输入新的解密备注：", nullptr, 0, 66154, 8, 498},
    {AD::ID_CLASS_NO, DepotInput::Text, "变更类号  请输入新的类号：", nullptr, 0, 66164, 9, 48},
    {AD::ID_VOLUME_NO, DepotInput::Text, "变更卷号  请输入新的卷号：", nullptr, 0, 66174, 10, 48},
    {AD::ID_ORDER_NO, DepotInput::Integer, "变更顺序号  请输入新的顺序号：", nullptr, 0, 66184, 11, 48},
    {AD::ID_KEEP_MONTHS, DepotInput::Integer, "变更保管期限(月)  请输入新的保管期限(月)：", nullptr, 0, 66194, 12, 48},
    {AD::ID_SECRET_LEVEL, DepotInput::Choice, "变更保密等级 请选择新的保密等级", "保密等级：", 66034, 66204, 13, 48},
    {AD::ID_TYPE, DepotInput::Choice, "变更档案类型 请选择新的档案类型", "档案类型列表：", 66039, 66089, 14, 48},
    {AD::ID_MEDIUM, DepotInput::Choice, "变更档案载体 请选择新的档案载体", "档案载体列表：", 66764, 66774, 15, 48},
    {AD::ID_DOC_NO, DepotInput::Text, "变更文号  请输入新的文号：", nullptr, 0, 66794, 16, 48},
    {AD::ID_FILE, DepotInput::Text, "归档  请输入归档备注：", nullptr, 0, 67024, 17, 498},
    {AD::ID_UNFILE, DepotInput::Text, "取消归档  请输入取消的原因：", nullptr, 0, 67034, 18, 498},
    {AD::ID_FILED, DepotInput::Date, "变更归档日期  请输入新的归档日期：", nullptr, 0, 67044, 19, 48},
};

// The widths are not those of the archive table even where the edits match: the 类号 is cut at 498
// bytes here and at 48 there, the 归档 note at 48 here and at 498 there. Neither table can be
// derived from the other.
const DepotEditCase kDepotItemCases[] = {
    {AD::ID_ITEM_NAME, DepotInput::Text, "变更档案名称  请输入新的档案名称：", nullptr, 0, 66304, 1, 498},
    {AD::ID_ITEM_TYPE, DepotInput::Choice, "变更档案类型 请选择新的档案类型", "档案类型列表：", 66039, 66314, 2, 48},
    {AD::ID_ITEM_SECRET_LEVEL, DepotInput::Choice, "变更保密等级 请选择新的保密等级", "保密等级：", 66034, 66324, 3, 48},
    {AD::ID_ITEM_CATEGORY, DepotInput::Choice, "变更分类 请选择新的分类", "分类：", 66289, 66334, 4, 48},
    {AD::ID_ITEM_CLASS_NO, DepotInput::Text, "变更类号  请输入新的类号：", nullptr, 0, 66344, 5, 498},
    {AD::ID_ITEM_VOLUME_NO, DepotInput::Text, "变更卷号  请输入新的卷号：", nullptr, 0, 66354, 6, 498},
    {AD::ID_ITEM_ORDER_NO, DepotInput::Integer, "变更顺序号  请输入新的顺序号：", nullptr, 0, 66364, 7, 48},
    {AD::ID_ITEM_COPIES, DepotInput::Integer, "变更份数  请输入份数：", nullptr, 0, 66374, 8, 48},
    {AD::ID_ITEM_PAGES, DepotInput::Integer, "变更页数  请输入页数：", nullptr, 0, 66384, 9, 48},
    {AD::ID_ITEM_KEEP_MONTHS, DepotInput::Integer, "变更保管期限  请输入新的保管期限(以月为单位)：", nullptr, 0, 66394, 10,
     48},
    {AD::ID_ITEM_CREATED, DepotInput::Date, "变更创建日期  请输入新的创建日期：", nullptr, 0, 66404, 11, 48},
    {AD::ID_ITEM_CREATOR, DepotInput::Text, "变更创建人  请输入新的创建人：", nullptr, 0, 66414, 12, 48},
    {AD::ID_ITEM_CREATE_NOTE, DepotInput::Text, "变更创建备注  请输入新的创建备注：", nullptr, 0, 66424, 13, 498},
    {AD::ID_ITEM_DECLASSIFIED, DepotInput::Date, "变更解密日期  请输入新的解密日期：", nullptr, 0, 66434, 14, 48},
    {AD::ID_ITEM_DECLASSIFIER, DepotInput::Text, "变更解密人  请输入新的解密人：", nullptr, 0, 66444, 15, 48},
    {AD::ID_ITEM_DECLASSIFY_NOTE, DepotInput::Text, "变更解密备注  请输入新的解密备注：", nullptr, 0, 66454, 16, 498},
    {AD::ID_ITEM_LABEL, DepotInput::Label, "设置标签 是否设为标签:", nullptr, 0, 66464, 17, 48},
    {AD::ID_ITEM_MEDIUM, DepotInput::Choice, "变更档案载体 请选择新的档案载体", "档案载体列表：", 66764, 66784, 18, 48},
    {AD::ID_ITEM_DOC_NO, DepotInput::Text, "变更文号  请输入新的文号：", nullptr, 0, 66804, 19, 498},
    {AD::ID_ITEM_FILE, DepotInput::Text, "归档  请输入新的归档备注：", nullptr, 0, 67054, 20, 48},
    {AD::ID_ITEM_UNFILE, DepotInput::Text, "取消归档  请输入取消的原因：", nullptr, 0, 67064, 21, 48},
    {AD::ID_ITEM_FILED, DepotInput::Date, "变更归档日期  请输入新的归档日期：", nullptr, 0, 67074, 22, 48},
};

// 520 bytes typed: "O'" and then letters, so that the cut and the doubled quote both show.
const QString kDepotLongText = QStringLiteral("O'") + QString(518, QLatin1Char('a'));

// The literal of kDepotLongText cut to `width` bytes.
QByteArray DepotLongLiteral(int width) {
    // The cut is made before the quote is doubled, so the typed quote counts as one byte of the
    // width. For 48 the kept text is O, the quote and 46 letters; with the quote doubled and the
    // two enclosing quotes added, the literal is 51 bytes long. Doubling first would leave only 45
    // letters.
    return "'O''" + QByteArray(width - 2, 'a') + "'";
}

}  // namespace

// Each test starts from the same place: the cabinet's first page with five archives, the first of
// them (401) selected and its five items in the tree. The helpers play the user by queueing a menu
// answer and then clicking, and the tests compare the requests that reached the server after a
// mark with parameter lists built here.
class DepotActionsTest : public DepotTest {
protected:
    // The steps build on each other: the cabinet click fills the archive list, and the archive
    // click fills the item tree. A fatal failure here keeps the test body from running, so the
    // tests can rely on these counts.
    void SetUp() override {
        DepotTest::SetUp();
        ASSERT_NE(ShowDepot(), nullptr);
        ClickCabinet(kArchiveCabinet);
        ASSERT_EQ(ArchiveIds().size(), 5);
        ClickArchive(0);
        ASSERT_EQ(depot->Items().GetCount(), 5u);
    }

    // A right click on an archive row, the menu answering `command`; waits until idle.
    void RightClickArchive(int row, UINT command) {
        // The answer is queued before the click, so that it is there when the menu opens. With 0
        // the menu is dismissed and no command runs.
        menus.PushAnswer(command);
        ClickRow(depot->List(), row, Qt::NoModifier, Qt::RightButton);
        ASSERT_TRUE(WaitIdle());
    }
    // A right click on the item of this text, the menu answering `command`; waits until idle.
    void RightClickItem(const QString& text, UINT command) {
        // The item is looked up before the answer is queued, so a missing item leaves no stray
        // answer for a later menu. A fatal assertion in this helper ends only the helper; the
        // calling test goes on.
        HTREEITEM item = FindTreeItem(depot->Items(), text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        menus.PushAnswer(command);
        ClickTreeItem(depot->Items(), item, Qt::RightButton);
        ASSERT_TRUE(WaitIdle());
    }

    // Gives one inner list for each matching request. Comparing the result with a list of one
    // entry therefore checks the number of requests as well as their parameters.
    QList<QList<QByteArray>> SentParams(int mark, uint32_t code) const {
        QList<QList<QByteArray>> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) out << r.params;
        return out;
    }

    // The new value travels either in the literal or in the number, and the unused one holds '' or
    // -1. Setting the 顺序号 of archive 402 to 42 gives " 402", " ''", " 42", the employee and " 11".
    // The leading blank is part of the comparison.
    static QList<QByteArray> DepotEditParams(int id, const QByteArray& literal, int number, int field) {
        return {" " + QByteArray::number(id), " " + literal, " " + QByteArray::number(number),
                " " + QByteArray::number(testutil::kEmployee), " " + QByteArray::number(field)};
    }
    // The texts are quoted here but their inner quotes are not doubled, so the caller passes them
    // already doubled. `target` is -1 except for the internal move, and `recordClass` is 1 for an
    // archive and 2 for an item.
    static QList<QByteArray> DepotMoveParams(int id, const QString& kind, const QString& cause, int target,
                                             const QString& position, const QString& note, int recordClass) {
        return {" " + QByteArray::number(id),
                " '" + Gbk(kind) + "'",
                " '" + Gbk(cause) + "'",
                " " + QByteArray::number(target),
                " '" + Gbk(position) + "'",
                " '" + Gbk(note) + "'",
                " " + QByteArray::number(testutil::kEmployee),
                " " + QByteArray::number(recordClass)};
    }

    // Answers the input of an edit case as a user does and returns what must go out (text
    // literal, number); `seen` gets the prompt or title (and label, list codes) the input showed.
    Dialog::OpenHook AnswerEdit(const DepotEditCase& c, QStringList* seen) {
        // The hook keeps a reference to the case and the pointer `seen`, so both must outlive it;
        // the callers use a row of a static table and a list declared before the hook. A dialog of
        // a type other than the case expects makes the reference cast throw.
        return [this, c, seen](Dialog& d) {
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            switch (c.input) {
            case DepotInput::Text:
            case DepotInput::Integer: {
                auto& input = dynamic_cast<Dlg_Input&>(d);
                *seen << FromGbk(input.m_prompt);
                // The number is typed with a blank before it and letters behind it; 42 must go out
                // all the same.
                input.SetDlgItemText(1001, Gbk(c.input == DepotInput::Text ? kDepotLongText : QStringLiteral(" 42abc")));
                Click(input, IDOK);
                return;
            }
            case DepotInput::Date: {
                auto& date = dynamic_cast<Dlg_Date&>(d);
                *seen << FromGbk(date.m_title);
                // The picker's first value is noted before it is changed, because ExpectedSeen
                // checks what the dialog opens with.
                auto* picker = date.GetDlgItemAs<DateTimeCtrl>(1013);
                *seen << picker->GetTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                // Month and day have one digit on purpose: the request must carry '2010-3-5
                // 0:0:0', without leading zeros.
                picker->SetTime(QDateTime(QDate(2010, 3, 5), QTime(0, 0)));
                Click(date, IDOK);
                return;
            }
            case DepotInput::Choice: {
                auto& m = dynamic_cast<Dlg_MultiChoose&>(d);
                *seen << FromGbk(m.m_title) << FromGbk(m.m_labels.value(0)) << QString::fromLatin1(m.m_codes.value(0))
                      << QString::number(m.m_kind);
                // The entries come from the server after the dialog has opened, so the combo can
                // be searched only once the client is idle.
                ASSERT_TRUE(WaitIdle());
                SkinComboBox* combo = m.Combo(0);
                // The entry is found by its item data, not by its position, since it is the data
                // value 2 that has to go out as the number.
                for (int i = 0; i < combo->GetCount(); ++i) {
                    if (int(combo->GetItemData(i)) == 2) combo->SetCurSel(i);
                }
                Click(m, IDOK);
                return;
            }
            case DepotInput::Label: {
                auto& choose = dynamic_cast<Dlg_Choose&>(d);
                *seen << FromGbk(choose.m_prompt);
                // The preset entry, 是, is noted before the other one is chosen.
                SkinComboBox& combo = choose.Combo();
                *seen << FromGbk(combo.GetLBText(combo.GetCurSel()));
                combo.SetCurSel(1);  // 否
                // This dialog is confirmed through its button 1004, by sending the button's click
                // notification straight to it.
                d.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
                return;
            }
            }
        };
    }

    // What the edit case sends for `id`.
    static QList<QByteArray> ExpectedEdit(const DepotEditCase& c, int id) {
        // Must agree with what AnswerEdit enters. The Title row for archive 402, for example,
        // gives the literal cut at 498 bytes, the number -1 and field 2.
        switch (c.input) {
        case DepotInput::Text: return DepotEditParams(id, DepotLongLiteral(c.literal), -1, c.field);
        case DepotInput::Integer: return DepotEditParams(id, "''", 42, c.field);
        case DepotInput::Date: return DepotEditParams(id, "'2010-3-5 0:0:0'", -1, c.field);
        // 2 is the item data AnswerEdit looks for in the combo.
        case DepotInput::Choice: return DepotEditParams(id, "''", 2, c.field);
        // The second entry, 否, goes out as the number 0, though its index in the combo is 1.
        case DepotInput::Label: return DepotEditParams(id, "''", 0, c.field);
        }
        return {};
    }
    // What the input showed.
    static QStringList ExpectedSeen(const DepotEditCase& c) {
        // The order must be the one in which AnswerEdit appends. The table's texts are UTF-8 and
        // the dialogs' are GBK; both are turned into QString, so that they can be compared.
        switch (c.input) {
        case DepotInput::Text:
        case DepotInput::Integer: return {QString::fromUtf8(c.prompt)};
        // The date input opens at the start of 1970, not at the record's present date.
        case DepotInput::Date: return {QString::fromUtf8(c.prompt), QStringLiteral("1970-01-01 00:00:00")};
        case DepotInput::Choice:
            // Title, label, the code of the list request, and the kind 2 with which that request
            // is made.
            return {QString::fromUtf8(c.prompt), QString::fromUtf8(c.label), QString::number(c.list), QStringLiteral("2")};
        case DepotInput::Label: return {QString::fromUtf8(c.prompt), QStringLiteral("是")};
        }
        return {};
    }

    // Uses only the base class, so it closes an input of whatever type without reading or filling
    // it.
    static Dialog::OpenHook CancelDepotInput() {
        return [](Dialog& d) { d.EndDialog(IDCANCEL); };
    }

    // Records each menu with its id, owner, place and entries, and hands out the queued answers.
    // The tests do not reset it, so Count() runs on through a whole test.
    PopupMenuHook menus;
    // Every message box is answered at once (a test that reads them installs its own).
    MessageBoxHook anyBox;
};

TEST_F(DepotActionsTest, TheThreeMenusTheirNestingAndWhereThereIsNoMenu) {
    // The archive list: menu 320 at the cursor, for the page, the modal flag given back.
    int mark = Mark();
    // Row 1 is clicked while row 0 is selected, and the answer 0 leaves the menu without a
    // command, so that only its look is tested and no request may follow.
    RightClickArchive(1, 0);
    EXPECT_FALSE(SentSince(mark));
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Last().menuId, 320);
    EXPECT_EQ(menus.Last().owner, depot->GetSafeHwnd());
    EXPECT_EQ(menus.Last().at, (Point{QCursor::pos().x(), QCursor::pos().y()}));
    // Comparing one string pins texts, order, nesting, ids and greyed marks together. 借(查)阅 holds
    // 借阅, which holds two leaves of its own, so the recursion is used to its second level.
    EXPECT_EQ(DepotMenuShape(menus.Last().entries),
              QStringLiteral("编辑[档案归属=32914 档案标题=32915 创建日期=32916 创建人=32917 创建备注=32918 解密日期=32922 "
                             "解密人=32923 解密备注=32924 类号=32925 卷号=32926 顺序号=32927 保管期限(月)=32928 "
                             "保密等级=32929 档案类型=32938 责任者=32967 载体=32968 文号=32969 - 归档=32979 "
                             "取消归档=32980 归档日期=32984] 移交[内部移交=32930 向外移交=32931] "
                             "借(查)阅[查阅=32933 借阅[借出=32934 归还=32935]] 销毁=32936 删除=32937"));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());

    // The item tree: menu 318, the clicked item selected, 粘贴 greyed with nothing cut.
    RightClickItem(QStringLiteral("学历证明"), 0);
    ASSERT_EQ(menus.Count(), 2);
    EXPECT_EQ(menus.Last().menuId, 318);
    EXPECT_EQ(depot->Items().GetItemTextW(depot->Items().GetSelectedItem()), QStringLiteral("学历证明"));
    // The ids do not follow the order of the entries: 解密日期 has 32957 but stands after 创建备注 with
    // 32960. An entry's place and its id therefore have to be kept separately when the menu is
    // changed.
    EXPECT_EQ(DepotMenuShape(menus.Last().entries),
              QStringLiteral("件内新增=32913 编辑[档案名称=32947 档案类型=32948 保密等级=32949 分类=32950 类号=32951 "
                             "卷号=32952 顺序号=32953 份数=32954 页数=32955 保管期限(月)=32956 创建日期=32958 "
                             "创建人=32959 创建备注=32960 解密日期=32957 解密人=32961 解密备注=32962 设置标签=32963 "
                             "责任者=32970 载体=32971 文号=32972 - 归档=32982 取消归档=32983 归档日期=32985] "
                             "查(借)阅[查阅=32942 借阅[借出=32943 归还=32944]] 销毁=32945 删除=32946 "
                             "调整[向上=32940 向下=32941 剪切=32964 粘贴=32965~]"));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());

    // Empty space of the item tree: nothing at all.
    Rect client = depot->Items().GetClientRect();
    // From here on `client` is the tree's rectangle and hides the fixture's member of that name,
    // so checks of the main window have to come earlier. The mark covers both clicks on empty
    // space that follow.
    mark = Mark();
    // The cursor is moved as well as the click sent, so that code reading the cursor's place and
    // code reading the event's place both find the empty corner.
    QCursor::setPos(depot->Items().GetWidget()->mapToGlobal(QPoint(client.right - 5, client.bottom - 5)));
    QTest::mouseClick(depot->Items().GetWidget(), Qt::RightButton, {}, QPoint(client.right - 5, client.bottom - 5));
    // Still the two menus from above, and the five items are untouched: this click changes
    // nothing, unlike the one below the list's rows.
    EXPECT_EQ(menus.Count(), 2);
    EXPECT_EQ(depot->Items().GetCount(), 5u);
    // Empty space of the list: the item tree is emptied, no menu.
    ClickBelowRows(depot->List(), Qt::RightButton);
    EXPECT_EQ(menus.Count(), 2);
    EXPECT_EQ(depot->Items().GetCount(), 0u);
    EXPECT_FALSE(SentSince(mark));
}

// Takes each table row through the whole path: menu command, input, request, answer box and
// reload. Nothing carries over between the rounds except the data on the server.
TEST_F(DepotActionsTest, EveryArchiveFieldEditSendsItsCodeFieldAndValueAndReloadsTheList) {
    for (const DepotEditCase& c : kDepotArchiveCases) {
        SCOPED_TRACE(c.prompt);
        // The edit works on the selected archive (王静's, 402).
        ClickArchive(1);
        // Declared before the hook that writes to it, so that it is destroyed after the hook.
        QStringList seen;
        // A new recorder for each round, so that Count() speaks of this edit alone.
        MessageBoxHook boxes;
        Dialog::ScopedOpenHook hook(AnswerEdit(c, &seen));
        // Set after the archive was clicked, so that the item request caused by that click is not
        // counted.
        const int mark = Mark();
        RightClickArchive(1, c.command);
        EXPECT_EQ(seen, ExpectedSeen(c));
        if (c.input == DepotInput::Choice) {
            // The entries of a choice are asked for once, by a request of kind 2, while the edit
            // itself goes out with kind 1.
            const QList<ParsedRequest> list = RequestsSince(mark, c.list);
            ASSERT_EQ(list.size(), 1);
            EXPECT_EQ(list[0].kind, 2u);
        }
        const QList<ParsedRequest> sent = RequestsSince(mark, c.code);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].kind, 1u);
        EXPECT_EQ(sent[0].handle, uint32_t(depot->GetSafeHwnd()));
        EXPECT_EQ(sent[0].params, ExpectedEdit(c, 402));
        // The answer is shown, then the list comes again from its first page.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  修改成功."));
        EXPECT_EQ(ArchivePageRequests(mark), (QList<QStringList>{{" 4", "'  '", " -1", " 1"}}));
        // The page request must be the last one sent, after the edit has been answered; a reload
        // sent earlier could still show the old value.
        EXPECT_EQ(CodesSince(mark).last(), AD::MSG_ARCHIVE_PAGE);
    }
}

// No archive is clicked between the rounds: an item edit leaves the list alone, so 401 stays
// selected from the set-up.
TEST_F(DepotActionsTest, EveryItemFieldEditSendsItsCodeFieldAndValueAndReloadsTheItems) {
    for (const DepotEditCase& c : kDepotItemCases) {
        SCOPED_TRACE(c.prompt);
        QStringList seen;
        MessageBoxHook boxes;
        Dialog::ScopedOpenHook hook(AnswerEdit(c, &seen));
        const int mark = Mark();
        // The item is looked up by its text in each round, because the reload after an edit fills
        // the tree again and a handle kept from the round before could be stale.
        RightClickItem(QStringLiteral("学历证明"), c.command);
        EXPECT_EQ(seen, ExpectedSeen(c));
        const QList<ParsedRequest> sent = RequestsSince(mark, c.code);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].params, ExpectedEdit(c, 4013));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  修改成功."));
        // The items of the archive selected now come again; the list stays.
        EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_TREE), (QList<QList<QByteArray>>{{" 401"}}));
        // The counterpart of the archive edits: a page request here would empty the item tree and
        // lose the selection the next round needs.
        EXPECT_TRUE(ArchivePageRequests(mark).isEmpty());
        EXPECT_EQ(depot->Items().GetCount(), 5u);
    }
}

TEST_F(DepotActionsTest, CancelledInputsAndChoicesOfNothingSendNothing) {
    // The three rows open three different inputs: a choice, a text and a date.
    for (const DepotEditCase& c : {kDepotArchiveCases[0], kDepotArchiveCases[1], kDepotArchiveCases[2]}) {
        SCOPED_TRACE(c.prompt);
        Dialog::ScopedOpenHook hook(CancelDepotInput());
        const int mark = Mark();
        RightClickArchive(0, c.command);
        // Only the edit's own code is checked, because the choice may already have asked the
        // server for its entries when it is cancelled.
        EXPECT_TRUE(RequestsSince(mark, c.code).isEmpty());
    }
    // A server-list choice with nothing chosen, and 设置标签 cancelled.
    {
        // The entries must have arrived before the selection is cleared; otherwise the test would
        // not show that it is the missing choice, and not a missing list, that holds the edit
        // back.
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            ASSERT_TRUE(WaitIdle());
            dynamic_cast<Dlg_MultiChoose&>(d).Combo(0)->SetCurSel(-1);
            Click(d, IDOK);
        });
        const int mark = Mark();
        RightClickArchive(0, AD::ID_SECRET_LEVEL);
        // The list request is the only one allowed: confirming with index -1 sends no edit.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66034}));
    }
    {
        Dialog::ScopedOpenHook hook(CancelDepotInput());
        const int mark = Mark();
        RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_LABEL);
        // 设置标签 takes its two entries from no server list, so complete silence can be asked for
        // here.
        EXPECT_FALSE(SentSince(mark));
    }
}

TEST_F(DepotActionsTest, AnArchiveEditAnswerIsShownWhateverItsStatusAndWithoutARowAsAnUnknownError) {
    // The sample server refuses an empty title: shown, and the list reloads all the same.
    {
        MessageBoxHook boxes;
        // The input is confirmed as it opens, with nothing typed, so the edit goes out with the
        // literal '' and the number -1.
        Dialog::ScopedOpenHook hook([&](Dialog& d) { Click(d, IDOK); });
        const int mark = Mark();
        RightClickArchive(0, AD::ID_TITLE);
        EXPECT_EQ(SentParams(mark, 66094), (QList<QList<QByteArray>>{DepotEditParams(401, "''", -1, 2)}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  档案标题不能为空."));
        // The refusal does not stop the reload: one page request follows, as after a success.
        EXPECT_EQ(ArchivePageRequests(mark).size(), 1);
    }
    // No row: "异常", and nothing more.
    client.Server().SetHandler(66114, [](const ParsedRequest&) {
        // Columns but no row, so the client has neither a status nor a text to show and falls back
        // to its own.
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    MessageBoxHook boxes;
    Dialog::ScopedOpenHook hook([&](Dialog& d) { Click(d, IDOK); });
    const int mark = Mark();
    RightClickArchive(0, AD::ID_CREATOR);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("异常"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  未知错误."));
    // The edit is the only request: without a row the list is not asked for again.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66114}));
}

TEST_F(DepotActionsTest, AnItemEditReloadsForTheArchiveSelectedWhenTheAnswerComes) {
    // The answer is held back, and the archive's selection goes meanwhile (the busy client takes
    // no clicks: as a list answer leaves it): nothing is selected when it comes, so the item tree
    // is emptied and nothing is asked.
    std::optional<DevServer::Received> held;
    // The server keeps silent for this code, so the test can change the selection while the client
    // waits and then send the answer itself.
    client.Server().SetHandler(66414, [](const ParsedRequest&) { return DevReply::NoReply(); });
    MessageBoxHook boxes;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        d.SetDlgItemText(1001, Gbk("张明"));
        Click(d, IDOK);
    });
    int mark = Mark();
    // RightClickItem cannot be used here: it waits until the client is idle, which it will not be
    // before the held answer is sent.
    menus.PushAnswer(AD::ID_ITEM_CREATOR);
    ClickTreeItem(depot->Items(), FindTreeItem(depot->Items(), QStringLiteral("履历表")), Qt::RightButton);
    held = client.Server().WaitForRequest(66414, 5000, mark);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->request->params, DepotEditParams(4012, Gbk("'张明'"), -1, 12));
    // State 0 under the mask LVIS_SELECTED takes the selection off row 0 and leaves the row's
    // other states alone.
    depot->List().SetItemState(0, 0, LVIS_SELECTED);
    ASSERT_EQ(depot->List().GetSelectedCount(), 0u);
    // A new mark after the edit request, so that only what the answer sets off is counted.
    mark = Mark();
    ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(DepotOutcome("1", "提示", "  修改成功."))));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_FALSE(SentSince(mark));
    EXPECT_EQ(depot->Items().GetCount(), 0u);

    // With 王静's archive selected when the answer comes, its items come instead; an answer
    // without a row reloads nothing.
    ClickArchive(0);
    // The mark also keeps WaitForRequest from finding the first edit, which had the same code; the
    // silent handler is still in place and holds this one too.
    mark = Mark();
    menus.PushAnswer(AD::ID_ITEM_CREATOR);
    ClickTreeItem(depot->Items(), FindTreeItem(depot->Items(), QStringLiteral("履历表")), Qt::RightButton);
    held = client.Server().WaitForRequest(66414, 5000, mark);
    ASSERT_TRUE(held.has_value());
    depot->List().SetItemState(0, 0, LVIS_SELECTED);
    // The selection moves from 401 to 402 without a mouse click, since the client is still waiting
    // for the edit's answer.
    depot->List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    mark = Mark();
    ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(DepotOutcome("1", "提示", "  修改成功."))));
    ASSERT_TRUE(WaitIdle());
    // The edit was made on an item of 401, yet the items of 402 are asked for: the archive is read
    // when the answer comes, not remembered from when the edit was sent.
    EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_TREE), (QList<QList<QByteArray>>{{" 402"}}));
    EXPECT_EQ(ItemTexts(), QStringList{"履历表"});

    // Replaces the silent handler, so this edit is answered at once and RightClickItem can be used
    // again.
    client.Server().SetHandler(66414, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    // The recorder still holds the boxes of the two held answers.
    boxes.Clear();
    mark = Mark();
    RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_CREATOR);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("异常"));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66414}));
}

TEST_F(DepotActionsTest, TheMovesAndLendingSendTheirRecordsForArchivesAndItems) {
    // Each move through the pair input: value 1 the position, value 2 cause and note.
    const struct {
        // `itemCommand` is 0 where the item menu has no such move, as for 向外移交; that row is run
        // for archives only. Archives and items share the request code and differ in the last
        // parameter.
        UINT listCommand;
        UINT itemCommand;
        uint32_t code;
        const char* title;
        const char* label1;
        const char* label2;
        const char* kind;
    } pairs[] = {
        {AD::ID_MOVE_OUT, 0, 66224, "向外移交", "移交对象：", "移交备注：", "向外移交"},
        {AD::ID_CONSULT, AD::ID_ITEM_CONSULT, 66234, "查阅", "查阅人：", "备注：", "查阅"},
        {AD::ID_LEND, AD::ID_ITEM_LEND, 66244, "借出", "借出对象：", "备注：", "借出"},
        {AD::ID_RETURN, AD::ID_ITEM_RETURN, 66254, "归还", "归还人：", "备注：", "归还"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.kind);
        for (int recordClass : {1, 2}) {
            // Four moves for archives and three for items make seven rounds.
            if (recordClass == 2 && !p.itemCommand) continue;
            QStringList seen;
            MessageBoxHook boxes;
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                auto& input = dynamic_cast<Dlg_Input2&>(d);
                seen << FromGbk(input.m_title) << FromGbk(input.m_label1) << FromGbk(input.m_label2);
                EXPECT_TRUE(client.MainWnd().GetModalFlag());
                input.SetDlgItemText(1001, Gbk("刘处长"));
                // The quote in the middle shows the doubling: it must arrive as two quotes, both
                // in the cause and in the note.
                input.SetDlgItemText(1002, Gbk("审计用'一周"));
                input.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
            });
            const int mark = Mark();
            // The archive under the cursor (李强's, 403), not the selected one; the item clicked.
            if (recordClass == 1) {
                // Row 2 is clicked while row 0 is the selected one, so an id of 401 in the request
                // would mean that the selection was used instead of the clicked row.
                RightClickArchive(2, p.listCommand);
            } else {
                RightClickItem(QStringLiteral("学历证明"), p.itemCommand);
            }
            EXPECT_EQ(seen, (QStringList{p.title, p.label1, p.label2}));
            const int id = recordClass == 1 ? 403 : 4013;
            // The second input goes out twice, as cause and as note, and the first as position.
            // Target is -1, because no cabinet is involved.
            EXPECT_EQ(SentParams(mark, p.code),
                      (QList<QList<QByteArray>>{DepotMoveParams(id, p.kind, "审计用''一周", -1, "刘处长", "审计用''一周",
                                                                recordClass)}));
            // Shown, then the list from its first page, which empties the item tree.
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(ArchivePageRequests(mark).size(), 1);
            // An item's move reloads the list too, unlike an item's field edit, which asks only
            // for the items.
            EXPECT_EQ(depot->Items().GetCount(), 0u);
            // Fills the item tree again; without it the next item round would find nothing to
            // click.
            ClickArchive(0);
        }
    }
    // 张伟's archive is lent already: the refusal is shown.
    MessageBoxHook boxes;
    // Both inputs are left empty; the answer depends on the archive alone.
    Dialog::ScopedOpenHook hook([&](Dialog& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0); });
    RightClickArchive(0, AD::ID_LEND);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该档案已借出."));
}

TEST_F(DepotActionsTest, TheInternalMoveSendsTheChosenNodeAndItsPath) {
    // The dialog's members are copied out inside the hook, because the dialog may be gone when the
    // checks run.
    QString title;
    int kind = 0;
    int requestCode = 0;
    MessageBoxHook boxes;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& t = dynamic_cast<Dlg_TreeChoose&>(d);
        title = FromGbk(t.m_title);
        kind = t.m_kind;
        requestCode = t.m_requestCode;
        // The tree is filled by the request 64054 after the dialog opens, so the node can be
        // looked for only once all six are there.
        ASSERT_TRUE(testutil::WaitUntil([&] { return t.Tree().GetCount() == 6; }));
        HTREEITEM target = FindTreeItem(t.Tree(), QStringLiteral("科技档案柜"));
        ASSERT_NE(target, nullptr);
        ClickTreeItem(t.Tree(), target);
        t.SetDlgItemText(1002, Gbk("归入科技档案"));
        t.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
    });
    const int mark = Mark();
    RightClickArchive(3, AD::ID_MOVE_INSIDE);
    EXPECT_EQ(title, QStringLiteral("内部移交  请选择目标位置："));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(requestCode, 64054);
    ASSERT_EQ(RequestsSince(mark, 64054).size(), 1);
    EXPECT_EQ(RequestsSince(mark, 64054)[0].kind, 2u);
    // Target is the chosen node's id, 6, and position its path from the root, with a backslash
    // after each name, the last one included. The typed note fills both cause and note.
    EXPECT_EQ(SentParams(mark, AD::MSG_MOVE_INSIDE),
              (QList<QList<QByteArray>>{DepotMoveParams(404, "内部移交", "归入科技档案", 6, "档案室\\二号库房\\科技档案柜\\",
                                                        "归入科技档案", 1)}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  移交成功."));

    // Cancelled, or 确定 with no node chosen: nothing.
    for (bool ok : {false, true}) {
        // Takes the place of the outer hook, which is still in scope and would confirm a move.
        Dialog::ScopedOpenHook other([&](Dialog& d) {
            auto& t = dynamic_cast<Dlg_TreeChoose&>(d);
            ASSERT_TRUE(testutil::WaitUntil([&] { return t.Tree().GetCount() == 6; }));
            if (ok) {
                t.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
            } else {
                d.EndDialog(IDCANCEL);
            }
        });
        const int again = Mark();
        RightClickArchive(3, AD::ID_MOVE_INSIDE);
        // Opening the dialog always costs the tree request; the move itself must be missing in
        // both rounds.
        EXPECT_EQ(CodesSince(again), (QList<uint32_t>{64054})) << ok;
    }
}

TEST_F(DepotActionsTest, DestructionSendsItsOneNoteThriceAndDeletionAsksFirst) {
    {
        QByteArray prompt;
        MessageBoxHook boxes;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& input = dynamic_cast<Dlg_Input&>(d);
            prompt = input.m_prompt;
            input.SetDlgItemText(1001, Gbk("过期"));
            Click(input, IDOK);
        });
        const int mark = Mark();
        RightClickArchive(4, AD::ID_DESTROY);
        EXPECT_EQ(FromGbk(prompt), QStringLiteral("档案销毁  请输入销毁备注："));
        // Cause, position and note hold the same text, since destruction asks for a single input;
        // target is -1 and the last parameter 1 for an archive.
        EXPECT_EQ(SentParams(mark, AD::MSG_DESTROY),
                  (QList<QList<QByteArray>>{DepotMoveParams(405, "销毁", "过期", -1, "过期", "过期", 1)}));
        // The archive is selected again so that its items are in the tree for the next click.
        ClickArchive(0);
        const int itemMark = Mark();
        RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_DESTROY);
        EXPECT_EQ(SentParams(itemMark, AD::MSG_DESTROY),
                  (QList<QList<QByteArray>>{DepotMoveParams(4012, "销毁", "过期", -1, "过期", "过期", 2)}));
    }
    // 删除: the question for archives and items alike; 关闭 (and the close button) send nothing.
    for (bool item : {false, true}) {
        SCOPED_TRACE(item ? "item" : "archive");
        ClickArchive(0);
        MessageBoxHook boxes;
        // Answers the question only. The second half of the round queues IDOK for the same
        // question, and the box with the outcome that follows gets the hook's default answer.
        boxes.PushAnswer(IDCANCEL);
        int mark = Mark();
        if (item) {
            RightClickItem(QStringLiteral("学历证明"), AD::ID_ITEM_DELETE);
        } else {
            RightClickArchive(1, AD::ID_DELETE);
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("删除提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  您确定要删除档案?"));
        EXPECT_FALSE(SentSince(mark));
        // 确定 sends the deletion with empty texts.
        boxes.PushAnswer(IDOK);
        mark = Mark();
        if (item) {
            RightClickItem(QStringLiteral("学历证明"), AD::ID_ITEM_DELETE);
        } else {
            RightClickArchive(1, AD::ID_DELETE);
        }
        // Kind is the only text that is filled; cause, position and note go out as ''. The last
        // parameter tells the item 4013 from the archive 402.
        EXPECT_EQ(SentParams(mark, AD::MSG_DELETE),
                  (QList<QList<QByteArray>>{DepotMoveParams(item ? 4013 : 402, "删除", "", -1, "", "", item ? 2 : 1)}));
        // Last() is the outcome here, since the question came before it.
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  删除成功."));
    }
}

TEST_F(DepotActionsTest, UpDownCutAndPasteAndTheirAnswers) {
    // One recorder serves the whole test, so it is cleared before each step that counts boxes.
    MessageBoxHook boxes;
    // 向上 of the first item: status 0, shown, the tree not reloaded.
    int mark = Mark();
    RightClickItem(QStringLiteral("基本材料"), AD::ID_ITEM_UP);
    // The clicked item's id, then 1.
    EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_UP), (QList<QList<QByteArray>>{{" 4011", " 1"}}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  已经是第一个了."));
    // The move's own code stands alone in the list, which proves that a refused move asks for no
    // items.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{AD::MSG_ITEM_UP}));
    // 向下: accepted, the items come again.
    mark = Mark();
    RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_DOWN);
    EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_DOWN), (QList<QList<QByteArray>>{{" 4012", " 1"}}));
    EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_TREE), (QList<QList<QByteArray>>{{" 401"}}));
    // An answer without a row: nothing at all.
    client.Server().SetHandler(AD::MSG_ITEM_DOWN, [](const ParsedRequest&) {
        // Here an answer without a row is passed over in silence, while the field edits show an
        // unknown error for it.
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    boxes.Clear();
    mark = Mark();
    RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_DOWN);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{AD::MSG_ITEM_DOWN}));

    // 粘贴 is greyed and does nothing before a cut; 剪切 sends nothing.
    EXPECT_EQ(depot->CutItem(), -1);
    mark = Mark();
    // The greyed entry is given as the answer all the same, so the request must be held back by
    // the page and not only by the menu's look.
    RightClickItem(QStringLiteral("学历证明"), AD::ID_ITEM_PASTE);
    EXPECT_TRUE(DepotEntryGrayed(menus.Last().entries, AD::ID_ITEM_PASTE));
    RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_CUT);
    EXPECT_FALSE(SentSince(mark));
    // 4012 is the id of 履历表 in archive 401. The page keeps it by itself, without telling the
    // server, and -1 means that nothing is cut.
    EXPECT_EQ(depot->CutItem(), 4012);
    // The cut survives a page change: paste it under an item of 王静's archive.
    PressPaging(AD::IDC_NEXT);
    // Back on the first page, so that row 1 is archive 402 again.
    PressPaging(AD::IDC_PREV);
    ClickArchive(1);
    boxes.Clear();
    mark = Mark();
    // Archive 402 has an item of the same text, 4021; the cut one is 4012. The ids in the request
    // tell them apart.
    RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_PASTE);
    EXPECT_FALSE(DepotEntryGrayed(menus.Last().entries, AD::ID_ITEM_PASTE));
    // The item pasted under comes first and the cut item second; swapped, the paste would go the
    // other way round.
    EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_PASTE),
              (QList<QList<QByteArray>>{{" 4021", " 4012", " " + QByteArray::number(testutil::kEmployee), " 1"}}));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  粘贴成功."));
    EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_TREE), (QList<QList<QByteArray>>{{" 402"}}));
    // A paste uses up the cut, so a second one needs a new 剪切.
    EXPECT_EQ(depot->CutItem(), -1);

    // A refused paste (履历表 under itself) greys 粘贴 again all the same.
    ClickArchive(0);
    RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_CUT);
    boxes.Clear();
    mark = Mark();
    RightClickItem(QStringLiteral("履历表"), AD::ID_ITEM_PASTE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  不能粘贴到自身."));
    // A refusal leaves the tree as it is, so 履历表 can be clicked again at once.
    EXPECT_TRUE(RequestsSince(mark, AD::MSG_ITEM_TREE).isEmpty());
    // The answer 0 opens the menu just to read the state of 粘贴.
    RightClickItem(QStringLiteral("履历表"), 0);
    EXPECT_TRUE(DepotEntryGrayed(menus.Last().entries, AD::ID_ITEM_PASTE));
}

// The same dialog serves both kinds of record; only the owner's id and the kind text differ. The
// hook copies the dialog's settings, closes it by its button, and the checks follow afterwards.
TEST_F(DepotActionsTest, ResponsiblePersonsOpenTheRelatedListForTheArchiveOrTheItem) {
    for (bool item : {false, true}) {
        SCOPED_TRACE(item ? "item" : "archive");
        int owner = 0;
        QString title, kindText;
        int kind = 0;
        RSDA_RelatedList::Codes codes;
        std::array<int, RSDA_RelatedList::kColumns> editable{};
        std::array<int, RSDA_RelatedList::kColumns> types{};
        QStringList names;
        bool flagHeld = false;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& list = dynamic_cast<RSDA_RelatedList&>(d);
            owner = list.m_ownerId;
            title = FromGbk(list.m_title);
            kindText = FromGbk(list.m_kindText);
            kind = list.m_kind;
            codes = list.m_codes;
            editable = list.m_editable;
            types = list.m_columnType;
            flagHeld = client.MainWnd().GetModalFlag();
            // The rows come with the answer to the load request, so the names can be read only
            // when the client is idle.
            ASSERT_TRUE(WaitIdle());
            for (int r = 0; r < list.List().GetItemCount(); ++r) names << FromGbk(list.List().GetItemText(r, 3));
            list.SendMessage(WM_COMMAND, MAKEWPARAM(RSDA_RelatedList::IDC_CLOSE, BN_CLICKED), 0);
        });
        const int mark = Mark();
        if (item) {
            RightClickItem(QStringLiteral("学历证明"), AD::ID_ITEM_RESPONSIBLE);
        } else {
            RightClickArchive(0, AD::ID_RESPONSIBLE);
        }
        EXPECT_EQ(owner, item ? 4013 : 401);
        EXPECT_EQ(title, QStringLiteral("档案责任者"));
        // The kind text keeps items and archives apart: 件内 for an item, empty for an archive. It
        // goes out as the second parameter of the load.
        EXPECT_EQ(kindText, item ? QStringLiteral("件内") : QString());
        EXPECT_EQ(kind, 2);
        EXPECT_TRUE(flagHeld);
        EXPECT_EQ(codes.load, 66724u);
        EXPECT_EQ(codes.add, 66734u);
        EXPECT_EQ(codes.remove, 66744u);
        EXPECT_EQ(codes.save, 66754u);
        // Columns 2 to 6 can be edited, the first of them as an integer and the other four as
        // text; the rest keep type 0 and stay read-only.
        for (int c = 0; c < RSDA_RelatedList::kColumns; ++c) {
            EXPECT_EQ(editable[size_t(c)], c >= 2 && c <= 6 ? 1 : 0) << c;
            const int type = c == 2 ? RSDA_RelatedList::kInteger : (c >= 3 && c <= 6 ? RSDA_RelatedList::kText : 0);
            EXPECT_EQ(types[size_t(c)], type) << c;
        }
        // The load went out for the record; nothing is reloaded afterwards.
        const QList<ParsedRequest> load = RequestsSince(mark, 66724);
        ASSERT_EQ(load.size(), 1);
        EXPECT_EQ(load[0].kind, 2u);
        // Unlike the edits and moves, this request has no blank before its parameters.
        EXPECT_EQ(load[0].params, (QList<QByteArray>{QByteArray::number(owner), item ? Gbk("'件内'") : QByteArray("''")}));
        EXPECT_EQ(names, item ? QStringList() : (QStringList{"张明", "王芳"}));
        // The load is the only request, so closing the dialog asks for neither the list nor the
        // items.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66724}));
    }
}

TEST_F(DepotActionsTest, ACabinetRightClickOffersANewArchiveAndTheListComesAgainWhateverItsEnd) {
    // Dismissed: the node is selected and its path shown, and nothing goes out.
    int mark = Mark();
    HTREEITEM other = FindTreeItem(depot->Cabinets(), QStringLiteral("科技档案柜"));
    ASSERT_NE(other, nullptr);
    // The helpers cover only the list and the item tree, so the cabinet tree gets its answer and
    // its click here, in the same order.
    menus.PushAnswer(0);
    ClickTreeItem(depot->Cabinets(), other, Qt::RightButton);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Last().menuId, 316);
    EXPECT_EQ(menus.Last().owner, depot->GetSafeHwnd());
    EXPECT_EQ(DepotMenuShape(menus.Last().entries), QStringLiteral("新增=32912"));
    EXPECT_EQ(depot->Cabinets().GetSelectedItem(), other);
    EXPECT_EQ(DepotPath(), QStringLiteral("档案室\\二号库房\\科技档案柜\\"));
    EXPECT_FALSE(SentSince(mark));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());

    // 新增 on 人事档案柜, cancelled and then accepted: the dialog gets the node, its path, kind 2,
    // the add code and the two fixed values; either way the node's first page comes again.
    HTREEITEM node = FindTreeItem(depot->Cabinets(), kArchiveCabinet);
    for (bool add : {false, true}) {
        SCOPED_TRACE(add ? "added" : "cancelled");
        int cabinet = 0, kind = 0, fixedA = 0, fixedB = 0;
        uint32_t addCode = 0;
        QString position;
        bool flagHeld = false;
        int result = -1;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            // Cast through a pointer, so that a dialog of another type is left alone instead of
            // making the cast throw.
            auto* dlg = dynamic_cast<RSDA_ArchiveNew*>(&d);
            if (!dlg) return;
            cabinet = dlg->m_cabinetId;
            position = FromGbk(dlg->m_position);
            kind = dlg->m_kind;
            addCode = dlg->m_addCode;
            fixedA = dlg->m_fixedA;
            fixedB = dlg->m_fixedB;
            flagHeld = client.MainWnd().GetModalFlag();
            // The dialog has to finish its own requests before the title is typed and confirmed.
            ASSERT_TRUE(WaitIdle());
            if (add) {
                Type(*dlg, RSDA_ArchiveNew::IDC_TITLE, QStringLiteral("杨帆人事档案"));
                Click(*dlg, RSDA_ArchiveNew::IDC_OK);
                ASSERT_TRUE(WaitIdle());
            }
            result = dlg->GetResult();
            // The dialog must be closed in both rounds, or the click that opened it would not
            // return. A result of IDOK means that the addition has already closed it; otherwise it
            // is cancelled.
            if (result != IDOK) Click(*dlg, RSDA_ArchiveNew::IDC_CANCEL);
        });
        mark = Mark();
        menus.PushAnswer(AD::ID_ARCHIVE_NEW);
        ClickTreeItem(depot->Cabinets(), node, Qt::RightButton);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(cabinet, 4);
        EXPECT_EQ(position, QStringLiteral("档案室\\一号库房\\人事档案柜\\"));
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(addCode, 66044u);
        EXPECT_EQ(fixedA, -1);
        EXPECT_EQ(fixedB, 1);
        EXPECT_TRUE(flagHeld);
        if (add) EXPECT_EQ(result, IDOK);
        const QList<ParsedRequest> added = RequestsSince(mark, 66044);
        ASSERT_EQ(added.size(), add ? 1 : 0);
        if (add) {
            // The first fixed value, the cabinet's id and the second fixed value. value() gives an
            // empty array for a missing index, so a request that is too short fails the comparison
            // and does not read past the end.
            EXPECT_EQ(added[0].params.value(0), " -1");
            EXPECT_EQ(added[0].params.value(1), " 4");
            EXPECT_EQ(added[0].params.value(13), " 1");
        }
        // Expected in the cancelled round too: the page asks for the list after the dialog
        // whatever its result.
        EXPECT_EQ(ArchivePageRequests(mark), (QList<QStringList>{{" 4", "'  '", " -1", " 1"}}));
        EXPECT_EQ(CodesSince(mark).last(), AD::MSG_ARCHIVE_PAGE);
        EXPECT_EQ(ArchiveIds().size(), 5);
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }
}

TEST_F(DepotActionsTest, ANewItemGoesUnderTheClickedItemAndTheItemsComeAgainWhateverItsEnd) {
    for (bool add : {false, true}) {
        SCOPED_TRACE(add ? "added" : "cancelled");
        int parent = 0, kind = 0;
        QString position, title;
        bool flagHeld = false;
        int result = -1;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* dlg = dynamic_cast<RSDA_ArchiveItemNew*>(&d);
            if (!dlg) return;
            // The clicked item becomes the parent of the new one; its path, with a backslash after
            // each name, is handed over as the position.
            parent = dlg->m_parentId;
            position = FromGbk(dlg->m_position);
            title = FromGbk(dlg->m_title);
            kind = dlg->m_kind;
            flagHeld = client.MainWnd().GetModalFlag();
            ASSERT_TRUE(WaitIdle());
            if (add) {
                Type(*dlg, RSDA_ArchiveItemNew::IDC_NAME, QStringLiteral("学位证书"));
                Click(*dlg, RSDA_ArchiveItemNew::IDC_OK);
                ASSERT_TRUE(WaitIdle());
            }
            result = dlg->GetResult();
            if (result != IDOK) Click(*dlg, RSDA_ArchiveItemNew::IDC_CANCEL);
        });
        const int mark = Mark();
        // Returns only after the dialog has been closed and the reload answered, so the checks
        // below see the final state.
        RightClickItem(QStringLiteral("学历证明"), AD::ID_ITEM_NEW);
        EXPECT_EQ(parent, 4013);
        EXPECT_EQ(position, QStringLiteral("基本材料\\学历证明\\"));
        EXPECT_EQ(title, QStringLiteral("档案管理->件内新增"));
        EXPECT_EQ(kind, 2);
        EXPECT_TRUE(flagHeld);
        if (add) EXPECT_EQ(result, IDOK);
        const QList<ParsedRequest> added = RequestsSince(mark, 66074);
        ASSERT_EQ(added.size(), add ? 1 : 0);
        // The second parameter carries the parent, the place where the new archive's request
        // carries the cabinet.
        if (add) EXPECT_EQ(added[0].params.value(1), " 4013");
        // Archive 401 is still selected, so its items are asked for once, whether the dialog added
        // an item or was cancelled.
        EXPECT_EQ(SentParams(mark, AD::MSG_ITEM_TREE), (QList<QList<QByteArray>>{{" 401"}}));
        EXPECT_EQ(depot->Items().GetCount(), 5u);
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }
}
