// The selection of text fields as the focus comes and goes in a dialog, as the platform's dialog
// manager and edit controls have it: Tab, Shift+Tab and a pop-up's first stop select an edit's
// whole text; its window's activation gives a field back its own selection and caret; a field
// without the focus draws no selection.
#include "ComboBox.h"
#include "CommandHost.h"
#include "DateTimeCtrl.h"
#include "Dialog.h"
#include "Edit.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using testutil::ShowActive;

constexpr int kSelLine = 1001, kSelWantsReturn = 1002, kSelMulti = 1003, kSelDigits = 1004, kSelReadOnly = 1005, kSelCombo = 1006,
              kSelPicker = 1007;

constexpr DlgItemTemplate kSelectionFieldItems[] = {
    {kSelLine, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 90, 12},
    {kSelWantsReturn, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 5, 20, 90, 24},
    {kSelMulti, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, 100, 20, 90, 24},
    {kSelDigits, CtlKind::Edit, "", ItemStyle::kEdit | ES_NUMBER, 100, 5, 90, 12},
    {kSelReadOnly, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 5, 48, 90, 12},
    {kSelCombo, CtlKind::ComboBox, "甲\n乙", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 100, 48, 90, 60},
    {kSelPicker, CtlKind::DateTime, "", ItemStyle::kDate, 5, 64, 90, 12},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 64, 50, 14},
};
const DialogTemplate kSelectionFields{260, WS_POPUP, "宋体", 9, 0, 0, 200, 84, "", PackedItems<kSelectionFieldItems>};
const int kSelectionRing[] = {kSelLine, kSelWantsReturn, kSelMulti, kSelDigits, kSelReadOnly, kSelCombo, kSelPicker, IDOK};

// A window of another program, which the user clicks meanwhile.
struct SelectionElsewhere {
    testutil::CommandHost window;
    SelectionElsewhere() {
        window.Create(WS_POPUP, Rect{400, 0, 500, 60}, nullptr);
        window.ShowWindow(SW_SHOW);
    }
    void Activate() { QApplication::setActiveWindow(window.GetWidget()); }
};

QString SelectionTextFor(int id) { return id == kSelDigits ? QStringLiteral("2024004") : QStringLiteral("HT-2024004"); }

QString SelectedPart(Wnd* field) {
    if (auto* edit = dynamic_cast<Edit*>(field)) {
        int start = 0, end = 0;
        edit->GetSel(start, end);
        return edit->GetWindowTextW().mid(start, end - start);
    }
    return static_cast<ComboBox*>(field)->QtCombo()->lineEdit()->selectedText();
}

// Where the caret stands in a field.
int SelectionCaretOf(Wnd* field) {
    if (auto* edit = dynamic_cast<Edit*>(field)) {
        return edit->LineEdit() ? edit->LineEdit()->cursorPosition() : edit->TextEdit()->textCursor().position();
    }
    return static_cast<ComboBox*>(field)->QtCombo()->lineEdit()->cursorPosition();
}

void PressSelectionKey(Dialog& dlg, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(dlg.GetWidget()->windowHandle(), key, modifiers);
}

// The user's selection of the field's last three characters: End, then Shift+Left three times.
void SelectLastThree(Dialog& dlg, Wnd* field) {
    QApplication::setActiveWindow(dlg.GetWidget());
    field->SetFocus();
    PressSelectionKey(dlg, Qt::Key_End);
    for (int i = 0; i < 3; ++i) PressSelectionKey(dlg, Qt::Key_Left, Qt::ShiftModifier);
}

// Pixels of the widget drawn in a colour the dialog's palette draws a selection with.
int DrawnSelectionPixels(Dialog& dlg, QWidget* widget) {
    const QPalette pal = dlg.GetWidget()->palette();
    const QRgb colours[] = {pal.color(QPalette::Active, QPalette::Highlight).rgb(),
                            pal.color(QPalette::Inactive, QPalette::Highlight).rgb()};
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += pixel == colours[0] || pixel == colours[1];
        }
    }
    return count;
}

}  // namespace

