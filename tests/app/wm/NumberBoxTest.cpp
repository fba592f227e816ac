// A number the data exchange refuses, on a desktop with a window manager and the desktop's own
// keys: the box belongs to the window that asked (a modeless step dialog, a modal pop-up, a page
// in the main window), Return ends it, that window is active again and the digits typed next land
// in the refused field.
#include "DesktopFixture.h"
#include "CWnd_WX.h"
#include "DataExchange.h"
#include "Dlg_Message.h"
#include "ModuleRegistry.h"
#include "Perm_PeriodAdd.h"
#include "PressHold.h"
#include "WX_OrderCharge.h"

#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using desktop_test::WindowManagerTest;
using testutil::WaitUntil;

class NumberBoxTest : public WindowManagerTest {
protected:
    // What became of the boxes shown meanwhile.
    struct Boxes {
        int shown = 0;
        QPointer<QWidget> owner;  // the first box's owner window
        bool activeBeforeReturn = true;  // every box had the keyboard when Return came
        bool closedByTest = false;
    };

    // Every box shown while it lives (the refusal's, and any skinned message after it) is ended by
    // Return on the desktop's keyboard once the window manager has made it active; a box that key
    // did not end is closed, so that the test goes on.
    class ReturnEndsBoxes {
    public:
        ReturnEndsBoxes(NumberBoxTest& test, Boxes& boxes)
            : m_test(test),
              m_boxes(boxes),
              m_skinned([this](Dialog& d) {
                  if (dynamic_cast<Dlg_Message*>(&d)) Later(d.GetWidget());
              }) {
            // The refusal's box is Qt's own: found once it shows, from inside its own loop.
            QObject::connect(&m_poll, &QTimer::timeout, [this] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    if (!box || !box->isVisible() || m_seen.contains(box)) continue;
                    m_seen << box;
                    if (!m_boxes.owner) m_boxes.owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                    Later(box);
                }
            });
            m_poll.start(20);
        }

    private:
        void Later(QWidget* box) {
            ++m_boxes.shown;
            QPointer<QWidget> window = box;
            QMetaObject::invokeMethod(
                qApp,
                [this, window] {
                    m_boxes.activeBeforeReturn &=
                        WaitUntil([&] { return window && m_test.Managed(window) && m_test.Active(window); }, 10000);
                    m_test.ReturnThenCloseIfShown(window, &m_boxes.closedByTest);
                },
                Qt::QueuedConnection);
        }

        NumberBoxTest& m_test;
        Boxes& m_boxes;
        Dialog::ScopedOpenHook m_skinned;
        QTimer m_poll;
        QList<QWidget*> m_seen;
    };

    // "x" typed into field `id` of `window`, `act` run (what runs the exchange): one box, the
    // refusal's, ended by Return; then `window` must be active again with the keyboard in the
    // field, and "57" typed on the keyboard must be the field's text.
    void RefuseThenType(Wnd& window, int id, const std::function<void()>& act) {
        QWidget* top = window.GetWidget()->window();
        Wnd* field = window.GetDlgItem(id);
        // The window placed and made active by the window manager, then the field clicked: the
        // keyboard is the field's.
        ASSERT_TRUE(WaitUntil([&] { return Managed(top); }, 10000)) << "the window is not managed";
        ASSERT_TRUE(ClickControl(window, id));
        ASSERT_TRUE(WaitUntil([&] { return Active(top) && field->GetWidget()->hasFocus(); }, 10000))
            << "the clicked field has not the keyboard";
        ASSERT_TRUE(TypeInto(window, id, "x")) << "the field shows " << field->GetWindowTextW().toStdString();
        Boxes seen;
        {
            MessageBoxHook::Pause shown;
            ReturnEndsBoxes ending(*this, seen);
            act();
            ASSERT_TRUE(WaitUntil([&] { return seen.shown >= 1 && KeyboardIn(top); }, 15000))
                << seen.shown << " boxes shown; the window that asked is not active again after the box";
            // Nothing follows the refusal's box: the press that ran the exchange ended with it.
            EXPECT_TRUE(HoldsFor([&] { return seen.shown == 1; }, 300)) << seen.shown << " boxes shown";
        }
        EXPECT_EQ(seen.owner, top) << "the refusal's box belongs to the window that asked";
        EXPECT_TRUE(seen.activeBeforeReturn) << "a box did not get the keyboard";
        EXPECT_FALSE(seen.closedByTest) << "Return did not end a box";
        EXPECT_TRUE(WaitUntil([&] { return field->GetWidget()->hasFocus(); }, 5000)) << "the refused field has not the focus";
        ASSERT_TRUE(probe.PressKey('5'));
        ASSERT_TRUE(probe.PressKey('7'));
        // Typed over the refused letter, which the box left selected.
        EXPECT_TRUE(WaitUntil([&] { return field->GetWindowTextW() == QStringLiteral("57"); }, 5000))
            << "the field shows " << field->GetWindowTextW().toStdString();
    }

    void TearDown() override {
        if (m_registered) ModuleRegistry::Unregister(CWnd_WX::Table().number);
        WindowManagerTest::TearDown();
    }
    bool m_registered = false;
};

}  // namespace

