#include "DataExchange.h"

#include "Button.h"
#include "Dialog.h"
#include "Edit.h"
#include "Gbk.h"
#include "MessageBoxHook.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <climits>

namespace {

using testutil::Gbk;

constexpr DWORD kDdxVis = WS_VISIBLE | WS_TABSTOP;

constexpr DlgItemTemplate kDdxItems[] = {
    {1001, CtlKind::Edit, "", kDdxVis | WS_BORDER, 5, 5, 80, 12},          // name
    {1002, CtlKind::Edit, "", kDdxVis | WS_BORDER, 5, 20, 80, 12},         // count (int)
    {1003, CtlKind::Edit, "", kDdxVis | WS_BORDER, 5, 35, 80, 12},         // share (double)
    {1004, CtlKind::Button, "模糊查询", kDdxVis | BS_AUTOCHECKBOX | BS_LEFTTEXT, 5, 50, 60, 10},
    {1065, CtlKind::Button, "现金", kDdxVis | WS_GROUP | BS_AUTORADIOBUTTON, 5, 65, 40, 10},
    {1066, CtlKind::Button, "支票", kDdxVis | BS_AUTORADIOBUTTON, 50, 65, 40, 10},
    {1067, CtlKind::Button, "转账", kDdxVis | BS_AUTORADIOBUTTON, 95, 65, 40, 10},
    {1068, CtlKind::Button, "另一组", kDdxVis | WS_GROUP | BS_AUTORADIOBUTTON, 140, 65, 40, 10},
    {1009, CtlKind::Button, "", kDdxVis | BS_OWNERDRAW, 150, 5, 20, 20},
};
const DialogTemplate kDdxTemplate{280, WS_POPUP, "宋体", 9, 0, 0, 200, 90, "", PackedItems<kDdxItems>};

class SkinButton : public Button {
public:
    int draws = 0;

protected:
    void DrawItem(Dc&, const DrawItemInfo&) override { ++draws; }
};

class FormDlg : public Dialog {
public:
    FormDlg() : Dialog(kDdxTemplate) {}
    QByteArray name;
    int count = 0;
    double share = 0;
    int fuzzy = 0;
    int method = 0;
    SkinButton skin;
    std::vector<std::pair<int, int>> commands;

protected:
    void DoDataExchange(DataExchange& dx) override {
        DDX_Control(dx, 1009, skin);
        DDX_Text(dx, 1001, name);
        DDX_Text(dx, 1002, count);
        DDX_Text(dx, 1003, share);
        DDX_Check(dx, 1004, fuzzy);
        DDX_Radio(dx, 1065, method);
    }
    BOOL OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        return Dialog::OnCommand(id, code);
    }
};

}  // namespace

TEST(DataExchange, WritesAndReadsTextNumbersChecksAndRadios) {
    FormDlg dlg;
    dlg.name = Gbk("张三");
    dlg.count = -12;
    dlg.share = 0.25;
    dlg.fuzzy = BST_CHECKED;
    dlg.method = 2;
    ASSERT_TRUE(dlg.Create(nullptr));  // OnInitDialog writes the fields
    EXPECT_EQ(dlg.GetDlgItemText(1001), Gbk("张三"));
    EXPECT_EQ(dlg.GetDlgItemText(1002), QByteArray("-12"));
    EXPECT_EQ(dlg.GetDlgItemText(1003), QByteArray("0.25"));
    EXPECT_EQ(dlg.GetDlgItemAs<Button>(1004)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dlg.GetDlgItemAs<Button>(1065)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg.GetDlgItemAs<Button>(1067)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dlg.GetDlgItemAs<Button>(1068)->GetCheck(), BST_UNCHECKED) << "the next group is not touched";

    dlg.GetDlgItem(1001)->SetWindowText(Gbk("李四"));
    dlg.GetDlgItem(1002)->SetWindowText(" 42 ");
    dlg.GetDlgItem(1003)->SetWindowText("1.5");
    dlg.GetDlgItemAs<Button>(1004)->Click();
    dlg.GetDlgItemAs<Button>(1066)->Click();
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.name, Gbk("李四"));
    EXPECT_EQ(dlg.count, 42);
    EXPECT_DOUBLE_EQ(dlg.share, 1.5);
    EXPECT_EQ(dlg.fuzzy, BST_UNCHECKED);
    EXPECT_EQ(dlg.method, 1);

    for (int id : {1065, 1066, 1067}) dlg.GetDlgItemAs<Button>(id)->SetCheck(BST_UNCHECKED);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.method, -1) << "no radio of the group checked";
}