// Tab from the stop before a field, or Shift+Tab from the one after it, selects the field's whole
// text over the part the user selected before, whichever way that part was left behind, and what
// is typed then replaces the text.
TEST(FocusSelection, TabAndShiftTabSelectTheWholeTextOverAPartSelectedBefore) {
    enum class Left { kWindowThenBeside, kClickOnAnother, kProgramWhileAway };
    const struct {
        const char* name;
        Left way;
    } ways[] = {
        {"another window clicked, then the stop beside the field", Left::kWindowThenBeside},
        {"another field clicked", Left::kClickOnAnother},
        {"a part selected by the program while another field has the focus", Left::kProgramWhileAway},
    };
    SelectionElsewhere elsewhere;
    Dialog dlg(kSelectionFields);
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    const int count = int(std::size(kSelectionRing));
    for (const auto& way : ways) {
        for (const int id : {kSelLine, kSelWantsReturn, kSelMulti, kSelDigits, kSelReadOnly, kSelCombo}) {
            for (const bool back : {false, true}) {
                SCOPED_TRACE(testing::Message() << way.name << ", field " << id << (back ? ", Shift+Tab" : ", Tab"));
                const int at = int(std::find(std::begin(kSelectionRing), std::end(kSelectionRing), id) - std::begin(kSelectionRing));
                Wnd* field = dlg.GetDlgItem(id);
                Wnd* beside = dlg.GetDlgItem(kSelectionRing[(at + (back ? 1 : count - 1)) % count]);
                field->SetWindowTextW(SelectionTextFor(id));
                if (way.way == Left::kProgramWhileAway) {
                    QApplication::setActiveWindow(dlg.GetWidget());
                    beside->SetFocus();
                    if (auto* edit = dynamic_cast<Edit*>(field)) edit->SetSel(int(SelectionTextFor(id).size()) - 3, -1);
                    else static_cast<ComboBox*>(field)->QtCombo()->lineEdit()->setSelection(int(SelectionTextFor(id).size()) - 3, 3);
                } else {
                    SelectLastThree(dlg, field);
                    ASSERT_EQ(SelectedPart(field), SelectionTextFor(id).right(3));
                    if (way.way == Left::kWindowThenBeside) elsewhere.Activate();
                    beside->GetWidget()->setFocus(Qt::MouseFocusReason);
                    QApplication::setActiveWindow(dlg.GetWidget());
                    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
                }
                ASSERT_EQ(Wnd::GetFocus(), beside);
                PressSelectionKey(dlg, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                ASSERT_EQ(Wnd::GetFocus(), field);
                EXPECT_EQ(SelectedPart(field), SelectionTextFor(id)) << "the whole text selected";
                PressSelectionKey(dlg, Qt::Key_9);
                EXPECT_EQ(field->GetWindowTextW(), id == kSelReadOnly ? SelectionTextFor(id) : QStringLiteral("9"));
            }
        }
    }
}

// A pop-up that opens gives its first stop the focus as Tab does: the whole text of an edit or of
// an editable combo box selected.
TEST(FocusSelection, TheFirstStopOfAPopUpThatOpensHasItsWholeTextSelected) {
    static constexpr DlgItemTemplate lineItems[] = {
        {1000, CtlKind::Static, "户号:", ItemStyle::kLabel, 5, 5, 30, 10},
        {kSelLine, CtlKind::Edit, "1001", ItemStyle::kEdit, 40, 5, 90, 12},
        {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 24, 50, 14},
    };
    static constexpr DlgItemTemplate multiItems[] = {
        {kSelMulti, CtlKind::Edit, "备注", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 5, 5, 90, 24},
        {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 34, 50, 14},
    };
    static constexpr DlgItemTemplate comboItems[] = {
        {kSelCombo, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 5, 5, 90, 60},
        {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 24, 50, 14},
    };
    static const DialogTemplate line{261, WS_POPUP, "宋体", 9, 0, 0, 140, 44, "", PackedItems<lineItems>};
    static const DialogTemplate multi{262, WS_POPUP, "宋体", 9, 0, 0, 140, 54, "", PackedItems<multiItems>};
    static const DialogTemplate combo{263, WS_POPUP, "宋体", 9, 0, 0, 140, 44, "", PackedItems<comboItems>};
    class ComboFirst : public Dialog {
    public:
        using Dialog::Dialog;

    protected:
        BOOL OnInitDialog() override {
            Dialog::OnInitDialog();
            if (Wnd* combo = GetDlgItem(kSelCombo)) combo->SetWindowTextW(QStringLiteral("HT-2024004"));
            return TRUE;
        }
    };
    const struct {
        const DialogTemplate* tpl;
        int id;
        QString text;
    } cases[] = {
        {&line, kSelLine, QStringLiteral("1001")},
        {&multi, kSelMulti, QStringLiteral("备注")},
        {&combo, kSelCombo, QStringLiteral("HT-2024004")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Modal: seen from inside its loop, once it is shown.
        {
            ComboFirst dlg(*c.tpl);
            QString selected;
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                QApplication::setActiveWindow(d.GetWidget());
                for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
                if (Wnd::GetFocus() == d.GetDlgItem(c.id)) selected = SelectedPart(d.GetDlgItem(c.id));
                d.EndDialog(IDCANCEL);
            });
            dlg.DoModal();
            EXPECT_EQ(selected, c.text) << "modal";
        }
        // Modeless: once shown and active.
        ComboFirst dlg(*c.tpl);
        ASSERT_TRUE(dlg.Create(nullptr));
        ShowActive(dlg);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        ASSERT_EQ(Wnd::GetFocus(), dlg.GetDlgItem(c.id));
        EXPECT_EQ(SelectedPart(dlg.GetDlgItem(c.id)), c.text) << "modeless";
        PressSelectionKey(dlg, Qt::Key_7);
        EXPECT_EQ(dlg.GetDlgItem(c.id)->GetWindowTextW(), QStringLiteral("7"));
    }
}

