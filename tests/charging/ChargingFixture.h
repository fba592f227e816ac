#pragma once
// The charging module against the stand-in server with its sample data: the real main window
// logged in, module 3 opened through the switcher, the counter page shown through the function
// tree, and helpers that act on the page's real controls as the cashier does.
#include "Button.h"
#include "CKORVELDlg.h"
#include "CWnd_SFXX.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "DevServer.h"
#include "Edit.h"
#include "Gbk.h"
#include "ListView.h"
#include "LoggedInClient.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "ResultSetBuilder.h"
#include "SFXX_BlankPage.h"
#include "SFXX_CounterCharge.h"
#include "SFXX_Frame.h"
#include "ServerAddress.h"
#include "TestUtil.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace charging_test {

using testutil::FromGbk;
using testutil::Gbk;

// The module's table with the permission slots filled by empty pages where the shared
// permission pages are not part of this build yet; every other entry is the module's own.
inline const ModuleTable& TestTable() {
    static const DialogTemplate kPermStandIn{280, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};
    static const ModuleTable table = [] {
        ModuleTable t = SFXX_Frame::Table();
        for (ModuleTable::Page& p : t.pages) {
            if (!p.make) p.make = [] { return std::unique_ptr<ModulePage>(new SFXX_BlankPage(kPermStandIn)); };
        }
        return t;
    }();
    return table;
}

inline void RegisterModule(const ModuleTable& table) {
    const ModuleTable* t = &table;
    ModuleRegistry::Register(3, ModuleRegistry::Entry{
                                    [t] { return std::unique_ptr<Dialog>(new CWnd_SFXX(*t, nullptr)); },
                                    [](const Wnd* w) { return dynamic_cast<const CWnd_SFXX*>(w) != nullptr; }});
}

class ChargingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterModule(TestTable());
        QString error;
        ASSERT_TRUE(client.Start(&error)) << error.toStdString();
        ServerAddress::SetOpenFunction([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        ModuleFrame::SetUrlOpener([this](const QString& url) { opened << url; });
    }
    void TearDown() override {
        ServerAddress::SetOpenFunction(nullptr);
        ModuleFrame::SetUrlOpener(nullptr);
        ModuleRegistry::Unregister(3);
    }

    CWnd_SFXX* Open() {
        if (!client.MainWnd().ShowModule(3)) return nullptr;
        for (int i = 0; i < CKORVELDlg::kSlotCount; ++i) {
            if (auto* m = dynamic_cast<CWnd_SFXX*>(client.MainWnd().GetModuleSlot(i))) {
                module = m;
                return m;
            }
        }
        return nullptr;
    }

    // Opens the module, waits for its tree and picks 窗口收费; waits until the loading chain
    // has been answered.
    SFXX_CounterCharge* ShowCounter() {
        if (!module && !Open()) return nullptr;
        if (!testutil::WaitUntil([&] { return !module->Pane().Tree().Nodes().empty(); })) return nullptr;
        client.WaitIdle();
        Navigate(16034);
        page = dynamic_cast<SFXX_CounterCharge*>(module->Frame().PageForFunction(16034));
        if (!page || !client.WaitIdle()) return nullptr;
        return page;
    }

    void Navigate(int functionId) { module->Pane().Tree().SendSelection(Point{5, 7}, functionId); }

    // --- acting on the page's controls -------------------------------------------------------
    Edit* EditOf(int id) const { return page->GetDlgItemAs<Edit>(id); }
    Button* ButtonOf(int id) const { return page->GetDlgItemAs<Button>(id); }
    QString Field(int id) const { return page->GetDlgItem(id)->GetWindowTextW(); }

    // Types into an edit as the cashier does: the old text selected, then the keys.
    void Type(int id, const QString& text) {
        Edit* edit = EditOf(id);
        ASSERT_NE(edit, nullptr);
        QLineEdit* line = edit->LineEdit();
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->selectAll();
        bool latin = true;
        for (QChar ch : text) latin = latin && ch.unicode() < 0x80;
        if (text.isEmpty()) {
            QTest::keyClick(line, Qt::Key_Delete);
        } else if (latin) {
            QTest::keyClicks(line, text);
        } else {
            // What an input method hands over: the text at once.
            line->insert(text);
        }
    }
    void Click(int id) {
        Button* b = ButtonOf(id);
        ASSERT_NE(b, nullptr);
        b->Click();
    }
    bool PayEnabled() const { return page->GetDlgItem(1008)->IsWindowEnabled(); }
    // A user's choice in a combo box.
    static void Choose(ComboBox& combo, int index) { combo.QtCombo()->setCurrentIndex(index); }
    void Lock() {
        if (ButtonOf(1022)->GetCheck() != BST_CHECKED) Click(1022);
    }

    // Searches with the category radio and the text, and waits for the chain to settle.
    void Search(int radio, const QString& text, bool fuzzy = false) {
        Click(radio);
        if ((ButtonOf(1059)->GetCheck() == BST_CHECKED) != fuzzy) Click(1059);
        Type(1023, text);
        Click(1003);
        client.WaitIdle();
    }

    // A point in the middle of a list cell, in its viewport's coordinates.
    static QPoint CellPoint(ListCtrl& list, int row, int column) {
        Rect r;
        list.GetSubItemRect(row, column, LVIR_LABEL, r);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - list.View()->AreaOffset();
    }
    static void ClickRow(ListCtrl& list, int row, Qt::KeyboardModifiers mods = {}) {
        list.View()->Sync();
        QTest::mouseClick(list.View()->viewport(), Qt::LeftButton, mods, CellPoint(list, row, 1));
    }

    // Requests of a code from record index `from` on.
    QList<ParsedRequest> RequestsSince(int from, uint32_t code = 0) {
        QList<ParsedRequest> out;
        const auto records = client.Server().Records();
        for (const auto& r : records) {
            if (r.index < from || !r.request) continue;
            if (code == 0 || r.request->code == code) out << *r.request;
        }
        return out;
    }

    LoggedInClient client;
    CWnd_SFXX* module = nullptr;
    SFXX_CounterCharge* page = nullptr;
    QStringList opened;
};

// An arrears table with the four titles the totals read, from rows of (volume, base, surcharge,
// penalty) texts; ids from 70001 on.
inline ResultSetBuilder Arrears(const QList<QStringList>& rows) {
    ResultSetBuilder t(QStringList{"id", "账期", "发生水量", "基本水费", "附加费", "违约金"});
    int id = 70001;
    int month = 1;
    for (const QStringList& r : rows) {
        t.AddRow(QStringList{QString::number(id++), QString("2026-%1").arg(month++, 2, 10, QChar('0'))} + r);
    }
    return t;
}

inline ResultSetBuilder Balance(int customer, const QString& balance) {
    ResultSetBuilder t(QStringList{"id", "上次结存"});
    t.AddRow({QString::number(customer), balance});
    return t;
}

inline ResultSetBuilder Outcome(const QString& result, const QString& title, const QString& text) {
    ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
    t.AddRow({result, title, text});
    return t;
}

}  // namespace charging_test
