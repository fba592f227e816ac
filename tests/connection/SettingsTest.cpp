// The module's four settings dialogs, opened from its tool buttons: the surveyors and the
// constructors (one dialog, two rows), the material categories and the materials with their
// prices. What each save sends, what it checks first, and the list it asks for again.
#include "ConnectionFixture.h"

#include "Edit.h"
#include "SkinLibrary.h"
#include "WndActivation.h"
#include "YKBZ_MaterialKindSet.h"
#include "YKBZ_MaterialSpecSet.h"
#include "YKBZ_StaffSet.h"

#include <QLineEdit>

using namespace connection_test;

namespace {

using ST = YKBZ_StaffSet;
using MK = YKBZ_MaterialKindSet;
using MS = YKBZ_MaterialSpecSet;

// Opens the settings dialogs through the module's tool buttons, fills or selects in them, presses
// their buttons and compares the requests sent with exact parameters. Opening a dialog asks for
// its lists, a save sends one request, and the dialog then asks for its own list again, which
// takes the selection sign off the rows. The last parameter of a save is its mode: 0 modifies, 1
// inserts, 2 deletes. The dialogs stay in the module's slots when hidden, so a test fetches them
// from there. One hook records message boxes for the whole test and supplies the answers pushed to
// it.
class SettingsTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    // Waits for the dialog's loads to be answered before handing it out, so the tests can use its
    // rows at once. Gives null when the wait fails or the slot holds no dialog of type T, so
    // callers assert on the result first.
    template <class T>
    T* OpenSetting(int button, int slot) {
        Click(*Ykbz(), button);
        if (!WaitIdle()) return nullptr;
        return dynamic_cast<T*>(Ykbz()->SlotDialog(slot));
    }
    ST* Surveyors() { return OpenSetting<ST>(CWnd_YKBZ::IDC_SURVEYOR, CWnd_YKBZ::kSurveyorSetSlot); }
    // Presses a button; the requests of `code` it caused.
    QList<ParsedRequest> Press(Wnd& dialog, int button, uint32_t code) {
        const int from = Mark();
        Click(dialog, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }
    static QString SettingsCell(ListCtrl& list, int row, int column) { return FromGbk(list.GetItemText(row, column)); }

    MessageBoxHook boxes;
};

}  // namespace

// Holds back the staff list's answer to look at the dialog while it is still loading, then lets
// the answer in and deletes a row.
TEST_F(SettingsTest, TheStaffDialogsAskForTheEmployeesThenTheirStaff) {
    const struct {
        int button, slot, templateId;
        uint32_t list, save;
    } cases[] = {
        {CWnd_YKBZ::IDC_SURVEYOR, CWnd_YKBZ::kSurveyorSetSlot, 163, 8194, 8204},
        {CWnd_YKBZ::IDC_CONSTRUCTOR, CWnd_YKBZ::kConstructorSetSlot, 158, 8164, 8174},
    };
    for (const auto& c : cases) {
        HeldRequests held;
        held.Hold(client.Server(), c.list);
        const int from = Mark();
        Click(*Ykbz(), c.button);
        // Waits for the held request and not for idleness, because the staff list stays unanswered
        // until the reply below.
        ASSERT_TRUE(held.WaitFor(1));
        auto* dialog = dynamic_cast<ST*>(Ykbz()->SlotDialog(c.slot));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTemplateId(), c.templateId);
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_EQ(dialog->GetParent(), Ykbz());
        // The employees are asked for before the staff, and the second request goes out although
        // the staff list's answer is still pending.
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7051, c.list}));
        for (const ParsedRequest& r : RequestsSince(from)) {
            EXPECT_EQ(r.block, RequestBlock(1, dialog->GetSafeHwnd(), r.code).AddWord(kEmployee).Bytes());
        }
        // Before the staff table the header reads "就绪.".
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        ASSERT_TRUE(dialog->Staff().GetColumn(1, &column));
        EXPECT_EQ(FromGbk(column.text), QStringLiteral("就绪."));
        EXPECT_EQ(dialog->Staff().GetColumnWidth(0), 15);
        EXPECT_EQ(dialog->Staff().GetTextBkColor(), COLORREF(0xFFE1BE));
        // The hold ends before the reply, so the staff list asked for again after the deletion is
        // answered in the usual way and the later wait can finish.
        client.Server().ClearHandler(c.list);
        Reply(held.At(0), Rows({"id", "姓名", "备注"}, {{"1", "王芳", ""}, {"2", "赵强", ""}}));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(dialog->Staff().GetItemCount(), 2);
        EXPECT_EQ(dialog->EmployeeCombo().GetCount(), 5);
        // A save goes with the dialog's code, unread, and the staff list comes again.
        ClickRow(dialog->Staff(), 1);
        const int save = Mark();
        Click(*dialog, ST::IDC_DELETE);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(CodesSince(save), (QList<uint32_t>{c.save, c.list}));
        // The clicked row's id, then -1 where an insertion or change names the employee, then mode
        // 2.
        EXPECT_EQ(RequestsSince(save)[0].params, (QList<QByteArray>{"2", "-1", "2"}));
        EXPECT_EQ(boxes.Count(), 0);
        for (int row = 0; row < dialog->Staff().GetItemCount(); ++row) EXPECT_TRUE(SettingsCell(dialog->Staff(), row, 0).isEmpty());
    }
}

