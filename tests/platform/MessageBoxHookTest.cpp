/*
 * Checks message boxes along two paths: answered by a hook without being shown, and run as real
 * modal Qt boxes. In the hooked tests a live MessageBoxHook records each call and replies from its
 * queued answers, or with the default button once none are left. In the real-box tests no hook is
 * alive, so MessageBox blocks, and a timer started beforehand finds the visible box and hands it
 * to a callback that reads or answers it. What the callback saw is kept in locals and checked
 * after the call returns.
 */
#include "MessageBoxHook.h"

#include "Gbk.h"
#include "TestUtil.h"
#include "Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testutil::Gbk;

// Takes the first visible QMessageBox among the top-level widgets. Null means none is up, which
// the tests also use to check that no box was shown or left behind.
QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

// Runs a real box and hands it to `act` once it shows; the box's answer.
int RunRealBox(Wnd* owner, const QByteArray& text, const QByteArray& caption, UINT flags,
               const std::function<void(QMessageBox*)>& act) {
    // MessageBox does not return until the box is answered, so whatever answers it must be
    // scheduled first. The timer ticks inside the box's own event loop, and ticks that come before
    // the box is visible do nothing.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = OpenBox();
        if (!box) return;
        // Stopped before `act` runs: if `act` lets events through while the box is still up,
        // another tick would call it a second time.
        poll.stop();
        act(box);
        // A box `act` left up ends later (IDCANCEL), so that the test goes on.
        QTimer::singleShot(5000, box, [box] { box->done(0); });
    });
    poll.start();
    return MessageBox(owner, text, caption, flags);
}

// A box that asks whether to go on.
int RunRealBox(UINT flags, const std::function<void(QMessageBox*)>& act) {
    return RunRealBox(nullptr, Gbk("  是否继续?"), Gbk("警告"), flags, act);
}

// Where a clerk's key goes in the box: the button with its focus.
QWidget* KeyTarget(QMessageBox* box) { return box->focusWidget() ? box->focusWidget() : box; }

}  // namespace