// 安装施工, a modeless step dialog over the main window: 保存 with letters in 新表底度.
TEST_F(NumberBoxTest, TheStepDialogsNewReadingTakesTheDigitsTypedAfterTheBox) {
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    auto* installation = [&] {
        MessageBoxHook quiet;
        return OpenStepOf<YKBZ_Installation>(90, 2024004, 1, 501);
    }();
    ASSERT_NE(installation, nullptr);
    QWidget* dialog = installation->GetWidget();
    ASSERT_TRUE(WaitUntil([&] { return Managed(dialog); }, 10000));
    const int mark = Mark();
    RefuseThenType(*installation, YKBZ_Installation::IDC_NEW_READING,
                   [&] { ASSERT_TRUE(Press(*installation, YKBZ_Installation::IDC_SAVE)); });
    EXPECT_TRUE(RequestsSince(mark, YKBZ_Installation::MSG_SAVE_INSTALLATION).isEmpty()) << "the refused save sent";
    // The digits are what 保存 then sends.
    MessageBoxHook answered;
    ASSERT_TRUE(Press(*installation, YKBZ_Installation::IDC_SAVE));
    ASSERT_TRUE(client.Server().WaitForRequest(YKBZ_Installation::MSG_SAVE_INSTALLATION, 10000, mark).has_value());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, YKBZ_Installation::MSG_SAVE_INSTALLATION).last().params.value(6), QByteArray("57"));
}

// 增加周期, a modal pop-up over the main window: 确定 with letters in 年（起）: the refusal's box alone,
// the dialog stays up and nothing is sent.
TEST_F(NumberBoxTest, TheModalPopUpsYearTakesTheDigitsTypedAfterTheBox) {
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    Perm_PeriodAdd period(&client.MainWnd());
    int mark = 0;
    EXPECT_TRUE(InsideModal(period, [&] {
        // After what the dialog asks for when it opens.
        ASSERT_TRUE(WaitIdle());
        mark = Mark();
        RefuseThenType(period, 1001, [&] { ASSERT_TRUE(Press(period, 1005)); });
        EXPECT_TRUE(period.IsWindowVisible()) << "the refused 确定 ended the dialog";
        EXPECT_NE(period.GetResult(), IDOK);
    }));
    EXPECT_FALSE(SentSince(mark)) << "sent: " << ::testing::PrintToString(CodesSince(mark));
}

// 工单收费, a page in the main window: its 票据号 refused as a whole number by the exchange.
TEST_F(NumberBoxTest, APagesFieldTakesTheDigitsTypedAfterTheBox) {
    ModuleWnd::Register(CWnd_WX::Table());
    m_registered = true;
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    ASSERT_NE(OpenModule(CWnd_WX::Table().number), nullptr);
    Navigate(WX_OrderCharge::kFunctionId);
    auto* charge = dynamic_cast<WX_OrderCharge*>(Module()->Frame().PageForFunction(WX_OrderCharge::kFunctionId));
    ASSERT_NE(charge, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return charge->GetWidget()->isVisible(); }, 5000));
    RefuseThenType(*charge, WX_OrderCharge::IDC_BILL, [&] {
        QTimer::singleShot(0, qApp, [charge] {
            DataExchange dx(charge, TRUE);
            int number = 0;
            DDX_Text(dx, WX_OrderCharge::IDC_BILL, number);
        });
    });
}