// A field that gets the focus back with its window's activation keeps its own selection and its
// caret where the user left them (an editable combo box's edit field too); so does an edit the
// program gives the focus; a click places the caret.
TEST(FocusSelection, AFieldGetsItsOwnSelectionAndCaretBackWithItsWindowsActivation) {
    SelectionElsewhere elsewhere;
    Dialog dlg(kSelectionFields);
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    for (const int id : {kSelLine, kSelWantsReturn, kSelDigits, kSelCombo}) {
        SCOPED_TRACE(id);
        Wnd* field = dlg.GetDlgItem(id);
        const QString text = SelectionTextFor(id);
        const int caret = int(text.size()) - 3;  // Shift+Left leaves it at the selection's start
        field->SetWindowTextW(text);
        // Away and back, the field keeping the focus.
        SelectLastThree(dlg, field);
        elsewhere.Activate();
        ASSERT_TRUE(testutil::WaitUntil([&] { return !dlg.GetWidget()->isActiveWindow(); }));
        QApplication::setActiveWindow(dlg.GetWidget());
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        ASSERT_EQ(Wnd::GetFocus(), field);
        EXPECT_EQ(SelectedPart(field), text.right(3));
        EXPECT_EQ(SelectionCaretOf(field), caret);
        // Shift+Left goes on from the caret kept: the selection grows by one.
        PressSelectionKey(dlg, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(SelectedPart(field), text.right(4));
        if (id == kSelCombo) continue;  // the box's edit field is no edit of the dialog's own

        // The program's focus, after a click elsewhere in the window, shows the same.
        SelectLastThree(dlg, field);
        dlg.GetDlgItem(IDOK)->GetWidget()->setFocus(Qt::MouseFocusReason);
        field->SetFocus();
        EXPECT_EQ(SelectedPart(field), text.right(3)) << "SetFocus";
        EXPECT_EQ(SelectionCaretOf(field), caret) << "SetFocus";

        // A click at the field's left edge: the caret there and nothing selected.
        dlg.GetDlgItem(IDOK)->GetWidget()->setFocus(Qt::MouseFocusReason);
        QWidget* clicked = field->GetWidget();
        if (auto* multi = qobject_cast<QPlainTextEdit*>(clicked)) clicked = multi->viewport();
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(2, 6));
        EXPECT_EQ(Wnd::GetFocus(), field);
        EXPECT_EQ(SelectedPart(field), QString()) << "a click";
        EXPECT_EQ(SelectionCaretOf(field), 0) << "a click";
    }
}

// A field without the focus draws no selection, though it keeps it: two fields never look active,
// and a window that is not active shows none.
TEST(FocusSelection, AFieldWithoutTheFocusDrawsNoSelection) {
    SelectionElsewhere elsewhere;
    Dialog dlg(kSelectionFields);
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    for (const int id : {kSelLine, kSelMulti, kSelCombo, kSelPicker}) {
        SCOPED_TRACE(id);
        Wnd* field = dlg.GetDlgItem(id);
        QWidget* widget = field->GetWidget();
        if (id != kSelPicker) field->SetWindowTextW(SelectionTextFor(id));
        const auto select = [&] {
            if (id == kSelPicker) {
                // The picker's day, reached by Shift+Tab from the button after it.
                QApplication::setActiveWindow(dlg.GetWidget());
                dlg.GetDlgItem(IDOK)->SetFocus();
                PressSelectionKey(dlg, Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                SelectLastThree(dlg, field);
            }
            ASSERT_EQ(Wnd::GetFocus(), field);
            ASSERT_GT(DrawnSelectionPixels(dlg, widget), 0) << "the field with the focus draws its selection";
        };
        // Another field clicked.
        select();
        dlg.GetDlgItem(kSelReadOnly)->GetWidget()->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(DrawnSelectionPixels(dlg, widget), 0) << "beside another field with the focus";
        if (id == kSelLine) EXPECT_EQ(SelectedPart(field), SelectionTextFor(id).right(3)) << "kept";
        // Another window clicked.
        select();
        elsewhere.Activate();
        ASSERT_TRUE(testutil::WaitUntil([&] { return !dlg.GetWidget()->isActiveWindow(); }));
        EXPECT_EQ(DrawnSelectionPixels(dlg, widget), 0) << "in a window that is not active";
        QApplication::setActiveWindow(dlg.GetWidget());
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_GT(DrawnSelectionPixels(dlg, widget), 0) << "back with the window";
    }
}