TEST_F(SettingsTest, StaffSavesNeedTheirChoicesAndSendTheirModes) {
    // One staff name exists among the employees and the other does not, which gives a row that can
    // be modified and one that cannot.
    Answer(8194, Rows({"id", "姓名"}, {{"7", "王芳"}, {"8", "无此人"}}));
    ST* dialog = Surveyors();
    ASSERT_NE(dialog, nullptr);
    // 插 入 and 删 除 without their choices send nothing.
    dialog->EmployeeCombo().SetCurSel(-1);
    EXPECT_TRUE(Press(*dialog, ST::IDC_INSERT, 8204).isEmpty());
    EXPECT_TRUE(Press(*dialog, ST::IDC_DELETE, 8204).isEmpty());
    // 插 入 with an employee, whatever row is selected.
    Choose(dialog->EmployeeCombo(), 2);  // 王芳
    for (bool withRow : {false, true}) {
        if (withRow) ClickRow(dialog->Staff(), 1);
        // Chosen anew after the row click: row 1 names nobody in the combo and clears the choice,
        // and without an employee the insertion would send nothing.
        Choose(dialog->EmployeeCombo(), 2);
        const QList<ParsedRequest> insert = Press(*dialog, ST::IDC_INSERT, 8204);
        ASSERT_EQ(insert.size(), 1);
        // The first parameter is -1 in both rounds, so a selected row's id never leaks into an
        // insertion. 10003 is the id of the employee at index 2.
        EXPECT_EQ(insert[0].block, RequestBlock(1, dialog->GetSafeHwnd(), 8204).AddParam("-1").AddParam("10003").AddParam("1").Bytes());
    }
    // A row click chooses the employee it names; an unknown name leaves none, and 修 改 is silent.
    ClickRow(dialog->Staff(), 0);
    EXPECT_EQ(dialog->EmployeeCombo().GetCurSel(), 2);
    EXPECT_EQ(SettingsCell(dialog->Staff(), 0, 0), QStringLiteral(">"));
    const QList<ParsedRequest> modify = Press(*dialog, ST::IDC_MODIFY, 8204);
    ASSERT_EQ(modify.size(), 1);
    // A change keeps the staff row's own id, 7, and names the employee by the id 10003 chosen
    // through the row click.
    EXPECT_EQ(modify[0].params, (QList<QByteArray>{"7", "10003", "0"}));
    ClickRow(dialog->Staff(), 1);
    EXPECT_EQ(dialog->EmployeeCombo().GetCurSel(), -1);
    EXPECT_TRUE(Press(*dialog, ST::IDC_MODIFY, 8204).isEmpty());
}