TEST(MessageBoxHook, RecordsEveryBoxAndAnswersWithoutShowingOne) {
    Wnd owner;
    ASSERT_TRUE(owner.Create(WS_POPUP, Rect{0, 0, 100, 100}, nullptr));
    MessageBoxHook hook;
    // One answer for two boxes: the first call uses it up, so the second shows what an empty queue
    // gives.
    hook.PushAnswer(IDNO);
    const int answer = MessageBox(&owner, Gbk("网络异常中断,请检查网络连接,是否等待?"), Gbk("网络中断"),
                                  MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(MessageBox(nullptr, Gbk("连接服务器失败!"), Gbk("失败"), MB_ICONEXCLAMATION), IDOK)
        << "no answer left: the default button";
    ASSERT_EQ(hook.Count(), 2);
    EXPECT_EQ(hook.Records()[0].owner, owner.GetSafeHwnd());
    EXPECT_EQ(hook.Records()[0].Text(), QString::fromUtf8("网络异常中断,请检查网络连接,是否等待?"));
    EXPECT_EQ(hook.Records()[0].caption, Gbk("网络中断"));
    EXPECT_EQ(hook.Records()[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(hook.Last().Caption(), QString::fromUtf8("失败"));
    // A box without an owner is recorded with handle 0, not with some other window's.
    EXPECT_EQ(hook.Last().owner, 0u);
    EXPECT_EQ(OpenBox(), nullptr);
    hook.Clear();
    EXPECT_EQ(hook.Count(), 0);
}

TEST(MessageBoxHook, DefaultAnswersFollowTheDefaultButton) {
    // The flags pick the button by position: MB_YESNOCANCEL with MB_DEFBUTTON3 gives the third,
    // IDCANCEL. MB_OK with MB_DEFBUTTON3 names a position the box lacks, and the answer is still
    // its one button, IDOK.
    struct Case {
        UINT flags;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_OK | MB_DEFBUTTON3, IDOK},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageBoxHook::DefaultAnswer(c.flags), c.answer) << std::hex << c.flags;
}

TEST(MessageBoxHook, HooksNestAndTheNewestAnswers) {
    MessageBoxHook outer;
    outer.PushAnswer(IDCANCEL);
    {
        MessageBoxHook inner;
        inner.PushAnswer(IDRETRY);
        EXPECT_EQ(MessageBox(nullptr, "a", "b", MB_RETRYCANCEL), IDRETRY);
        EXPECT_EQ(inner.Count(), 1);
    }
    // The inner box neither reached the outer hook's records nor used up its answer.
    EXPECT_EQ(outer.Count(), 0);
    // IDCANCEL is not this box's default, which is IDRETRY, so getting it proves the outer hook's
    // queued answer survived the inner hook.
    EXPECT_EQ(MessageBox(nullptr, "a", "b", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(outer.Count(), 1);
}

TEST(MessageBoxHook, APauseLetsBoxesShowUntilItEnds) {
    MessageBoxHook outer;
    int answer = 0;
    {
        // A pause holds back the hooks that were there before it. One created during it still
        // answers, and once that one is gone the pause applies again, until its own scope ends.
        MessageBoxHook::Pause pause;
        EXPECT_FALSE(MessageBoxHook::Offer(nullptr, "a", "b", MB_OK, &answer)) << "the box shows";
        {
            MessageBoxHook inner;
            EXPECT_TRUE(MessageBoxHook::Offer(nullptr, "c", "d", MB_OK, &answer));
            EXPECT_EQ(inner.Count(), 1);
        }
        EXPECT_FALSE(MessageBoxHook::Offer(nullptr, "e", "f", MB_OK, &answer));
    }
    // Still zero: two offers fell in the pause and the third went to the inner hook.
    EXPECT_EQ(outer.Count(), 0);
    EXPECT_TRUE(MessageBoxHook::Offer(nullptr, "g", "h", MB_OK, &answer));
    EXPECT_EQ(outer.Count(), 1);
}

TEST(MessageBoxHook, AfxMessageBoxAddsTheIconAndTheApplicationName) {
    MessageBoxHook hook;
    // The icon depends on the flags: none given becomes an exclamation mark, MB_YESNO gets a
    // question mark, and an icon passed by the caller is kept as it is.
    AfxMessageBox(Gbk("SOCKET初始化失败!"));
    AfxMessageBox("q", MB_YESNO);
    AfxMessageBox("i", MB_OK | MB_ICONINFORMATION);
    ASSERT_EQ(hook.Count(), 3);
    EXPECT_EQ(hook.Records()[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(hook.Records()[0].Caption(), QCoreApplication::applicationName());
    EXPECT_EQ(hook.Records()[1].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(hook.Records()[2].flags, MB_OK | MB_ICONINFORMATION);
}

TEST(MessageBoxHook, WithoutAHookARealBoxRunsAndDisablesOnlyItsOwner) {
    Wnd owner, other;
    ASSERT_TRUE(owner.Create(WS_POPUP | WS_VISIBLE, Rect{0, 0, 200, 100}, nullptr));
    ASSERT_TRUE(other.Create(WS_POPUP | WS_VISIBLE, Rect{300, 0, 500, 100}, nullptr));
    // Start as false, so the checks below fail if the callback never ran.
    bool ownerDisabled = false, otherEnabled = false;
    QString shownText, shownTitle;
    QStringList buttons;
    const int answer = RunRealBox(&owner, Gbk("  你确定要删除?"), Gbk("确定"), MB_YESNO | MB_ICONQUESTION, [&](QMessageBox* box) {
        // Must be read while the box is up, because the owner is enabled again by the time
        // MessageBox returns.
        ownerDisabled = !owner.IsWindowEnabled();
        otherEnabled = other.IsWindowEnabled();
        shownText = box->text();
        shownTitle = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        // The button is found by its label, mnemonic included; clicking it ends the box and makes
        // the answer IDNO.
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == QString::fromUtf8("否(&N)")) b->click();
        }
    });
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(otherEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled()) << "enabled again afterwards";
    EXPECT_EQ(shownText, QString::fromUtf8("  你确定要删除?"));
    EXPECT_EQ(shownTitle, QString::fromUtf8("确定"));
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("是(&Y)")));
    EXPECT_EQ(OpenBox(), nullptr);
}

TEST(MessageBoxHook, EscapeOnALoneOkButtonAnswersOk) {
    EXPECT_EQ(RunRealBox(nullptr, "x", "y", MB_OK, [](QMessageBox* box) { box->reject(); }), IDOK);
}

TEST(MessageBoxHook, ABoxWithoutCancelIsAnsweredOnlyByItsButtons) {
    // Esc and the window system's close leave it up; its buttons' keys and Return answer it.
    const struct {
        UINT flags;
        Qt::Key key;
        int answer;
    } cases[] = {
        {MB_YESNO | MB_ICONEXCLAMATION, Qt::Key_Y, IDYES},
        {MB_YESNO | MB_ICONQUESTION, Qt::Key_N, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
        {MB_YESNO, Qt::Key_Return, IDYES},
        {MB_ABORTRETRYIGNORE, Qt::Key_R, IDRETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", key " << c.key);
        // Each starts at the opposite of what is expected, so a callback that never ran cannot
        // pass.
        bool closeOffered = true, upAfterEsc = false, closeTaken = true, upAfterClose = false;
        const int answer = RunRealBox(c.flags, [&](QMessageBox* box) {
            closeOffered = box->windowFlags() & Qt::WindowCloseButtonHint;
            QTest::keyClick(KeyTarget(box), Qt::Key_Escape);
            // Comparing with OpenBox also makes sure that it is this same box still showing, not
            // another in its place.
            upAfterEsc = box->isVisible() && OpenBox() == box;
            closeTaken = testutil::SystemClose(box);
            upAfterClose = box->isVisible() && OpenBox() == box;
            // Sent last, since it ends the box. With MB_DEFBUTTON2 on a yes/no box, Return presses
            // the second button and gives IDNO; without it, IDYES.
            QTest::keyClick(KeyTarget(box), c.key);
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(closeOffered) << "the box offers a close";
        EXPECT_TRUE(upAfterEsc) << "Esc answered the box";
        EXPECT_FALSE(closeTaken) << "the box took the window system's close";
        EXPECT_TRUE(upAfterClose) << "the close answered the box";
        EXPECT_EQ(OpenBox(), nullptr);
    }
}

TEST(MessageBoxHook, EveryOtherBoxIsAnsweredByEscAndByItsClose) {
    const struct {
        UINT flags;
        int answer;  // of Esc and of the close
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
    };
    for (const auto& c : cases) {
        // Esc and the close each need a box of their own, as either one ends it; the four flag
        // sets therefore run eight boxes.
        for (const bool byEsc : {true, false}) {
            SCOPED_TRACE(testing::Message() << "flags " << c.flags << (byEsc ? ", Esc" : ", close"));
            bool closeOffered = false;
            const int answer = RunRealBox(c.flags, [&](QMessageBox* box) {
                closeOffered = box->windowFlags() & Qt::WindowCloseButtonHint;
                if (byEsc) QTest::keyClick(KeyTarget(box), Qt::Key_Escape);
                else testutil::SystemClose(box);
            });
            EXPECT_EQ(answer, c.answer);
            EXPECT_TRUE(closeOffered);
            EXPECT_EQ(OpenBox(), nullptr);
        }
    }
}
