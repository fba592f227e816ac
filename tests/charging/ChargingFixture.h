#pragma once
// The charging module against the stand-in server with its sample data: the real main window
// logged in, module 3 opened through the switcher, the counter page shown through the function
// tree, and helpers that act on the page's real controls as the cashier does.
#include "Button.h"
#include "CKORVELDlg.h"
#include "CWnd_SFXX.h"
#include "DevServer.h"
#include "Edit.h"
#include "Gbk.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "ResultSetBuilder.h"
#include "SFXX_BlankPage.h"
#include "SFXX_CounterCharge.h"
#include "TestUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace charging_test {

using testutil::FromGbk;
using testutil::Gbk;

class ChargingTest : public ModuleTest {
protected:
    ChargingTest() : ModuleTest(CWnd_SFXX::Table()) {}

    ModuleWnd* Open() { return module = OpenModule(); }

    // Opens the module and picks 窗口收费; waits until the loading chain has been answered.
    SFXX_CounterCharge* ShowCounter() {
        if (!module && !Open()) return nullptr;
        page = ShowPage<SFXX_CounterCharge>(16034);
        return page;
    }

    // --- acting on the counter page's controls ----------------------------------------------
    using ModuleTest::Click;
    using ModuleTest::Type;
    Edit* EditOf(int id) const { return page->GetDlgItemAs<Edit>(id); }
    Button* ButtonOf(int id) const { return page->GetDlgItemAs<Button>(id); }
    QString Field(int id) const { return page->GetDlgItem(id)->GetWindowTextW(); }
    void Type(int id, const QString& text) { Type(*page, id, text); }
    void Click(int id) { Click(*page, id); }
    bool PayEnabled() const { return page->GetDlgItem(1008)->IsWindowEnabled(); }
    void Lock() {
        if (ButtonOf(1022)->GetCheck() != BST_CHECKED) Click(1022);
    }

    // Searches with the category radio and the text, and waits for the chain to settle.
    void Search(int radio, const QString& text, bool fuzzy = false) {
        Click(radio);
        if ((ButtonOf(1059)->GetCheck() == BST_CHECKED) != fuzzy) Click(1059);
        Type(1023, text);
        Click(1003);
        WaitIdle();
    }

    ModuleWnd* module = nullptr;
    SFXX_CounterCharge* page = nullptr;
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

// A mouse move over `w` at `p` (widget coordinates), no button held.
inline void MoveMouse(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline ResultSetBuilder Outcome(const QString& result, const QString& title, const QString& text) {
    ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
    t.AddRow({result, title, text});
    return t;
}

}  // namespace charging_test