TEST_F(SettingsTest, AnEqualNameWinsOverALongerOne) {
    // The longer name comes first on purpose: a search by prefix alone would stop at 张三丰, index 0,
    // when asked for 张三.
    Answer(7051, Rows({"id", "姓名"}, {{"31", "张三丰"}, {"32", "张三"}, {"33", "李四"}}));
    Answer(8194, Rows({"id", "姓名"}, {{"1", "张三"}, {"2", "张三丰"}, {"3", "李"}}));
    ST* dialog = Surveyors();
    ASSERT_NE(dialog, nullptr);
    // 张三 and 张三丰 find their equals at 1 and 0. 李 has no equal and falls back to the name that
    // begins with it, 李四 at 2.
    const int expected[] = {1, 0, 2};
    for (int row = 0; row < 3; ++row) {
        ClickRow(dialog->Staff(), row);
        EXPECT_EQ(dialog->EmployeeCombo().GetCurSel(), expected[row]) << row;
    }
    ClickRow(dialog->Staff(), 0);
    const QList<ParsedRequest> modify = Press(*dialog, ST::IDC_MODIFY, 8204);
    ASSERT_EQ(modify.size(), 1);
    EXPECT_EQ(modify[0].params.value(1), QByteArray("32"));
}

TEST_F(SettingsTest, ASettingsDialogWithoutItsCloseButtonEndsAndAsksNothing) {
    // The image is missing for as long as this object lives, so it has to outlast the clicks that
    // open the dialogs.
    SkinLibrary::ScopedMissing skin({"IDB_BTN_DLG_SIMPLE"});
    const int from = Mark();
    for (int button : {CWnd_YKBZ::IDC_SURVEYOR, CWnd_YKBZ::IDC_CONSTRUCTOR, CWnd_YKBZ::IDC_MATERIAL_KIND, CWnd_YKBZ::IDC_MATERIAL_SPEC}) {
        Click(*Ykbz(), button);
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    for (int slot : {CWnd_YKBZ::kSurveyorSetSlot, CWnd_YKBZ::kConstructorSetSlot, CWnd_YKBZ::kMaterialKindSetSlot,
                     CWnd_YKBZ::kMaterialSpecSetSlot}) {
        Dialog* dialog = Ykbz()->SlotDialog(slot);
        // The dialog object is still in its slot after the failed opening; it is merely not
        // visible.
        ASSERT_NE(dialog, nullptr) << slot;
        EXPECT_FALSE(dialog->IsWindowVisible()) << slot;
    }
}

TEST_F(SettingsTest, CategoryNamesAreTrimmedCheckedAndSentWhole) {
    const int from = Mark();
    MK* kinds = OpenSetting<MK>(CWnd_YKBZ::IDC_MATERIAL_KIND, CWnd_YKBZ::kMaterialKindSetSlot);
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{8124});
    // The category request has no parameters, unlike the staff dialogs' requests, which carry the
    // employee number.
    EXPECT_EQ(RequestsSince(from)[0].block, RequestBlock(1, kinds->GetSafeHwnd(), 8124).Bytes());
    ASSERT_EQ(kinds->Kinds().GetItemCount(), 4);
    // One quote and 24 two-byte characters make 49 bytes, the longest name that passes here. The
    // length is taken before escaping: doubled and wrapped, the same name goes out as 52 bytes.
    const QString fortyNine = "'" + QString(24, QChar(0x6C34));
    // A name of blanks is dropped without a box, outer blanks are trimmed before sending, and 25
    // two-byte characters, 50 bytes, are refused with a message.
    const struct {
        QString typed;
        QByteArray sent;  // empty: nothing sent
        QString message;
    } cases[] = {
        {"   ", "", ""},
        {"  新类别 ", "'" + Gbk("新类别") + "'", ""},
        {fortyNine, "'''" + Gbk(QString(24, QChar(0x6C34))) + "'", ""},
        {QString(25, QChar(0x6C34)), "", "文本串长度不能超过50字节."},
    };
    for (const auto& c : cases) {
        SetText(*kinds, MK::IDC_NAME, c.typed);
        boxes.Clear();
        const int mark = Mark();
        Click(*kinds, MK::IDC_INSERT);
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(mark, 8134);
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty()) << c.typed.toStdString();
        } else {
            ASSERT_EQ(sent.size(), 1);
            // An insertion has no row yet, so -1 stands in the place of the id.
            EXPECT_EQ(sent[0].params, (QList<QByteArray>{"-1", c.sent, "1"}));
            // Only the dialog's own list comes again.
            EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{8134, 8124}));
        }
        EXPECT_EQ(boxes.Count(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.Last().Text(), c.message);
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("太长"));
        }
    }
    // 修 改 needs a row; a click brings the row's name.
    SetText(*kinds, MK::IDC_NAME, "改名");
    // The last successful insertion reloaded the list and no row has been clicked since, so there
    // is nothing to modify.
    EXPECT_TRUE(Press(*kinds, MK::IDC_MODIFY, 8134).isEmpty());
    ClickRow(kinds->Kinds(), 1);
    EXPECT_EQ(FromGbk(kinds->GetDlgItemText(MK::IDC_NAME)), QStringLiteral("阀门"));
    SetText(*kinds, MK::IDC_NAME, "阀门类");
    const QList<ParsedRequest> modify = Press(*kinds, MK::IDC_MODIFY, 8134);
    ASSERT_EQ(modify.size(), 1);
    EXPECT_EQ(modify[0].params, (QList<QByteArray>{"2", "'" + Gbk("阀门类") + "'", "0"}));
}

