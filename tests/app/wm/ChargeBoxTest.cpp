// The work-order charging page as a cashier at the counter meets it on a desktop with a window
// manager: the fields typed and the buttons clicked with the desktop's keyboard and mouse, and the
// answer's box ended by the first Return, also a Return typed the moment the box shows, before the
// window manager has handed it the keyboard; the order then loads again.
#include "DesktopFixture.h"
#include "CWnd_WX.h"
#include "Dlg_Message.h"
#include "ModuleRegistry.h"
#include "PressHold.h"
#include "WX_OrderCharge.h"

#include <QTimer>

#include <memory>

namespace {

using desktop_test::kDesktopReturnKey;
using desktop_test::WindowManagerTest;
using testutil::WaitUntil;
using Charge = WX_OrderCharge;

// When the cashier presses Return at the answer's box.
enum class ReturnAt { kOnceTheBoxHasTheKeyboard, kTheMomentItShows };

class ChargeBoxTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (HasFatalFailure()) return;
        ModuleWnd::Register(CWnd_WX::Table());
    }
    void TearDown() override {
        ModuleRegistry::Unregister(CWnd_WX::Table().number);
        WindowManagerTest::TearDown();
    }
    // The bill number and 12.5 typed, `button` clicked: the answer's box titled `title` must end
    // by one Return, and the order load again; `taken` when the server took the charge.
    void ChargeOnce(Charge& charge, int button, const char* bill, const char* title, bool taken, ReturnAt returnAt) {
        struct Seen {
            QString title;
            bool active = false;  // the window manager made the box active before Return came
            bool closedByTest = false;
        };
        auto seen = std::make_shared<Seen>();
        Dialog::ScopedOpenHook hook([this, seen, returnAt](Dialog& d) {
            auto* box = dynamic_cast<Dlg_Message*>(&d);
            if (!box) return;
            seen->title = testutil::FromGbk(box->m_title);
            const HWND boxHwnd = d.GetSafeHwnd();
            QPointer<QWidget> window = d.GetWidget();
            // A box the key did not end is closed, so that the test goes on.
            auto closeLater = [boxHwnd, seen] {
                QTimer::singleShot(3000, qApp, [boxHwnd, seen] {
                    if (auto* still = dynamic_cast<Dialog*>(Wnd::FromHandle(boxHwnd))) {
                        seen->closedByTest = true;
                        still->EndDialog(IDOK);
                    }
                });
            };
            if (returnAt == ReturnAt::kTheMomentItShows) {
                // Shown, its loop not yet running: the window system still has the keyboard with
                // the page's window.
                probe.PressKey(kDesktopReturnKey);
                closeLater();
                return;
            }
            // From the box's own loop, once the window manager has made it the active window.
            QMetaObject::invokeMethod(
                qApp,
                [this, window, seen, closeLater] {
                    seen->active = WaitUntil([&] { return window && Managed(window) && Active(window); }, 10000);
                    probe.PressKey(kDesktopReturnKey);
                    closeLater();
                },
                Qt::QueuedConnection);
        });

        ASSERT_TRUE(TypeInto(charge, Charge::IDC_BILL, bill));
        ASSERT_TRUE(TypeInto(charge, Charge::IDC_AMOUNT, "12.5"));
        // A click of its own, not the second of a double click with the last one.
        const HWND pressed = charge.GetDlgItem(button)->GetSafeHwnd();
        ASSERT_TRUE(WaitUntil([pressed] { return !PressHold::IsHeld(pressed); }, 5000));
        const int mark = Mark();
        ASSERT_TRUE(ClickControl(charge, button));
        // The box runs inside the answer's handling; the reload follows its end.
        ASSERT_TRUE(WaitUntil([&] { return RequestsSince(mark, Charge::MSG_PAYMENTS).size() == 1; }, 15000))
            << "the order was not loaded again";
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(seen->title, QString::fromUtf8(title));
        if (returnAt == ReturnAt::kOnceTheBoxHasTheKeyboard) {
            EXPECT_TRUE(seen->active) << "the box did not get the keyboard";
        }
        EXPECT_FALSE(seen->closedByTest) << "the first Return did not end the box";
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 3);
        EXPECT_EQ(sent[0].code, button == Charge::IDC_REFUND ? Charge::MSG_REFUND : Charge::MSG_COLLECT);
        EXPECT_EQ(sent[1].code, Charge::MSG_ORDER_COSTS);
        EXPECT_EQ(sent[2].code, Charge::MSG_PAYMENTS);
        // Loaded anew: a charge taken resets the fields; a refused one leaves what was typed.
        EXPECT_EQ(charge.GetDlgItem(Charge::IDC_BILL)->GetWindowTextW(), taken ? QString() : QString::fromLatin1(bill));
        EXPECT_EQ(charge.GetDlgItem(Charge::IDC_AMOUNT)->GetWindowTextW(),
                  taken ? QStringLiteral("0.00") : QStringLiteral("12.5"));
    }
};

}  // namespace

TEST_F(ChargeBoxTest, TheAnswersBoxEndsOnTheFirstReturnAndTheOrderReloads) {
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    ASSERT_NE(OpenModule(CWnd_WX::Table().number), nullptr);
    Navigate(Charge::kFunctionId);
    auto* charge = dynamic_cast<Charge*>(Module()->Frame().PageForFunction(Charge::kFunctionId));
    ASSERT_NE(charge, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return charge->GetWidget()->isVisible(); }, 5000));

    ASSERT_TRUE(TypeInto(*charge, Charge::IDC_ORDER_NUMBER, "5001"));
    ASSERT_TRUE(ClickControl(*charge, Charge::IDC_QUERY));
    ASSERT_TRUE(WaitUntil([&] { return charge->CostList().GetItemCount() > 0; }, 5000)) << "the order did not load";
    ASSERT_TRUE(WaitIdle());

    client.Server().SetHandler(Charge::MSG_COLLECT, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder::Outcome(1, "提示", "  收款成功!"));
    });
    client.Server().SetHandler(Charge::MSG_REFUND, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder::Outcome(-1, "退款失败", "  退款金额超过已收金额!"));
    });
    MessageBoxHook::Pause shown;
    const struct {
        int button;
        const char* bill;
        const char* title;
        bool taken;
        ReturnAt returnAt;
    } cases[] = {
        {Charge::IDC_COLLECT, "b1", "提示", true, ReturnAt::kOnceTheBoxHasTheKeyboard},
        {Charge::IDC_REFUND, "b2", "退款失败", false, ReturnAt::kOnceTheBoxHasTheKeyboard},
        {Charge::IDC_COLLECT, "b3", "提示", true, ReturnAt::kTheMomentItShows},
        {Charge::IDC_REFUND, "b4", "退款失败", false, ReturnAt::kTheMomentItShows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.title
                                        << (c.returnAt == ReturnAt::kTheMomentItShows ? ", Return at once" : ""));
        ChargeOnce(*charge, c.button, c.bill, c.title, c.taken, c.returnAt);
    }
}
