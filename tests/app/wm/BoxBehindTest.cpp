// A box over a step dialog, a modal pop-up or a page, on a desktop with a window manager and the
// desktop's own mouse and keys: the clerk's clicks behind it (the launcher bar, the function tree,
// a list, the main window's close button and the window manager's close) change nothing, each
// only brings the box forward; Return ends it, the window that asked is active again, and the
// digits typed next land in the refused field. The answer's box over a step dialog gives the
// keyboard back to the step dialog, also while the main window is busy with the reload it asked for.
// A modeless step dialog closed over another module leaves the keyboard with the main window.
#include "DesktopFixture.h"
#include "CWnd_SFXX.h"
#include "CWnd_RSDA.h"
#include "CWnd_WX.h"
#include "DataExchange.h"
#include "Dlg_Launcher.h"
#include "Dlg_Message.h"
#include "Dlg_StatusBar.h"
#include "EventRouter.h"
#include "HeaderCtrl.h"
#include "ListView.h"
#include "ModuleRegistry.h"
#include "Perm_PeriodAdd.h"
#include "PressHold.h"
#include "RSDA_BaseCodes1.h"
#include "SFXX_CounterCharge.h"
#include "WX_OrderCharge.h"
#include "YKBZ_ApplicationForm.h"

#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

using desktop_test::WindowManagerTest;
using testutil::WaitUntil;

// A click behind the box, by name; true once it has reached the program.
struct BehindClick {
    QString name;
    std::function<bool()> click;
};

class BoxBehindTest : public WindowManagerTest {
protected:
    // What the clerk met at the box.
    struct Seen {
        int boxes = 0;
        QPointer<QWidget> owner;  // the first box's owner window
        bool activeAtFirst = false;
        QStringList unreached;    // clicks that did not reach the program
        QStringList boxLost;      // clicks after which the box did not have the keyboard again
        bool closedByTest = false;
    };

