/*
 * Checks how values pass between a dialog's members and its controls, using one form with text,
 * integer, real, check box, radio and owner-drawn fields. Create writes the members into the
 * controls; UpdateData(TRUE) reads them back in the order DoDataExchange lists them and stops at
 * the first field it refuses. Boxes raised by a refusal are recorded by MessageBoxHook where only
 * their text and flags matter. The last test pauses that hook, ends a real box by keyboard and
 * follows where the focus goes afterwards.
 */
#include "DataExchange.h"

#include "Button.h"
#include "Dialog.h"
#include "Edit.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <climits>

namespace {

using testutil::Gbk;

constexpr DWORD kDdxVis = WS_VISIBLE | WS_TABSTOP;

// WS_GROUP on 1065 and 1068 marks where radio groups begin, so 1065 to 1067 form one group and
// 1068 belongs to the next. Moving that style changes which buttons the method field covers.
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
// The same fields on a page inside a window.
const DialogTemplate kDdxPageTemplate{281, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 200, 90, "", PackedItems<kDdxItems>};
const DialogTemplate kDdxMainTemplate{282, WS_POPUP | WS_VISIBLE, "宋体", 9, 0, 0, 400, 300, "", {}};

// Counts its paint calls. A count above zero shows that drawing reached this derived object and
// not a plain Button made from the template.
class SkinButton : public Button {
public:
    int draws = 0;

protected:
    void DrawItem(Dc&, const DrawItemInfo&) override { ++draws; }
};

class FormDlg : public Dialog {
public:
    explicit FormDlg(const DialogTemplate& t = kDdxTemplate, Wnd* parent = nullptr) : Dialog(t, parent) {}
    QByteArray name;
    int count = 0;
    double share = 0;
    // Holds a BST_ check state, not a bool.
    int fuzzy = 0;
    // Zero-based position within the radio group that starts at 1065, or -1 when no button of the
    // group is checked.
    int method = 0;
    SkinButton skin;
    std::vector<std::pair<int, int>> commands;

protected:
    // The order is part of what the tests rely on: a refused count leaves name already read and
    // share untouched, because name comes before it and share after it.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Control(dx, 1009, skin);
        DDX_Text(dx, 1001, name);
        DDX_Text(dx, 1002, count);
        DDX_Text(dx, 1003, share);
        DDX_Check(dx, 1004, fuzzy);
        DDX_Radio(dx, 1065, method);
    }
    // Records the command first and then passes it on, so the base class's handling still takes
    // place.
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
    // Index 2 counts from 1065, so 1067 is the button expected to be checked.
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
    // The blanks around the number are deliberate: they must be skipped, giving 42 and no refusal.
    dlg.GetDlgItem(1002)->SetWindowText(" 42 ");
    dlg.GetDlgItem(1003)->SetWindowText("1.5");
    // The box starts checked, so one click on this automatic check box clears it.
    dlg.GetDlgItemAs<Button>(1004)->Click();
    // Checking 1066 also has to clear 1067, its neighbour in the group; the index read back is
    // then 1066 - 1065 = 1.
    dlg.GetDlgItemAs<Button>(1066)->Click();
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.name, Gbk("李四"));
    EXPECT_EQ(dlg.count, 42);
    EXPECT_DOUBLE_EQ(dlg.share, 1.5);
    EXPECT_EQ(dlg.fuzzy, BST_UNCHECKED);
    EXPECT_EQ(dlg.method, 1);

    // Clicking a radio button can't leave its group empty, so the three are cleared directly to
    // reach the -1 case.
    for (int id : {1065, 1066, 1067}) dlg.GetDlgItemAs<Button>(id)->SetCheck(BST_UNCHECKED);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.method, -1) << "no radio of the group checked";
}

TEST(DataExchange, IntegerFieldsRefuseOtherTextAndNumbersBeyondTheirRangeWithThePrompt) {
    // The range is judged by value and not by the number of digits: "+0002147483647" has thirteen
    // digits and is still INT_MAX, while "2147483648" is one too many. A full-width digit is
    // refused like a letter.
    struct Case {
        const char* text;
        bool ok;
        // Compared only when ok is true; the zeros in the refused rows are fillers.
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
        // Differs from the zeros of the refused rows, so a field wrongly overwritten with 0 would
        // be noticed.
        dlg.count = 3;
        ASSERT_TRUE(dlg.Create(nullptr));
        // A widget reports hasFocus only while its window is active, so the focus check further
        // down depends on this call.
        QApplication::setActiveWindow(dlg.GetWidget());
        // Set after Create, so edit 1001 still holds the empty text written earlier. Reading it
        // back replaces "unchanged" with an empty string, which proves that the exchange passed
        // this field before it reached the bad one.
        dlg.name = "unchanged";
        dlg.GetDlgItem(1002)->SetWindowTextW(QString::fromUtf8(c.text));
        // Valid text that differs from share's 0: it arrives as 9.5 when the integer is accepted
        // and must not arrive when it is refused.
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
    // The integer field is read before the real one, so it needs valid text for the exchange to
    // get as far as 1003.
    dlg.GetDlgItem(1002)->SetWindowText("1");
    // The leading 0.5 would parse by itself; the trailing letter must make the whole text refused.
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
    // Grabbing renders the widget at once, so the paint count can be checked without showing the
    // dialog or waiting for a paint event.
    dlg.GetWidget()->grab();
    EXPECT_GT(dlg.skin.draws, 0) << "the member's DrawItem paints the button";
    // Drops whatever was recorded during creation, so the comparison below sees the click alone.
    dlg.commands.clear();
    dlg.skin.Click();
    const std::vector<std::pair<int, int>> clicked{{1009, int(BN_CLICKED)}};
    EXPECT_EQ(dlg.commands, clicked);
    // A second exchange leaves the binding alone.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.GetDlgItem(1009), &dlg.skin);
}

// A failed takeover must leave the object without a window. A fitting type then takes the same
// control and finds its text intact, and an id that the template lacks is refused as well.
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

namespace {

// Where the form that refuses a number lies.
enum class FormIn { kModelessPopUp, kModalPopUp, kPage };

// Filled in by timer callbacks that hold a reference to it, so it has to outlive the exchange that
// shows the box.
struct Refusal {
    const QWidget* boxOwner = nullptr;  // the shown box's owner window (compared only)
    bool boxShown = false;
    bool closedByTest = false;
};

// The box the exchange shows is ended by Return, as the keyboard gives it (to the window with the
// focus), once it has the focus; a box still open after that is closed by the test.
void EndTheBoxByReturn(Refusal& refusal) {
    // Queued before the exchange starts, because UpdateData doesn't return while the box is up;
    // this callback runs from the box's own event loop.
    QTimer::singleShot(0, qApp, [&refusal] {
        QPointer<QMessageBox> box;
        testutil::WaitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            }
            return box != nullptr;
        });
        if (!box) return;
        refusal.boxShown = true;
        refusal.boxOwner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        // The box may go away during the wait, so the pointer is tested before its window is asked
        // for.
        testutil::WaitUntil([&] { return box && QGuiApplication::focusWindow() == box->windowHandle(); });
        // Sent to whichever window has the focus and not to the box itself, so a box that failed
        // to get the keyboard isn't ended by this key.
        if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, Qt::Key_Return);
        QTimer::singleShot(3000, qApp, [box, &refusal] {
            // Must come before refusal is touched: the timer can fire after the test has left the
            // scope that owns refusal, and by then the box is gone and the pointer is null.
            if (!box) return;
            refusal.closedByTest = true;
            box->reject();
        });
    });
}

}  // namespace

