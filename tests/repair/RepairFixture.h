#pragma once
// The repair module against the stand-in server with its sample data: the real main window
// logged in, module 4 opened through the switcher, its pages driven through their controls.
#include "Button.h"
#include "CKORVELDlg.h"
#include "CWnd_WX.h"
#include "DevServer.h"
#include "Edit.h"
#include "Gbk.h"
#include "HeaderCtrl.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"

#include <QTest>

#include <gtest/gtest.h>

namespace repair_test {

using testutil::FromGbk;
using testutil::Gbk;

using testutil::kEmployee;

class RepairTest : public ModuleTest {
protected:
    explicit RepairTest(const ModuleTable& table = CWnd_WX::Table()) : ModuleTest(table) {}

    ModuleFrame& Frame() { return Module()->Frame(); }

    // Every box a test does not look at itself is answered at once (a test's own hook, made
    // later, sees and answers the boxes while it lives).
    MessageBoxHook otherBoxes;

    // The text a control shows, as the user reads it.
    static QString Shown(Wnd& page, int id) { return page.GetDlgItem(id)->GetWindowTextW(); }
    static bool Enabled(Wnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
    // The combo box's selected text ("" with none).
    static QString Selected(const ComboBox& combo) {
        const int sel = combo.GetCurSel();
        return sel < 0 ? QString() : FromGbk(combo.GetLBText(sel));
    }
    static QStringList Items(const ComboBox& combo) {
        QStringList items;
        for (int i = 0; i < combo.GetCount(); ++i) items << FromGbk(combo.GetLBText(i));
        return items;
    }
    // Whether the page sent anything since `mark`: a probe request answered by the server
    // arrives after whatever the page sent before it.
    bool SentNothingSince(int mark) {
        client.MainWnd().SendSimpleRequest(99994, 0, 1);
        if (!client.Server().WaitForRequest(99994, 5000, mark).has_value()) return false;
        const bool nothing = RequestsSince(mark).first().code == 99994u;
        client.WaitIdle();
        return nothing;
    }
    // The rows of a list, cell by cell from column 1, as the user reads them.
    static QList<QStringList> Rows(ListCtrl& list) {
        QList<QStringList> rows;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < list.GetColumnCount(); ++c) cells << list.GetItemTextW(r, c);
            rows << cells;
        }
        return rows;
    }
};

}  // namespace repair_test