    // Every box shown while it lives: once the window manager has made it active, the clicks behind
    // it are made (on the first box only), each followed by the box taking the keyboard back, then
    // Return ends it; a box the key did not end is closed, so that the test goes on.
    class AtTheBox {
    public:
        AtTheBox(BoxBehindTest& test, Seen& seen, std::vector<BehindClick> behind)
            : m_test(test),
              m_seen(seen),
              m_behind(std::move(behind)),
              m_skinned([this](Dialog& d) {
                  if (dynamic_cast<Dlg_Message*>(&d)) Later(d.GetWidget());
              }) {
            QObject::connect(&m_poll, &QTimer::timeout, [this] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    if (!box || !box->isVisible() || m_known.contains(box)) continue;
                    m_known << box;
                    Later(box);
                }
            });
            m_poll.start(20);
        }

    private:
        void Later(QWidget* shown) {
            const bool first = m_seen.boxes++ == 0;
            if (first) m_seen.owner = shown->parentWidget() ? shown->parentWidget()->window() : nullptr;
            QPointer<QWidget> box = shown;
            QMetaObject::invokeMethod(
                qApp,
                [this, box, first] {
                    const auto active = [&] { return box && m_test.Managed(box) && m_test.Active(box); };
                    const bool ready = WaitUntil(active, 10000);
                    if (first) {
                        m_seen.activeAtFirst = ready;
                        for (const BehindClick& b : m_behind) {
                            if (!box) break;
                            if (!b.click()) m_seen.unreached << b.name;
                            if (!WaitUntil(active, 5000)) m_seen.boxLost << b.name;
                        }
                    }
                    m_test.ReturnThenCloseIfShown(box, &m_seen.closedByTest);
                },
                Qt::QueuedConnection);
        }

        BoxBehindTest& m_test;
        Seen& m_seen;
        std::vector<BehindClick> m_behind;
        Dialog::ScopedOpenHook m_skinned;
        QTimer m_poll;
        QList<QWidget*> m_known;
    };

    // --- what the clerk clicks behind the box ----------------------------------------------------
    BehindClick Launcher(int id, const char* name) {
        return {QString::fromUtf8(name), [this, id] { return ClickControl(client.MainWnd().GetLauncher(), id); }};
    }
    // The node with `text` of the function tree, clicked `times` times in a row (2: a double click).
    BehindClick TreeNode(const char* text, int times = 1) {
        return {QStringLiteral("the function tree's %1").arg(QString::fromUtf8(text)), [this, text, times] {
                    TreeCtrl& tree = Module()->Pane().Tree().TreeCtrl();
                    HTREEITEM item = FindTreeItem(tree, QString::fromUtf8(text));
                    Rect r;
                    if (!item || !tree.GetItemRect(item, &r, TRUE)) return false;
                    for (int i = 0; i < times; ++i) {
                        if (!ClickOn(tree.GetWidget(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2))) return false;
                    }
                    return true;
                }};
    }
    // Row `row` of `list`, clicked `times` times in a row (2: a double click, a clerk's, timed
    // against the desktop's own interval).
    BehindClick ListRow(ListCtrl& list, int row, int times, const char* name) {
        return {QString::fromUtf8(name), [this, &list, row, times] {
                    std::optional<DesktopDoubleClick> desktopInterval;
                    if (times > 1) desktopInterval.emplace(*this);
                    ListView* view = list.View();
                    if (!view) return false;
                    view->Sync();
                    // A cell of the row that no other window covers.
                    std::optional<QPoint> at;
                    for (int column = 1; column < list.GetHeaderCtrl()->GetItemCount() && !at; ++column) {
                        Rect r;
                        if (!list.GetSubItemRect(row, column, LVIR_LABEL, r)) continue;
                        const QPoint cell = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->AreaOffset();
                        const QPoint global = view->viewport()->mapToGlobal(cell);
                        bool covered = !view->viewport()->rect().contains(cell);
                        for (QWidget* w : QApplication::topLevelWidgets()) {
                            if (w != view->window() && w->isVisible()) covered |= desktop_test::DesktopCover(w).contains(global);
                        }
                        if (!covered) at = global;
                    }
                    if (!at) return false;
                    desktop_test::DesktopPressWatch watch(view->window());
                    for (int i = 0; i < times; ++i) {
                        if (!probe.ClickAt(at->x(), at->y())) return false;
                    }
                    return WaitUntil([&] { return watch.presses >= times && watch.releases >= times; }, 5000);
                }};
    }
    BehindClick ManagerClose() {
        return {QStringLiteral("the window manager's close of the main window"), [this] {
                    WindowCloseSeen closes(Main());
                    return probe.CloseWindow(static_cast<unsigned long>(Main()->winId())) &&
                           WaitUntil([&] { return closes.count > 0; }, 5000);
                }};
    }
    // The clicks behind every box: the launcher's module button, 退出系统 and the close button.
    std::vector<BehindClick> AroundTheMainWindow(std::vector<BehindClick> more) {
        std::vector<BehindClick> clicks{Launcher(1008, "营业收费"), Launcher(1011, "退出系统"),
                                        Launcher(1005, "the main window's close button"), ManagerClose()};
        for (BehindClick& b : more) clicks.insert(clicks.begin() + 1, std::move(b));
        return clicks;
    }

    // Counts the closes the window system asks of a window.
    class WindowCloseSeen : public QObject {
    public:
        explicit WindowCloseSeen(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
        ~WindowCloseSeen() override { qApp->removeEventFilter(this); }
        int count = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() == QEvent::Close && e->spontaneous() && watched == m_window) ++count;
            return false;
        }

    private:
        QPointer<QWidget> m_window;
    };

    // "0x" typed into field `id` of `window`, `act` run (what runs the exchange) with the clicks
    // behind the box, the refusal's box the only one; then nothing behind has changed, `window` is
    // active again and "57" typed on the keyboard is the field's text.
    void RefuseWithClicksBehind(Wnd& window, int id, const std::function<void()>& act, std::vector<BehindClick> behind) {
        QWidget* top = window.GetWidget()->window();
        Wnd* field = window.GetDlgItem(id);
        ASSERT_TRUE(WaitUntil([&] { return Managed(top); }, 10000)) << "the window is not managed";
        ASSERT_TRUE(ClickControl(window, id));
        ASSERT_TRUE(WaitUntil([&] { return Active(top) && field->GetWidget()->hasFocus(); }, 10000))
            << "the clicked field has not the keyboard";
        ASSERT_TRUE(TypeInto(window, id, "0x")) << "the field shows " << field->GetWindowTextW().toStdString();
        ModuleWnd* shownModule = Module();
        const int mark = Mark();
        Seen seen;
        {
            MessageBoxHook::Pause shown;
            AtTheBox at(*this, seen, std::move(behind));
            act();
            ASSERT_TRUE(WaitUntil([&] { return seen.boxes >= 1 && !EventRouter::IsInputBlocked(top); }, 60000))
                << seen.boxes << " boxes shown";
            EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(top); }, 10000)) << "the window that asked is not active again";
            // Nothing follows the refusal's box: the press that ran the exchange ended with it.
            EXPECT_TRUE(HoldsFor([&] { return seen.boxes == 1; }, 300)) << seen.boxes << " boxes shown";
        }
        EXPECT_EQ(seen.owner, top) << "the box belongs to the window that asked";
        EXPECT_TRUE(seen.activeAtFirst) << "the box did not get the keyboard";
        EXPECT_TRUE(seen.unreached.isEmpty()) << seen.unreached.join(", ").toStdString() << " did not reach the program";
        EXPECT_TRUE(seen.boxLost.isEmpty()) << "the box lost the keyboard to " << seen.boxLost.join(", ").toStdString();
        EXPECT_FALSE(seen.closedByTest) << "Return did not end a box";
        // Nothing behind the box changed: no request went out, the module and the window stand,
        // and the program runs.
        QList<uint32_t> sent;
        for (const ParsedRequest& r : RequestsSince(mark)) {
            // The status bar asks for the announcements on its own every minute.
            if (r.code != Dlg_StatusBar::MSG_FORCED_NOTICE && r.code != Dlg_StatusBar::MSG_NORMAL_NOTICE) sent << r.code;
        }
        EXPECT_TRUE(sent.isEmpty()) << "sent behind the box: " << sent.first();
        EXPECT_EQ(Module(), shownModule) << "the module was switched";
        EXPECT_TRUE(shownModule && shownModule->IsWindowVisible());
        EXPECT_TRUE(Main()->isVisible());
        EXPECT_TRUE(window.IsWindowVisible()) << "the window that asked has gone";
        EXPECT_TRUE(WaitUntil([&] { return field->GetWidget()->hasFocus(); }, 5000)) << "the refused field has not the focus";
        ASSERT_TRUE(probe.PressKey('5'));
        ASSERT_TRUE(probe.PressKey('7'));
        EXPECT_TRUE(WaitUntil([&] { return field->GetWindowTextW() == QStringLiteral("57"); }, 5000))
            << "the field shows " << field->GetWindowTextW().toStdString();
    }
    // 业扩报装 with 2024004's steps listed, and its 安装施工 opened by a double click on its row.
    YKBZ_Installation* OpenInstallationFromItsRow() {
        const auto failed = [](const char* what) -> YKBZ_Installation* {
            ADD_FAILURE() << what;
            return nullptr;
        };
        if (!WaitUntil([&] { return Active(Main()); }, 10000) || !Open()) return failed("the module did not open");
        Navigate(8754);
        if (!WaitIdle()) return failed("the list did not load");
        ClickRow(List().List(), 0);
        if (!WaitUntil([&] { return WaitIdle() && Step().Grid().GetItemCount() >= 5; }, 10000)) return failed("the steps did not load");
        if (!ListRow(Step().Grid(), 4, 2, "").click()) return failed("the double click did not reach the step's row");
        if (!WaitUntil([&] { return StepDialog<YKBZ_Installation>(90) && WaitIdle(); }, 10000)) return failed("the step did not open");
        auto* installation = StepDialog<YKBZ_Installation>(90);
        if (!WaitUntil([&] { return Managed(installation->GetWidget()); }, 10000)) return failed("the step is not managed");
        return installation;
    }

    void TearDown() override {
        for (int number : m_registered) ModuleRegistry::Unregister(number);
        WindowManagerTest::TearDown();
    }
    // The page of node `functionId` of module `table`, shown in the active main window.
    template <class PageClass>
    PageClass* ShowPageOf(const ModuleTable& table, int functionId) {
        ModuleWnd::Register(table);
        m_registered.push_back(table.number);
        if (!WaitUntil([&] { return Active(Main()); }, 10000) || !OpenModule(table.number)) return nullptr;
        Navigate(functionId);
        auto* page = dynamic_cast<PageClass*>(Module()->Frame().PageForFunction(functionId));
        if (!page || !WaitUntil([&] { return page->GetWidget()->isVisible(); }, 5000) || !WaitIdle()) return nullptr;
        return page;
    }
    std::vector<int> m_registered;
};

}  // namespace

