#pragma once
// The customer-service module's fixture: the module 8 window opened at login, its frame, the
// customer information page, and what a user does there (open the page, search).
#include "Button.h"
#include "CWnd_DA.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "DA_CustomerInfo.h"
#include "DevServer.h"
#include "Gbk.h"
#include "ModuleTest.h"
#include "TestUtil.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using testutil::kEmployee;

inline const QList<uint32_t> kChainCodes = {16104, 7045, 8944, 10024, 10034, 7047, 7051, 7048, 7034, 51294, 19044};

class CustomerServiceTest : public ModuleTest {
protected:
    CustomerServiceTest() : ModuleTest(CWnd_DA::Table()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_NE(Module(), nullptr);
    }

    ModuleFrame& Frame() { return Module()->Frame(); }
    DA_CustomerInfo& Page() { return *dynamic_cast<DA_CustomerInfo*>(Frame().PageForFunction(DA_CustomerInfo::kFunctionId)); }

    // Clicks the node of the customer information page and waits for the whole chain.
    void OpenPage() {
        ASSERT_TRUE(testutil::WaitUntil([&] { return !Module()->Pane().Tree().Nodes().empty(); }));
        ASSERT_TRUE(client.WaitIdle());
        const int from = Mark();
        Navigate(DA_CustomerInfo::kFunctionId);
        ASSERT_FALSE(RequestsSince(from, 19044).isEmpty());
    }

    // Fills the search controls as a user would and presses 查询.
    void Search(int condition, const QString& text, bool fuzzy) {
        DA_CustomerInfo& page = Page();
        page.ConditionCombo().SetCurSel(condition);
        page.GetDlgItemAs<Button>(DA_CustomerInfo::IDC_FUZZY)->SetCheck(fuzzy ? BST_CHECKED : BST_UNCHECKED);
        page.SetDlgItemText(DA_CustomerInfo::IDC_SEARCH_TEXT, testutil::Gbk(text));
        Click(page, DA_CustomerInfo::IDC_SEARCH);
    }

    // Searches and waits for the search, the water-use and the bank replies.
    void SearchAndWait(int condition, const QString& text, bool fuzzy) {
        const int from = Mark();
        Search(condition, text, fuzzy);
        ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::kConditions[size_t(condition)].code, 5000, from).has_value());
        ASSERT_TRUE(client.WaitIdle());
    }

    // The detail list as (caption, value) texts, row by row, four cells a row.
    QStringList DetailRow(int row) {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << Page().DetailList().GetItemTextW(row, c);
        return cells;
    }
    // The value shown for a caption in the detail list, or a marker when it is missing.
    QString DetailValue(const QString& caption) {
        SkinListCtrl& list = Page().DetailList();
        for (int r = 0; r < list.GetItemCount(); ++r) {
            for (int c = 0; c < 4; c += 2) {
                if (list.GetItemTextW(r, c) == caption) return list.GetItemTextW(r, c + 1);
            }
        }
        return QStringLiteral("<no such caption>");
    }
};
