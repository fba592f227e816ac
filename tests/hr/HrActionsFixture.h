#pragma once
// The roster's action menus against the stand-in server: the first page of 营业所 listed, rows
// selected as a user selects them, a right click answered by the menu hook, and the pop-ups the
// actions open answered by dialog hooks.
#include "Clock.h"
#include "DateTimeCtrl.h"
#include "Dlg_Choose.h"
#include "Dlg_Date.h"
#include "Dlg_Input.h"
#include "Dlg_MultiChoose.h"
#include "HrFixture.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"
#include "RequestBlock.h"
#include "TestUtil.h"

#include <QDate>

namespace hr_test {

using SL = RSDA_StaffList;

class HrActionsTest : public HrTest {
protected:
    void SetUp() override {
        HrTest::SetUp();
        ASSERT_NE(ShowRoster(), nullptr);
        ClickDept(kStaffedDept);
        ASSERT_EQ(roster->List().GetItemCount(), 5);
    }

    // Selects the rows (by index) as a user does: a click, then Ctrl-clicks, each after the
    // detail page the one before asked for (the busy client takes no clicks).
    void Select(const QList<int>& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            ClickRow(roster->List(), rows[i], i ? Qt::ControlModifier : Qt::NoModifier);
            ASSERT_TRUE(WaitIdle());
        }
        ASSERT_EQ(int(roster->List().GetSelectedCount()), int(rows.size()));
    }

    // A right click on a selected row, the menu answering `command`; waits until the client is
    // idle (the action's chain, if any, has run to its end).
    void RightClickChoosing(int row, UINT command) {
        menus.PushAnswer(command);
        ClickRow(roster->List(), row, Qt::NoModifier, Qt::RightButton);
        ASSERT_TRUE(WaitIdle());
    }

    // The action requests of `code` since `mark`, their parameters as sent.
    QList<QList<QByteArray>> Sent(int mark, uint32_t code) const {
        QList<QList<QByteArray>> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) out << r.params;
        return out;
    }

    // An edit's five parameters as the roster writes them.
    static QList<QByteArray> EditParams(int id, const QByteArray& literal, int number, int field) {
        return {" " + QByteArray::number(id), " " + literal, " " + QByteArray::number(number),
                " " + QByteArray::number(testutil::kEmployee), " " + QByteArray::number(field)};
    }

    // Answers for the pop-ups: each checks the modal flag and presses 确定 (or cancels).
    Dialog::OpenHook TypeAndOk(const QString& value, QByteArray* prompt = nullptr) {
        return [this, value, prompt](Dialog& d) {
            auto& input = dynamic_cast<Dlg_Input&>(d);
            if (prompt) *prompt = input.m_prompt;
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            input.SetDlgItemText(1001, Gbk(value));
            Click(input, IDOK);
        };
    }
    Dialog::OpenHook PickDayAndOk(const QDate& day, QByteArray* title = nullptr, QDateTime* preset = nullptr) {
        return [this, day, title, preset](Dialog& d) {
            auto& date = dynamic_cast<Dlg_Date&>(d);
            if (title) *title = date.m_title;
            auto* picker = date.GetDlgItemAs<DateTimeCtrl>(1013);
            if (preset) *preset = picker->GetTime();
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            picker->SetTime(QDateTime(day, QTime(0, 0)));
            Click(date, IDOK);
        };
    }
    // Waits for the dictionary, picks the entry of `id` (none: nothing selected) and presses 确定.
    Dialog::OpenHook MultiChooseAndOk(int id, QByteArray* title = nullptr, QByteArray* label = nullptr,
                                      QList<QByteArray>* codes = nullptr) {
        return [this, id, title, label, codes](Dialog& d) {
            auto& m = dynamic_cast<Dlg_MultiChoose&>(d);
            if (title) *title = m.m_title;
            if (label) *label = m.m_labels.value(0);
            if (codes) *codes = m.m_codes;
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            ASSERT_TRUE(WaitIdle());
            SkinComboBox* combo = m.Combo(0);
            int index = -1;
            for (int i = 0; i < combo->GetCount(); ++i) {
                if (int(combo->GetItemData(i)) == id) index = i;
            }
            combo->SetCurSel(index);
            Click(m, IDOK);
        };
    }
    static Dialog::OpenHook Cancel() {
        return [](Dialog& d) { d.EndDialog(IDCANCEL); };
    }

    PopupMenuHook menus;
    // Every message box is answered at once (a test that reads them installs its own).
    MessageBoxHook anyBox;
};

}  // namespace hr_test