// 业扩报装 → 安装施工 of 2024004, "0x" in 新表底度, 保存: "请输入一个整数。" over the step dialog.
TEST_F(BoxBehindTest, ClicksBehindAStepDialogsBoxChangeNothing) {
    YKBZ_Installation* installation = [&] {
        MessageBoxHook quiet;
        return OpenInstallationFromItsRow();
    }();
    ASSERT_NE(installation, nullptr);
    const HWND dialog = installation->GetSafeHwnd();
    RefuseWithClicksBehind(*installation, YKBZ_Installation::IDC_NEW_READING,
                           [&] { ASSERT_TRUE(Press(*installation, YKBZ_Installation::IDC_SAVE)); },
                           AroundTheMainWindow({TreeNode("业务申请"), ListRow(Step().Grid(), 4, 2, "a double click on the step's row"),
                                                ListRow(List().List(), 0, 1, "the application's row")}));
    EXPECT_EQ(StepDialog<YKBZ_Installation>(90), installation);
    EXPECT_EQ(installation->GetSafeHwnd(), dialog) << "the step dialog was replaced";
    // The digits are what 保存 then sends.
    MessageBoxHook answered;
    const int mark = Mark();
    ASSERT_TRUE(Press(*installation, YKBZ_Installation::IDC_SAVE));
    ASSERT_TRUE(client.Server().WaitForRequest(YKBZ_Installation::MSG_SAVE_INSTALLATION, 10000, mark).has_value());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, YKBZ_Installation::MSG_SAVE_INSTALLATION).last().params.value(6), QByteArray("57"));
}