// A refused number's box belongs to the window active when the exchange asks, be it a modeless or
// a modal pop-up over the main window or a page inside it; once the box ends, that window has the
// keyboard again and the digits typed next land in the refused field.
TEST(DataExchange, ARefusedNumbersBoxGivesTheKeyboardBackToTheFieldOfTheWindowThatAsked) {
    for (FormIn in : {FormIn::kModelessPopUp, FormIn::kModalPopUp, FormIn::kPage}) {
        SCOPED_TRACE(int(in));
        Dialog main(kDdxMainTemplate);
        ASSERT_TRUE(main.Create(nullptr));
        Wnd::SetMainWnd(&main);
        testutil::ShowActive(main);
        // While this object lives, boxes are really shown, which the search for a visible
        // QMessageBox needs.
        MessageBoxHook::Pause shown;
        Refusal refusal;
        bool refused = false;
        QString typed;
        QWidget* asker = nullptr;
        // An ASSERT in here leaves only the lambda. The code after each call still runs, including
        // the EndDialog that lets the modal case finish.
        const auto refuseAndType = [&](FormDlg& form) {
            // For a page this climbs to the main window, and for a pop-up it is the pop-up itself,
            // so one comparison serves all three cases.
            asker = form.GetWidget()->window();
            Edit* count = form.GetDlgItemAs<Edit>(1002);
            form.GetDlgItem(1003)->SetWindowText("1");
            testutil::FocusIn(count);
            ASSERT_TRUE(testutil::WaitUntil([&] { return count->LineEdit()->hasFocus(); }));
            // Create wrote "0" into the field; selecting it makes the typed letter replace it,
            // leaving just "x".
            count->LineEdit()->selectAll();
            QTest::keyClick(count->LineEdit(), Qt::Key_X);
            ASSERT_EQ(count->GetWindowText(), QByteArray("x"));
            EndTheBoxByReturn(refusal);
            refused = !form.UpdateData(TRUE);
            // The keyboard's next keys, once the window system has settled.
            ASSERT_TRUE(testutil::WaitUntil([&] { return QGuiApplication::focusWindow() == asker->windowHandle(); }))
                << "the keyboard is not with the window that asked";
            // And the activations queued meanwhile have been handled.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            if (QWindow* focus = QGuiApplication::focusWindow()) {
                QTest::keyClick(focus, '5');
                QTest::keyClick(focus, '7');
            }
            // The result is "57" only if the refused "x" was selected again when the digits
            // arrived; with the cursor merely placed after it, this would read "x57".
            typed = count->GetWindowTextW();
        };
        if (in == FormIn::kPage) {
            FormDlg page(kDdxPageTemplate, &main);
            ASSERT_TRUE(page.Create(&main));
            refuseAndType(page);
        } else if (in == FormIn::kModelessPopUp) {
            FormDlg popUp(kDdxTemplate, &main);
            ASSERT_TRUE(popUp.Create(&main));
            testutil::ShowActive(popUp);
            refuseAndType(popUp);
        } else {
            FormDlg popUp(kDdxTemplate, &main);
            // DoModal blocks until the dialog ends, so the steps have to run from this hook. Other
            // dialogs that open meanwhile are ignored.
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                if (&d != &popUp) return;
                refuseAndType(popUp);
                popUp.EndDialog(IDCANCEL);
            });
            popUp.DoModal();
        }
        // main is local to the loop body, so the global pointer to it is cleared before it goes
        // out of scope.
        Wnd::SetMainWnd(nullptr);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(refusal.boxShown);
        EXPECT_FALSE(refusal.closedByTest) << "Return did not end the box";
        EXPECT_EQ(refusal.boxOwner, asker) << "the box belongs to the window that asked";
        EXPECT_EQ(typed, QStringLiteral("57")) << "the digits typed after the box";
    }
}