TEST_F(SettingsTest, ACategoryReachedByTheKeysIsTheOneModifiedAndDeletedWithItsOwnName) {
    MK* kinds = OpenSetting<MK>(CWnd_YKBZ::IDC_MATERIAL_KIND, CWnd_YKBZ::kMaterialKindSetSlot);
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->Kinds().GetItemCount(), 4);  // 管材, 阀门, 水表, 配件
    // Each case clicks a starting row and then moves with one key, so the clicked row and the
    // reached row always differ and a save that kept to the click would send the wrong id.
    const struct {
        int clicked;
        Qt::Key key;
        int reached;
        QByteArray id;
        QString name;
    } cases[] = {
        {0, Qt::Key_Down, 1, "2", "阀门"},
        {3, Qt::Key_Up, 2, "3", "水表"},
        {0, Qt::Key_End, 3, "4", "配件"},
        {2, Qt::Key_Home, 0, "1", "管材"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ClickRow(kinds->Kinds(), c.clicked);
        ASSERT_TRUE(WaitIdle());
        PressKey(kinds->Kinds(), c.key);
        ASSERT_TRUE(WaitIdle());
        // The row the keys reached is the one chosen: its name in the field, the sign on it alone.
        EXPECT_EQ(kinds->Kinds().GetNextItem(-1, LVNI_SELECTED), c.reached);
        EXPECT_EQ(FromGbk(kinds->GetDlgItemText(MK::IDC_NAME)), c.name);
        EXPECT_EQ(kinds->CurrentRow(), c.reached);
        // The sign has to leave the clicked row as well as appear on the reached one, so all four
        // rows are checked.
        for (int row = 0; row < 4; ++row) EXPECT_EQ(SettingsCell(kinds->Kinds(), row, 0), row == c.reached ? ">" : "") << row;
        // The name field is left untouched, so the name sent is the one that the key movement
        // brought into it.
        const QList<ParsedRequest> modify = Press(*kinds, MK::IDC_MODIFY, 8134);
        ASSERT_EQ(modify.size(), 1);
        EXPECT_EQ(modify[0].params, (QList<QByteArray>{c.id, "'" + Gbk(c.name) + "'", "0"}));
    }
    // 删 除 sends the reached row's id with that row's name.
    ClickRow(kinds->Kinds(), 0);
    ASSERT_TRUE(WaitIdle());
    PressKey(kinds->Kinds(), Qt::Key_Down);
    ASSERT_TRUE(WaitIdle());
    // The answer is pushed ahead of the press, since the question is asked while the click is
    // being handled.
    boxes.PushAnswer(IDYES);
    const QList<ParsedRequest> removed = Press(*kinds, MK::IDC_DELETE, 8134);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].params, (QList<QByteArray>{"2", "'" + Gbk("阀门") + "'", "2"}));
}