// 增加周期, a modal pop-up over the main window: 确定 with letters in 年（起）, the refusal's box alone.
TEST_F(BoxBehindTest, ClicksBehindAModalPopUpsBoxChangeNothing) {
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    ASSERT_NE(Open(), nullptr);
    Perm_PeriodAdd period(&client.MainWnd());
    EXPECT_TRUE(InsideModal(period, [&] {
        RefuseWithClicksBehind(period, 1001, [&] { ASSERT_TRUE(Press(period, 1005)); },
                               AroundTheMainWindow({TreeNode("业务申请")}));
    }));
}

// 工单收费, a page in the main window: its 票据号 refused as a whole number by the exchange.
TEST_F(BoxBehindTest, ClicksBehindAPagesBoxChangeNothing) {
    auto* charge = ShowPageOf<WX_OrderCharge>(CWnd_WX::Table(), WX_OrderCharge::kFunctionId);
    ASSERT_NE(charge, nullptr);
    RefuseWithClicksBehind(
        *charge, WX_OrderCharge::IDC_BILL,
        [&] {
            QTimer::singleShot(0, qApp, [charge] {
                DataExchange dx(charge, TRUE);
                int number = 0;
                DDX_Text(dx, WX_OrderCharge::IDC_BILL, number);
            });
        },
        AroundTheMainWindow({TreeNode("创建工单")}));
}

