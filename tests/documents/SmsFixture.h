#pragma once
// The SMS and announcement module against the stand-in server with its sample data: the real
// main window logged in, module 7 opened through the switcher, its pages shown through the
// function tree, and helpers that act on the pages' real controls as the user does.
#include "Button.h"
#include "CKORVELDlg.h"
#include "CWnd_DXPT.h"
#include "DXPT_Notice.h"
#include "DXPT_SmsCreate.h"
#include "DXPT_SmsOrders.h"
#include "DateTimeCtrl.h"
#include "DevServer.h"
#include "Edit.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace sms_test {

using testutil::FromGbk;
using testutil::Gbk;

using testutil::kEmployee;

class SmsTest : public ModuleTest {
protected:
    SmsTest() : ModuleTest(CWnd_DXPT::Table()) {}

    ModuleFrame& Frame() { return Module()->Frame(); }

    template <class PageClass>
    PageClass* Show(int functionId) {
        auto* page = ShowPage<PageClass>(functionId);
        EXPECT_NE(page, nullptr) << functionId;
        if (page) EXPECT_EQ(Frame().VisiblePage(), page);
        return page;
    }

    // The texts of a list row, columns 0..n-1.
    static QStringList Row(ListCtrl& list, int row) {
        QStringList cells;
        for (int c = 0; c < list.GetColumnCount(); ++c) cells << list.GetItemTextW(row, c);
        return cells;
    }
    static QList<int> SelectedRows(ListCtrl& list) {
        QList<int> rows;
        for (int r = list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = list.GetNextItem(r, LVNI_SELECTED)) rows << r;
        return rows;
    }
    static void Select(ListCtrl& list, std::initializer_list<int> rows) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Sets picker `id` of `page` as the user would leave it.
    static void SetPicker(Wnd& page, int id, const QDateTime& value) {
        auto* picker = page.GetDlgItemAs<DateTimeCtrl>(id);
        ASSERT_NE(picker, nullptr) << id;
        picker->SetTime(value);
    }
    static QDateTime Picker(Wnd& page, int id) {
        auto* picker = page.GetDlgItemAs<DateTimeCtrl>(id);
        return picker ? picker->GetTime() : QDateTime();
    }
    static QString Text(Wnd& page, int id) { return page.GetDlgItem(id)->GetWindowTextW(); }

    // The outcome table of a change request.
    static DevReply Outcome(int result, const QString& title, const QString& text) {
        return DevReply::Of(ResultSetBuilder::Outcome(result, title, text));
    }
    // A table with its titles and no row.
    static DevReply NoRow(const QStringList& titles = {"结果", "标题", "内容"}) {
        return DevReply::Of(ResultSetBuilder(titles));
    }
};

}  // namespace sms_test