TEST_F(SettingsTest, DeletingACategoryAsksFirstWithTheNameLastExchanged) {
    MK* kinds = OpenSetting<MK>(CWnd_YKBZ::IDC_MATERIAL_KIND, CWnd_YKBZ::kMaterialKindSetSlot);
    ASSERT_NE(kinds, nullptr);
    // Without a row the deletion stops before its question, so neither a box nor a request
    // appears.
    EXPECT_TRUE(Press(*kinds, MK::IDC_DELETE, 8134).isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
    ClickRow(kinds->Kinds(), 2);  // 水表
    // Typed but not exchanged: the row's name goes.
    SetText(*kinds, MK::IDC_NAME, "别的");
    // With No the press ends at the question. The list is not reloaded, so row 2 is still chosen
    // for the second press.
    boxes.PushAnswer(IDNO);
    EXPECT_TRUE(Press(*kinds, MK::IDC_DELETE, 8134).isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("该操作将影响与之关联的数据，是否继续?"));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("警告"));
    // The masks separate the icon bits from the button bits of the flags, so each is compared
    // alone.
    EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(boxes.Last().flags & MB_TYPEMASK, MB_YESNO);
    boxes.PushAnswer(IDYES);
    const QList<ParsedRequest> sent = Press(*kinds, MK::IDC_DELETE, 8134);
    ASSERT_EQ(sent.size(), 1);
    // The name is 水表, taken over when the row was clicked, and not the 别的 standing in the field. A
    // modification, by contrast, reads the field as it is typed.
    EXPECT_EQ(sent[0].params, (QList<QByteArray>{"3", "'" + Gbk("水表") + "'", "2"}));
}

TEST_F(SettingsTest, MaterialsAreCheckedInOrderAndPricedExactly) {
    const int from = Mark();
    MS* specs = OpenSetting<MS>(CWnd_YKBZ::IDC_MATERIAL_SPEC, CWnd_YKBZ::kMaterialSpecSetSlot);
    ASSERT_NE(specs, nullptr);
    // The categories are requested ahead of the materials.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8124, 8144}));
    for (const ParsedRequest& r : RequestsSince(from)) EXPECT_EQ(r.block, RequestBlock(1, specs->GetSafeHwnd(), r.code).Bytes());
    ASSERT_EQ(specs->KindCombo().GetCount(), 4);
    ASSERT_EQ(specs->Materials().GetItemCount(), 8);
    // A row click fills the category and the four fields.
    ClickRow(specs->Materials(), 4);  // 阀门 止回阀 DN25 只 66.00
    // This category stays chosen through the insertions below, which is why they all expect "2" as
    // the category's id.
    EXPECT_EQ(specs->KindCombo().GetCurSel(), 1);
    EXPECT_EQ(FromGbk(specs->GetDlgItemText(MS::IDC_NAME)), QStringLiteral("止回阀"));
    EXPECT_EQ(specs->GetDlgItemText(MS::IDC_PRICE), QByteArray("66.00"));

    // A price goes out with two decimals, padded on the left to nine characters: 12.5 becomes four
    // blanks and 12.50. Digits before other text count, so 12abc is 12, while zero, negative and
    // non-numeric prices are refused. 2.675 must give 2.68, although its nearest binary value lies
    // just below and plain formatting would give 2.67. Blank fields stop the save silently.
    // Lengths are checked in the order name, specification, unit, and the price after them: a unit
    // that is too long with the price abc reports the unit.
    const struct {
        QString name, spec, unit, price;
        QByteArray sentPrice;  // empty: nothing sent
        QString message;
    } cases[] = {
        {"球阀", "DN20", "只", "12.5", "    12.50", ""},
        {"球阀", "DN20", "只", "12abc", "    12.00", ""},
        {"球阀", "DN20", "只", "2.675", "     2.68", ""},
        {"球阀", "", "只", "12", "", ""},
        {"球阀", "DN20", "  ", "12", "", ""},
        {"球阀", "DN20", "只", " ", "", ""},
        {"球阀", "DN20", "只", "0", "", "单价输入错误."},
        {"球阀", "DN20", "只", "-3", "", "单价输入错误."},
        {"球阀", "DN20", "只", "abc", "", "单价输入错误."},
        {QString(25, QChar(0x6C34)), QString(25, QChar(0x6C34)), "只", "1", "", "材料名称不能超过50字节."},
        {"球阀", QString(25, QChar(0x6C34)), QString(25, QChar(0x6C34)), "1", "", "规格说明不能超过50字节."},
        {"球阀", "DN20", QString(25, QChar(0x6C34)), "abc", "", "计量单位不能超过50字节."},
    };
    for (const auto& c : cases) {
        SetText(*specs, MS::IDC_NAME, c.name);
        SetText(*specs, MS::IDC_SPEC, c.spec);
        SetText(*specs, MS::IDC_UNIT, c.unit);
        SetText(*specs, MS::IDC_PRICE, c.price);
        // The boxes of the previous case are dropped, so the count below is for this press alone.
        boxes.Clear();
        const int mark = Mark();
        Click(*specs, MS::IDC_INSERT);
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(mark, 8154);
        if (c.sentPrice.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty()) << c.price.toStdString();
        } else {
            ASSERT_EQ(sent.size(), 1);
            // "-11" whatever row is selected; the texts quoted whole.
            EXPECT_EQ(sent[0].block, RequestBlock(1, specs->GetSafeHwnd(), 8154)
                                         .AddParam("-11")
                                         .AddParam("2")
                                         .AddParam("'" + Gbk("球阀") + "'")
                                         .AddParam("'DN20'")
                                         .AddParam("'" + Gbk("只") + "'")
                                         .AddParam(c.sentPrice)
                                         .AddParam("1")
                                         .Bytes());
            EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{8154, 8144}));
        }
        ASSERT_EQ(boxes.Count(), c.message.isEmpty() ? 0 : 1) << c.price.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.Last().Text(), c.message);
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        }
    }
    // 删 除 asks nothing and sends its placeholders exactly.
    boxes.Clear();
    ClickRow(specs->Materials(), 1);
    const QList<ParsedRequest> removed = Press(*specs, MS::IDC_DELETE, 8154);
    ASSERT_EQ(removed.size(), 1);
    // The blanks around the placeholders are part of the expected bytes, so the block is compared
    // whole. Only the row's id, 12, and mode 2 carry information.
    EXPECT_EQ(removed[0].block, RequestBlock(1, specs->GetSafeHwnd(), 8154)
                                    .AddParam("12")
                                    .AddParam("-1")
                                    .AddParam(" ''")
                                    .AddParam("'' ")
                                    .AddParam("'' ")
                                    .AddParam(" 0.0 ")
                                    .AddParam("2")
                                    .Bytes());
    EXPECT_EQ(boxes.Count(), 0);
    // The deletion brought a new list, and the sign from the clicked row must not survive in it.
    for (int row = 0; row < specs->Materials().GetItemCount(); ++row) {
        EXPECT_TRUE(SettingsCell(specs->Materials(), row, 0).isEmpty()) << row;
    }
}