// 安装施工 保存 answered "保存成功!": Return ends the box, and the step dialog keeps the keyboard while
// the main window reloads the application list the answer asked for.
TEST_F(BoxBehindTest, AfterTheAnswersBoxTheStepDialogKeepsTheKeyboard) {
    YKBZ_Installation* installation = [&] {
        MessageBoxHook quiet;
        return OpenInstallationFromItsRow();
    }();
    ASSERT_NE(installation, nullptr);
    QWidget* dialog = installation->GetWidget();
    constexpr int kNote = YKBZ_Installation::IDC_NOTE;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ClickControl(*installation, kNote));
        ASSERT_TRUE(WaitUntil([&] { return Active(dialog); }, 10000));
        Seen seen;
        {
            MessageBoxHook::Pause shown;
            AtTheBox at(*this, seen, {});
            const int mark = Mark();
            ASSERT_TRUE(Press(*installation, YKBZ_Installation::IDC_SAVE));
            ASSERT_TRUE(client.Server().WaitForRequest(YKBZ_Installation::MSG_SAVE_INSTALLATION, 10000, mark).has_value());
            // The answer's box, then the list the answer asked for again, which the main window
            // waits for while the step dialog has the keyboard back.
            ASSERT_TRUE(WaitUntil([&] { return seen.boxes == 1 && !EventRouter::IsInputBlocked(dialog); }, 20000));
            ASSERT_TRUE(WaitIdle());
        }
        EXPECT_TRUE(seen.activeAtFirst);
        EXPECT_FALSE(seen.closedByTest);
        EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(dialog); }, 5000)) << "the step dialog lost the keyboard";
        EXPECT_TRUE(HoldsFor([&] { return Active(dialog); }, 300)) << "the step dialog lost the keyboard after the reload";
        // The keyboard is the step dialog's, at the clerk's 保存: Tab goes on to its next stop.
        QWidget* save = installation->GetDlgItem(YKBZ_Installation::IDC_SAVE)->GetWidget();
        EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == save; }, 5000))
            << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        ASSERT_TRUE(probe.PressKey(0xff09));  // Tab
        EXPECT_TRUE(WaitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus != save && focus->window() == dialog;
        }, 5000)) << "Tab typed after the box did not reach the step dialog";
    }
}

// 窗口收费 with 1001 found: 收款 refused until the invoice code is locked ("请先锁定..."), Return, 锁定,
// a fast triple click on 收款金额 and "2x00" typed: the field holds 200, which 收款 sends.
TEST_F(BoxBehindTest, AfterARefusedPaymentAndTheLockTheAmountTakesATripleClickAndTheKeys) {
    constexpr int kByCustomerNo = 1065, kSearchText = 1023, kSearch = 1003, kReceived = 1018, kLock = 1022,
                  kCollect = 1008;
    auto* counter = ShowPageOf<SFXX_CounterCharge>(CWnd_SFXX::Table(), 16034);
    ASSERT_NE(counter, nullptr);
    if (counter->GetDlgItemAs<Button>(kByCustomerNo)->GetCheck() != BST_CHECKED) ASSERT_TRUE(Press(*counter, kByCustomerNo));
    ASSERT_TRUE(TypeInto(*counter, kSearchText, "1001"));
    int mark = Mark();
    ASSERT_TRUE(Press(*counter, kSearch));
    ASSERT_TRUE(client.Server().WaitForRequest(SFXX_CounterCharge::MSG_CUSTOMER_BALANCE, 10000, mark).has_value());
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(counter->GetDlgItemAs<Button>(kLock)->GetCheck(), BST_UNCHECKED);
    Seen seen;
    {
        MessageBoxHook::Pause shown;
        AtTheBox at(*this, seen, {});
        ASSERT_TRUE(Press(*counter, kCollect));
        ASSERT_TRUE(WaitUntil([&] { return seen.boxes == 1 && !EventRouter::IsInputBlocked(Main()); }, 20000));
    }
    EXPECT_FALSE(seen.closedByTest) << "Return did not end the box";
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 5000)) << "the main window is not active after the box";
    ASSERT_TRUE(Press(*counter, kLock));
    ASSERT_TRUE(WaitUntil([&] { return counter->GetDlgItemAs<Button>(kLock)->GetCheck() == BST_CHECKED; }, 5000));
    // A fast clerk's triple click (a click every 40 ms, well inside the desktop's double-click
    // interval) right after 锁定, and the keys right after it.
    DesktopDoubleClick desktopInterval(*this);
    Wnd* received = counter->GetDlgItem(kReceived);
    const QPoint at = received->GetWidget()->mapToGlobal(received->GetWidget()->rect().center());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(probe.ClickAt(at.x(), at.y()));
        QTest::qWait(40);
    }
    for (const char k : {'2', 'x', '0', '0'}) ASSERT_TRUE(probe.PressKey(static_cast<unsigned char>(k)));
    EXPECT_TRUE(WaitUntil([&] { return received->GetWindowTextW() == QStringLiteral("200"); }, 5000))
        << "收款金额 shows " << received->GetWindowTextW().toStdString();
    MessageBoxHook answered;
    mark = Mark();
    ASSERT_TRUE(Press(*counter, kCollect));
    ASSERT_TRUE(client.Server().WaitForRequest(SFXX_CounterCharge::MSG_COUNTER_CHARGE, 10000, mark).has_value());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, SFXX_CounterCharge::MSG_COUNTER_CHARGE).last().params.value(14), QByteArray("200.00"));
}

