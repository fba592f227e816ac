// The main window's message box (ShowMessage) as an answer shows it, in the client logged in to
// the stand-in server: it belongs to the window the clerk works in, whichever window the answer is
// for, no window of the client takes input while it is up, and once it ends that window is active
// again with its field focused, also when the main window is still busy with the answer. While a
// box asked for without an owner is up the main window counts as disabled, so the heartbeat waits
// as it does while a reply is awaited, unless the box holds the modal flag.
#include "CKORVELDlg.h"

#include "ClientTest.h"
#include "DevServer.h"
#include "Dialog.h"
#include "Dlg_Message.h"
#include "EventRouter.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "WireProtocol.h"
#include "WndActivation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using testutil::Gbk;
using testutil::WaitUntil;

constexpr uint32_t kAnswerBoxCode = 7051;

constexpr DlgItemTemplate kAnswerBoxItems[] = {
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 10, 60, 12},
};
const DialogTemplate kAnswerBoxPage{9711, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 100, 60, "", PackedItems<kAnswerBoxItems>};
const DialogTemplate kAnswerBoxPopUp{9712, WS_POPUP, "宋体", 9, 0, 0, 100, 60, "", PackedItems<kAnswerBoxItems>};

// A page of the main window: its answer shows the main window's message.
class AnswerBoxPage : public Dialog {
public:
    explicit AnswerBoxPage(CKORVELDlg& main) : Dialog(kAnswerBoxPage, &main), m_main(main) {}

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_NET_REPLY) {
            m_main.ShowMessage(Gbk("提示"), Gbk("  保存成功!"), TRUE);
            return 0;
        }
        return Dialog::WindowProc(msg, wParam, lParam);
    }

private:
    CKORVELDlg& m_main;
};

class AnswerBoxTest : public ClientTest {
protected:
    int Count(uint32_t code) {
        const auto records = client->Server().Records();
        return int(std::count_if(records.begin(), records.end(), [&](const auto& r) { return r.code == code; }));
    }
};

}  // namespace

TEST_F(AnswerBoxTest, APagesAnswerShowsOverThePopUpTheClerkWorksInAndGivesItTheKeyboardBack) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    AnswerBoxPage page(Main());
    ASSERT_TRUE(page.Create(&Main()));
    Dialog popUp(kAnswerBoxPopUp, &Main());
    Dialog another(kAnswerBoxPopUp, &Main());
    ASSERT_TRUE(popUp.Create(&Main()));
    ASSERT_TRUE(another.Create(&Main()));
    another.ShowWindow(SW_SHOW);

    // The page asks, and the clerk goes on in a pop-up while the answer is awaited.
    client->Server().SetHandler(kAnswerBoxCode, [](const ParsedRequest&) { return DevReply::NoReply(); });
    const int from = client->Server().RecordCount();
    Main().SendSimpleRequest(kAnswerBoxCode, page.GetSafeHwnd(), 1);
    const auto request = client->Server().WaitForRequest(kAnswerBoxCode, 5000, from);
    ASSERT_TRUE(request);
    testutil::ShowActive(popUp);
    Wnd* field = popUp.GetDlgItem(1001);
    field->SetFocus();

    HWND owner = 0;
    std::vector<bool> blocked;
    bool mainBusy = false;
    MessageBoxHook::Pause shown;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        if (!dynamic_cast<Dlg_Message*>(&d)) return;
        owner = d.GetParent() ? d.GetParent()->GetSafeHwnd() : 0;
        for (Wnd* w : {static_cast<Wnd*>(&Main()), static_cast<Wnd*>(&popUp), static_cast<Wnd*>(&another)}) {
            blocked.push_back(EventRouter::IsInputBlocked(w->GetWidget()));
        }
        mainBusy = Main().GetStatusBar().LoadingCount() > 0;
        QMetaObject::invokeMethod(
            qApp,
            [box = QPointer<QWidget>(d.GetWidget())] {
                if (box) QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            },
            Qt::QueuedConnection);
    });
    ASSERT_TRUE(client->Server().SendReply(request->client, *request->request,
                                           DevReply::RawResult(ResultSetBuilder({"id"}).AddRow({"1"}).ToWire())));
    ASSERT_TRUE(client->WaitIdle());
    EXPECT_EQ(owner, popUp.GetSafeHwnd()) << "the box belongs to the window the clerk works in";
    EXPECT_EQ(blocked, (std::vector<bool>{true, true, true})) << "the main window, the pop-up, another pop-up";
    EXPECT_TRUE(mainBusy) << "the answer was shown while it was handled";
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == popUp.GetWidget(); }));
    EXPECT_TRUE(field->GetWidget()->hasFocus()) << "the clerk's field has the keyboard again";
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), popUp.GetWidget()) << "the main window took the activation back";
    EXPECT_TRUE(Main().IsWindowEnabled());
    EXPECT_TRUE(popUp.IsWindowEnabled());
}

TEST_F(AnswerBoxTest, ABoxWithoutTheModalFlagHoldsTheHeartbeatAndAHeldMessageLetsItBeat) {
    LoggedInClient::Options options;
    options.heartbeatMs = 20;
    ASSERT_NO_FATAL_FAILURE(Boot(options));
    ASSERT_TRUE(WaitUntil([&] { return Count(wire::MSG_HEARTBEAT) >= 2; }));
    testutil::ShowActive(Main());
    MessageBoxHook::Pause shown;
    // The heartbeats sent while the box shown by `show` is up, over five ticks of the timer.
    auto beatsWhileUp = [&](const std::function<void()>& show) {
        int sent = -1;
        QTimer::singleShot(0, qApp, [&] {
            QPointer<QWidget> box;
            WaitUntil([&] { return (box = EventRouter::TopModal()) != nullptr && box != Main().GetWidget(); });
            // What went out before the box showed has arrived by now.
            const int shownAt = Main().HeartbeatTicks();
            WaitUntil([&] { return Main().HeartbeatTicks() >= shownAt + 2; });
            QTest::qWait(200);
            const int before = Count(wire::MSG_HEARTBEAT);
            const int ticks = Main().HeartbeatTicks();
            WaitUntil([&] { return Main().HeartbeatTicks() >= ticks + 5; });
            QTest::qWait(200);
            sent = Count(wire::MSG_HEARTBEAT) - before;
            if (auto* skinned = dynamic_cast<Dialog*>(Wnd::FromWidget(box))) skinned->EndDialog(IDOK);
            else if (auto* system = qobject_cast<QMessageBox*>(box.data())) system->done(QMessageBox::Ok);
        });
        show();
        return sent;
    };
    EXPECT_EQ(beatsWhileUp([] { AfxMessageBox(Gbk("  请输入一个整数。")); }), 0)
        << "the main window is disabled under the box, as while a reply is awaited";
    EXPECT_GT(beatsWhileUp([&] { Main().ShowMessage(Gbk("提示"), Gbk("  保存成功!"), TRUE); }), 0)
        << "a message holding the modal flag lets the heartbeat go on";
    const int after = Count(wire::MSG_HEARTBEAT);
    EXPECT_TRUE(WaitUntil([&] { return Count(wire::MSG_HEARTBEAT) >= after + 2; })) << "the heartbeat beats again";
}