TEST_F(SettingsTest, EnterAndEscOnlyHideASettingsDialogAndTheMouseTakesTheHoverOff) {
    // The second round opens the dialog that Enter has just hidden, so it also shows that a hidden
    // dialog can be opened again by its button.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        MS* specs = OpenSetting<MS>(CWnd_YKBZ::IDC_MATERIAL_SPEC, CWnd_YKBZ::kMaterialSpecSetSlot);
        ASSERT_NE(specs, nullptr);
        auto* edit = specs->GetDlgItemAs<Edit>(MS::IDC_NAME);
        ASSERT_NE(edit, nullptr);
        testutil::FocusIn(edit);
        const int from = Mark();
        // The key goes to the inner line edit, where a user's typing would arrive, and has to find
        // its way from there to the dialog.
        QTest::keyClick(edit->LineEdit(), key);
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(specs->IsWindowVisible()) << key;
        // The slot still holds the same object, so the key has hidden the dialog without
        // destroying it.
        EXPECT_EQ(Ykbz()->SlotDialog(CWnd_YKBZ::kMaterialSpecSetSlot), specs);
        EXPECT_TRUE(RequestsSince(from).isEmpty()) << key;
    }
    ST* staff = Surveyors();
    ASSERT_NE(staff, nullptr);
    SkinComboBox& combo = staff->EmployeeCombo();
    Rect button;
    ASSERT_TRUE(combo.GetButtonRect(&button));
    // Three pixels inside the combo's button, to put the hover on before testing that it goes.
    testutil::SendMouse(combo.GetWidget(), QEvent::MouseMove, QPoint(button.left + 3, button.top + 3), Qt::NoButton,
                        Qt::NoButton);
    ASSERT_TRUE(combo.GetHover());
    // The move is sent to the dialog and not to the combo, so it is the dialog that has to take
    // the combo's hover off.
    testutil::SendMouse(staff->GetWidget(), QEvent::MouseMove, QPoint(30, 200), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(combo.GetHover());
}