// 业务申请表 of 2024004 opened from its row, 人事与档案管理 clicked on the launcher bar while it is up,
// the form closed with 关闭 over 人事档案: the keyboard is the main window's. Whether the window
// manager has handled the press on 关闭 before the form hides is its own timing, so the round is
// made a few times. Then 基本设置1: a triple click on 身份名称 of a listed identity, Ctrl+A,
// BackSpace and "ab" typed, and 保存身份 sends "ab".
TEST_F(BoxBehindTest, AfterAStepDialogClosedOverAnotherModuleTheKeysReachTheFieldClicked) {
    ModuleWnd::Register(CWnd_RSDA::Table());
    m_registered.push_back(CWnd_RSDA::Table().number);
    const int connectionNumber = CWnd_YKBZ::Table().number, hrNumber = CWnd_RSDA::Table().number;
    {
        MessageBoxHook quiet;
        ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
        ASSERT_NE(Open(), nullptr);
        Navigate(8754);
        ASSERT_TRUE(WaitIdle());
        ClickRow(List().List(), 0);
        ASSERT_TRUE(WaitUntil([&] { return WaitIdle() && Step().Grid().GetItemCount() >= 1; }, 10000)) << "the steps did not load";
    }
    ModuleWnd* hr = nullptr;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ModuleWnd* connection = FollowModule(connectionNumber);
        ASSERT_NE(connection, nullptr);
        if (!connection->IsWindowVisible()) {
            ASSERT_TRUE(Press(client.MainWnd().GetLauncher(), 1007)) << "业扩报装 took no click";
            ASSERT_TRUE(WaitUntil([&] { return connection->IsWindowVisible() && WaitIdle(); }, 10000));
        }
        YKBZ_ApplicationForm* form = nullptr;
        {
            MessageBoxHook quiet;
            ASSERT_TRUE(ListRow(Step().Grid(), 0, 2, "业务申请表's row").click());
            ASSERT_TRUE(WaitUntil([&] { return (form = Form()) && form->IsWindowVisible() && WaitIdle(); }, 10000))
                << "业务申请表 did not open from its row";
            ASSERT_TRUE(WaitUntil([&] { return Managed(form->GetWidget()) && Active(form->GetWidget()); }, 10000));
        }
        // The step dialog is modeless: the launcher bar behind it takes the click. A press of its
        // own: the round before pressed the same button, and a round can end within the
        // double-click interval, where the button takes no second press.
        ASSERT_TRUE(Press(client.MainWnd().GetLauncher(), 1071)) << "人事与档案管理 took no click";
        ASSERT_TRUE(WaitUntil([&] { return !connection->IsWindowVisible(); }, 10000)) << "the launcher did not switch the module";
        ASSERT_TRUE(WaitIdle());
        hr = FollowModule(hrNumber);
        ASSERT_NE(hr, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return hr->IsWindowVisible(); }, 5000));
        ASSERT_TRUE(form->IsWindowVisible()) << "the step dialog stays up over the other module";
        ASSERT_TRUE(Press(*form, YKBZ_ApplicationForm::IDC_CLOSE));
        ASSERT_TRUE(WaitUntil([&] { return !form->IsWindowVisible(); }, 5000));
        // The window manager's active window is the one the program hands the keys to.
        EXPECT_TRUE(WaitUntil([&] { return Active(Main()) && QApplication::activeWindow() == Main(); }, 5000))
            << "the keyboard is not the main window's after the form: the program has "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
            << (QApplication::activeWindow() && !QApplication::activeWindow()->isVisible() ? " (hidden)" : "");
    }

    // From here the clicks are a clerk's on the desktop: a double click on a tree node, a triple
    // click in a field, timed against the desktop's own interval.
    DesktopDoubleClick desktopInterval(*this);
    TreeCtrl& tree = hr->Pane().Tree().TreeCtrl();
    HTREEITEM settings = FindTreeItem(tree, QStringLiteral("系统设置"));
    ASSERT_NE(settings, nullptr);
    if (!tree.GetItemState(settings, TVIS_EXPANDED)) {
        ASSERT_TRUE(TreeNode("系统设置", 2).click());
        ASSERT_TRUE(WaitUntil([&] { return tree.GetItemState(settings, TVIS_EXPANDED) != 0; }, 5000));
    }
    ASSERT_TRUE(TreeNode("基本设置1").click());
    auto* codes = dynamic_cast<RSDA_BaseCodes1*>(hr->Frame().PageForFunction(RSDA_BaseCodes1::kFunctionId));
    ASSERT_NE(codes, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return codes->GetWidget()->isVisible() && codes->List(0).GetItemCount() > 0 && WaitIdle(); }, 10000));
    ASSERT_TRUE(ListRow(codes->List(0), 0, 1, "the first identity").click());
    Wnd* name = codes->GetDlgItem(RSDA_BaseCodes1::IDC_IDENTITY_NAME);
    ASSERT_TRUE(WaitUntil([&] { return !name->GetWindowTextW().isEmpty(); }, 5000)) << "the row was not copied";
    const QString listed = name->GetWindowTextW();
    // A triple click (a click every 40 ms, well inside the desktop's double-click interval), then
    // the keys.
    QWidget* field = name->GetWidget();
    QPoint at;
    ASSERT_TRUE(WaitUntil([&] {
        at = field->mapToGlobal(field->rect().center());
        return Uncovered(field, at);
    }, 5000));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(probe.ClickAt(at.x(), at.y()));
        QTest::qWait(40);
    }
    EXPECT_TRUE(WaitUntil([&] { return Active(Main()) && field->hasFocus(); }, 5000)) << "the clicked field has not the keyboard";
    constexpr unsigned long kBackspace = 0xff08;
    ASSERT_TRUE(probe.PressControlKey('a'));
    ASSERT_TRUE(probe.PressKey(kBackspace));
    EXPECT_TRUE(WaitUntil([&] { return name->GetWindowTextW().isEmpty(); }, 5000))
        << "身份名称 shows " << name->GetWindowTextW().toStdString() << " after Ctrl+A and BackSpace";
    for (const char k : {'a', 'b'}) ASSERT_TRUE(probe.PressKey(static_cast<unsigned char>(k)));
    EXPECT_TRUE(WaitUntil([&] { return name->GetWindowTextW() == QStringLiteral("ab"); }, 5000))
        << "身份名称 shows " << name->GetWindowTextW().toStdString() << " (listed: " << listed.toStdString() << ")";
    MessageBoxHook answered;
    const int mark = Mark();
    ASSERT_TRUE(Press(*codes, RSDA_BaseCodes1::IDC_IDENTITY_SAVE));
    ASSERT_TRUE(client.Server().WaitForRequest(RSDA_BaseCodes1::MSG_IDENTITY_SAVE, 10000, mark).has_value());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, RSDA_BaseCodes1::MSG_IDENTITY_SAVE).last().params.value(1), QByteArray("'ab'"));
}
