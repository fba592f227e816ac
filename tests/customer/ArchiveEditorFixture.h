#pragma once
// The customer archive (module 1) with its data set: the function tree, the customer query
// (every query lists the five sample customers) and the customers' records come from
// devserver/data. What the editors' tests do there: choose a customer, open an editor and
// wait until it has loaded, hold a request's answer, read what an editor shows.
#include "B.h"
#include "Button.h"
#include "CWnd_SF_DA.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "DA_Frame.h"
#include "DevServer.h"
#include "Gbk.h"
#include "ModuleTest.h"
#include "SF_DA_BankEdit.h"
#include "SF_DA_BaseEdit.h"
#include "SF_DA_BatchEdit.h"
#include "SF_DA_ReductionEdit.h"
#include "SF_DA_WaterTypeEdit.h"
#include "SF_DA_CustList.h"
#include "SF_DA_InfoPage.h"
#include "SF_DA_QueryBar.h"
#include "SkinComboBox.h"
#include "TestUtil.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

class ArchiveEditorTest : public ModuleTest {
protected:
    static constexpr int kBasicNode = 7124;
    static constexpr int kBankNode = 7144;
    static constexpr int kWaterUseNode = 7154;
    static constexpr int kReliefNode = 7164;

    explicit ArchiveEditorTest(LoggedInClient::Options options = {})
        : ModuleTest(CWnd_SF_DA::Table(), Registrar<CWnd_SF_DA>(), options) {}

    void SetUp() override {
        ModuleTest::SetUp();
        auto* module = dynamic_cast<CWnd_SF_DA*>(OpenModule(CWnd_SF_DA::kModuleNumber));
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(testutil::WaitUntil([&] { return !module->Pane().Tree().Nodes().empty(); }));
        ASSERT_TRUE(client.WaitIdle());
    }

    CWnd_SF_DA& Archive() { return *dynamic_cast<CWnd_SF_DA*>(Module()); }
    DA_Frame& Work() { return Archive().WorkArea(); }
    SF_DA_CustList& Customers() { return Work().CustList(); }
    B& Info() { return Work().InfoContainer(); }
    SF_DA_InfoPage& Views() { return *Info().InfoPage(); }

    // Finds the sample customers and chooses row `row` (0: 1001 ... 4: 1005); waits for the views.
    void ChooseCustomer(int row) {
        SF_DA_QueryBar& bar = Work().QueryBar();
        bar.SetDlgItemText(SF_DA_QueryBar::IDC_SEARCH_TEXT, "1");
        const int from = Mark();
        Click(bar, SF_DA_QueryBar::IDC_FIND);
        ASSERT_TRUE(client.Server().WaitForRequest(SF_DA_QueryBar::MSG_CUSTOMER_QUERY, 5000, from).has_value());
        ASSERT_TRUE(client.WaitIdle());
        ASSERT_GT(Customers().List().GetItemCount(), row);
        ClickRow(Customers().List(), row);
        ASSERT_TRUE(client.WaitIdle());
    }

    // 编辑 on the basic information; waits until the editor has copied the customer's values.
    SF_DA_BaseEdit* OpenBase() {
        Navigate(kBasicNode);
        Click(Views(), SF_DA_InfoPage::IDC_EDIT);
        SF_DA_BaseEdit* editor = Views().BaseEditor();
        if (!editor) return nullptr;
        EXPECT_TRUE(testutil::WaitUntil([&] { return editor->Copied(); }));
        EXPECT_TRUE(client.WaitIdle());
        return editor;
    }
    // 编辑 on the bank information's first row (its arrow set by a click), or 增加; waits for
    // the bank list (and in edit mode the copy).
    SF_DA_BankEdit* OpenBank(bool add) {
        Navigate(kBankNode);
        const int from = Mark();
        if (add) {
            Click(Views(), SF_DA_InfoPage::IDC_ADD);
        } else {
            ClickRow(Views().CurrentList(), 0);
            Click(Views(), SF_DA_InfoPage::IDC_EDIT);
        }
        SF_DA_BankEdit* editor = Views().BankEditor();
        if (!editor) return nullptr;
        EXPECT_TRUE(client.Server().WaitForRequest(7052, 5000, from).has_value());
        EXPECT_TRUE(client.WaitIdle());
        return editor;
    }

    // 编辑 on the water-use types; waits until the editor's chain has finished.
    SF_DA_WaterTypeEdit* OpenWaterTypes() {
        Navigate(kWaterUseNode);
        Click(Views(), SF_DA_InfoPage::IDC_EDIT);
        SF_DA_WaterTypeEdit* editor = Views().WaterTypeEditor();
        if (!editor) return nullptr;
        EXPECT_TRUE(testutil::WaitUntil([&] { return editor->Loaded(); }));
        EXPECT_TRUE(client.WaitIdle());
        return editor;
    }
    // 编辑 (the first row) or 增加 on the quantity relief.
    SF_DA_ReductionEdit* OpenRelief(bool add) {
        Navigate(kReliefNode);
        Click(Views(), add ? SF_DA_InfoPage::IDC_ADD : SF_DA_InfoPage::IDC_EDIT);
        return Views().ReductionEditor();
    }
    // The tool button; the batch editor it opened, if it shows.
    SF_DA_BatchEdit* OpenBatch() {
        Click(Archive(), CWnd_SF_DA::kToolButtonId);
        SF_DA_BatchEdit* editor = Archive().BatchEditor();
        return editor && editor->IsCreated() && editor->IsWindowVisible() ? editor : nullptr;
    }
    // Typed into the edit field of an editable combo box, as a user types.
    static void TypeInCombo(ComboBox& combo, const QString& text) {
        QLineEdit* line = combo.QtCombo()->lineEdit();
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->selectAll();
        line->insert(text);
    }
    // Chooses the item named `name` as a user does.
    static void ChooseNamed(ComboBox& combo, const QString& name) {
        for (int i = 0; i < combo.GetCount(); ++i) {
            if (testutil::FromGbk(combo.GetLBText(i)) == name) {
                Choose(combo, i);
                return;
            }
        }
        ADD_FAILURE() << "no item " << name.toStdString();
    }

    // Holds the answers to `code` until SendHeld; the request when it has come.
    void Hold(uint32_t code) {
        client.Server().SetHandler(code, [](const ParsedRequest&) { return DevReply::NoReply(); });
    }
    std::optional<DevServer::Received> Held(uint32_t code, int from) { return client.Server().WaitForRequest(code, 5000, from); }
    bool SendHeld(const DevServer::Received& held, const ResultSetBuilder& table) {
        return client.Server().SendReply(held.client, *held.request, DevReply::Of(table));
    }

    // The requests of `code` since `from`, once the client is idle.
    QList<ParsedRequest> Saves(int from, uint32_t code) {
        EXPECT_TRUE(client.WaitIdle());
        return RequestsSince(from, code);
    }

    static QString Text(const Wnd& editor, int id) { return testutil::FromGbk(editor.GetDlgItemText(id)); }
    // The chosen item's text, empty without one.
    static QString Chosen(const SkinComboBox* combo) {
        if (!combo || combo->GetCurSel() < 0) return QString();
        return testutil::FromGbk(combo->GetLBText(combo->GetCurSel()));
    }
};