TEST(DataExchange, IntegerFieldsRefuseOtherTextAndNumbersBeyondTheirRangeWithThePrompt) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12},
        {" -7\t", true, -7},
        {"+5", true, 5},
        {"2147483647", true, INT_MAX},
        {" -2147483648 ", true, INT_MIN},
        {"+0002147483647", true, INT_MAX},
        // One past either end, far past it, and past what the C library reads at all.
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {" 2147483648\t", false, 0},
        {"99999999999", false, 0},
        {"-99999999999", false, 0},
        {"9223372036854775808", false, 0},
        {"-99999999999999999999999", false, 0},
        {"99999999999x", false, 0},
        {"12a", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {"1 2", false, 0},
        {"３", false, 0},
    };
    for (const Case& c : cases) {
        FormDlg dlg;
        dlg.count = 3;
        ASSERT_TRUE(dlg.Create(nullptr));
        QApplication::setActiveWindow(dlg.GetWidget());
        dlg.name = "unchanged";
        dlg.GetDlgItem(1002)->SetWindowTextW(QString::fromUtf8(c.text));
        dlg.GetDlgItem(1003)->SetWindowText("9.5");
        MessageBoxHook boxes;
        EXPECT_EQ(dlg.UpdateData(TRUE), c.ok ? TRUE : FALSE) << c.text;
        if (c.ok) {
            EXPECT_EQ(dlg.count, c.value) << c.text;
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_DOUBLE_EQ(dlg.share, 9.5);
            continue;
        }
        EXPECT_EQ(dlg.count, 3) << "the field keeps its value";
        ASSERT_EQ(boxes.Count(), 1) << c.text;
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("请输入一个整数。"));
        EXPECT_EQ(boxes.Last().flags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(dlg.name, QByteArray()) << "fields before the bad one were read";
        EXPECT_DOUBLE_EQ(dlg.share, 0) << "fields after the bad one are left alone";
        auto* line = dlg.GetDlgItemAs<Edit>(1002)->LineEdit();
        EXPECT_TRUE(line->hasFocus()) << "the refused field gets the focus";
        EXPECT_EQ(line->selectedText(), line->text()) << "with its text selected";
    }
}

TEST(DataExchange, RealFieldsRefuseOtherText) {
    FormDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.GetDlgItem(1002)->SetWindowText("1");
    dlg.GetDlgItem(1003)->SetWindowText("0.5x");
    MessageBoxHook boxes;
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("请输入一个数字。"));
}

TEST(DataExchange, ControlBindsTheTemplateControlToTheMember) {
    FormDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_TRUE(dlg.skin.IsCreated());
    EXPECT_EQ(dlg.GetDlgItem(1009), &dlg.skin) << "the member now is the dialog's control 1009";
    EXPECT_EQ(dlg.skin.GetDlgCtrlID(), 1009);
    EXPECT_EQ(dlg.skin.GetParent(), &dlg);
    EXPECT_TRUE(dlg.skin.IsOwnerDraw());
    dlg.GetWidget()->grab();
    EXPECT_GT(dlg.skin.draws, 0) << "the member's DrawItem paints the button";
    dlg.commands.clear();
    dlg.skin.Click();
    const std::vector<std::pair<int, int>> clicked{{1009, int(BN_CLICKED)}};
    EXPECT_EQ(dlg.commands, clicked);
    // A second exchange leaves the binding alone.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.GetDlgItem(1009), &dlg.skin);
}

TEST(DataExchange, SubclassingRefusesAControlOfAnotherKind) {
    FormDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    Edit edit;
    EXPECT_FALSE(edit.SubclassDlgItem(1004, &dlg)) << "a check box cannot become an edit";
    EXPECT_FALSE(edit.IsCreated());
    Button button;
    EXPECT_TRUE(button.SubclassDlgItem(1004, &dlg));
    EXPECT_EQ(button.GetWindowText(), Gbk("模糊查询"));
    EXPECT_FALSE(Edit().SubclassDlgItem(4711, &dlg));
}
