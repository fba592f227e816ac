// A blocked window as a clerk's mouse and the window manager meet it: a press on it changes
// nothing in it (no focus, no hover) and only activates the modal window over it; a window
// manager's close of it is dropped, not kept for when the modal window ends. And every pop-up
// of the client other than the main window offers the window manager only move and close, at a
// fixed size, named by its title.
#include "DesktopFixture.h"
#include "Dlg_Date.h"
#include "Dlg_Launcher.h"
#include "Dlg_Message.h"
#include "EventRouter.h"
#include "LoggedInClient.h"
#include "MainLink.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using desktop_test::kDesktopEscapeKey;
using desktop_test::kDesktopReturnKey;
using desktop_test::WindowManagerTest;
using testutil::Gbk;
using testutil::WaitUntil;

// A push button of `window` that could take the focus by a click, on the screen where none of
// `over` covers it, other than the one with the window's focus.
QAbstractButton* ClickableButtonOf(QWidget* window, const std::vector<const QWidget*>& over) {
    const QRect screen(0, 0, VirtualDesktop::kWidth, VirtualDesktop::kHeight);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisible() || !(b->focusPolicy() & Qt::ClickFocus)) continue;
        if (b == window->focusWidget() || b->width() < 8 || b->height() < 8) continue;
        const QPoint centre = b->mapToGlobal(b->rect().center());
        bool covered = !screen.contains(centre);
        for (const QWidget* o : over) covered |= o && desktop_test::DesktopCover(o).contains(centre);
        if (!covered) return b;
    }
    return nullptr;
}

// Counts the closes the window system asks of a top-level window.
class WindowCloseWatch : public QObject {
public:
    explicit WindowCloseWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~WindowCloseWatch() override { qApp->removeEventFilter(this); }
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Close && e->spontaneous() && watched == m_window) ++closes;
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

// What a clerk meets pressing or closing a blocked window.
struct BlockedSeen {
    bool modalActive = false;
    bool reached = false;           // the press or the close reached the blocked window
    bool focusKept = false;         // the blocked window's focus stayed where it was
    bool noHover = false;           // the control under the pointer did not take the mouse
    bool modalActiveAfter = false;  // the modal window has the keyboard again
    bool blockedStillShown = false;
    bool closedByTest = false;
};

// How the blocked window is blocked: a box over it, a modal dialog over it, or its busy state
// while the answer's box runs over a step dialog.
enum class Blocker { kBoxOverMain, kModalDialogOverMain, kAnswerBoxOverStep };

class BlockedWindowTest : public WindowManagerTest {
protected:
    // Runs `blocker` over the main window and calls `act` from the modal window's own loop once it
    // is managed and active; `act` answers whether its deed reached the main window. The modal
    // window ends by Return (a box) or Esc (a dialog) afterwards, or else by the test.
    void WithMainBlocked(Blocker blocker, const std::function<bool(QWidget* modal, BlockedSeen&)>& act,
                         const std::shared_ptr<BlockedSeen>& seen) {
        auto onModal = [this, act, seen, blocker](QPointer<QWidget> modal, HWND modalHwnd) {
            QMetaObject::invokeMethod(
                qApp,
                [this, act, seen, blocker, modal, modalHwnd] {
                    seen->modalActive = WaitUntil([&] { return modal && Managed(modal) && Active(modal); }, 10000);
                    if (!seen->modalActive) return;
                    seen->reached = act(modal, *seen);
                    seen->modalActiveAfter = WaitUntil([&] { return Active(modal); }, 3000);
                    seen->blockedStillShown = Main()->isVisible();
                    probe.PressKey(blocker == Blocker::kModalDialogOverMain ? kDesktopEscapeKey : kDesktopReturnKey);
                    QTimer::singleShot(3000, qApp, [modalHwnd, seen] {
                        if (auto* d = dynamic_cast<Dialog*>(Wnd::FromHandle(modalHwnd))) {
                            seen->closedByTest = true;
                            d->EndDialog(IDCANCEL);
                        }
                    });
                },
                Qt::QueuedConnection);
        };
        MessageBoxHook::Pause shown;
        if (blocker == Blocker::kAnswerBoxOverStep) {
            YKBZ_StepDialog* step = OpenStepOf<YKBZ_StepDialog>(70, 2024003, 1, 301);
            ASSERT_NE(step, nullptr);
            QPointer<QWidget> dialog = step->GetWidget();
            ASSERT_TRUE(WaitUntil([&] { return Managed(dialog) && Active(dialog); }, 10000));
            uint32_t code = 0;
            for (const YKBZ_StepDialog::Action& a : step->StepConfig().actions) {
                if (a.buttonId == YKBZ_Review::IDC_SUBMIT) code = a.code;
            }
            ASSERT_NE(code, 0u);
            Answer(code, ResultSetBuilder::Outcome(-1, "提示", "  不能提交!"));
            bool mainBusy = false;
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                if (!dynamic_cast<Dlg_Message*>(&d)) return;
                mainBusy = EventRouter::IsInputBlocked(Main());
                onModal(d.GetWidget(), d.GetSafeHwnd());
            });
            Click(*step, YKBZ_Review::IDC_SUBMIT);
            ASSERT_TRUE(WaitIdle());
            EXPECT_TRUE(mainBusy) << "the main window was not busy while the answer was shown";
            client.Server().ClearHandler(code);
            step->EndDialog(IDCANCEL);
            return;
        }
        Dialog::ScopedOpenHook hook([&](Dialog& d) { onModal(d.GetWidget(), d.GetSafeHwnd()); });
        if (blocker == Blocker::kBoxOverMain) {
            MainLink::ShowMessage(Gbk("提示"), Gbk("  保存失败!"), TRUE);
        } else {
            Dlg_Date dlg;
            dlg.m_title = Gbk("请选择日期");
            dlg.DoModal();
        }
    }
};

}  // namespace

TEST_F(BlockedWindowTest, APressOnABlockedWindowChangesNothingInIt) {
    const struct {
        Blocker blocker;
        const char* name;
    } cases[] = {
        {Blocker::kBoxOverMain, "a box over the main window"},
        {Blocker::kModalDialogOverMain, "a modal dialog over the main window"},
        {Blocker::kAnswerBoxOverStep, "the answer's box over a step dialog, the main window busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen = std::make_shared<BlockedSeen>();
        QPointer<QWidget> focusBefore;
        WithMainBlocked(
            c.blocker,
            [&](QWidget* modal, BlockedSeen& s) {
                QWidget* main = Main();
                focusBefore = main->focusWidget();
                std::vector<const QWidget*> over{modal};
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w != main && w->isVisible()) over.push_back(w);
                }
                QAbstractButton* target = ClickableButtonOf(main, over);
                if (!target) {
                    ADD_FAILURE() << "no button of the main window to press";
                    return false;
                }
                const bool reached = ClickOn(target);
                // The activation the window manager gave the main window goes back first; then
                // nothing of the press may show in the main window while the modal window keeps
                // the keyboard.
                WaitUntil([&] { return KeyboardIn(modal); }, 3000);
                s.focusKept = HoldsFor([&] { return main->focusWidget() == focusBefore && !target->hasFocus(); }, 200);
                s.noHover = !target->underMouse();
                return reached;
            },
            seen);
        EXPECT_TRUE(seen->modalActive) << "the modal window was not made active";
        EXPECT_TRUE(seen->reached) << "the press did not reach the blocked window";
        EXPECT_TRUE(seen->focusKept) << "the press moved the focus in the blocked window";
        EXPECT_TRUE(seen->noHover) << "the control under the press took the mouse (hover)";
        EXPECT_TRUE(seen->modalActiveAfter) << "the press left the keyboard with the blocked window";
        EXPECT_FALSE(seen->closedByTest) << "the key did not end the modal window";
        // The main window, active again, still has its focus where it was.
        EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(Main()); }, 3000));
        EXPECT_TRUE(WaitUntil([&] { return Main()->focusWidget() == focusBefore.data(); }, 3000))
            << "the focus is on " << (Main()->focusWidget() ? Main()->focusWidget()->metaObject()->className() : "nothing");
    }
}

TEST_F(BlockedWindowTest, AWindowManagerCloseOfABlockedWindowIsDropped) {
    const struct {
        Blocker blocker;
        const char* name;
    } cases[] = {
        {Blocker::kBoxOverMain, "a box over the main window"},
        {Blocker::kModalDialogOverMain, "a modal dialog over the main window"},
        {Blocker::kAnswerBoxOverStep, "the answer's box over a step dialog, the main window busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen = std::make_shared<BlockedSeen>();
        WithMainBlocked(
            c.blocker,
            [&](QWidget* modal, BlockedSeen&) {
                WindowCloseWatch watch(Main());
                if (!probe.CloseWindow(Main()->winId())) return false;
                const bool reached = WaitUntil([&] { return watch.closes > 0; }, 5000);
                WaitUntil([&] { return Active(modal); }, 3000);
                return reached;
            },
            seen);
        EXPECT_TRUE(seen->modalActive) << "the modal window was not made active";
        EXPECT_TRUE(seen->reached) << "the close did not reach the blocked window";
        EXPECT_TRUE(seen->blockedStillShown) << "the close of the blocked window was carried out";
        EXPECT_TRUE(seen->modalActiveAfter) << "the activation did not go to the modal window";
        EXPECT_FALSE(seen->closedByTest) << "the key did not end the modal window";
        // Nothing was kept for later: the main window runs on once the modal window has ended and
        // it has the keyboard again.
        EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(Main()); }, 3000));
        EXPECT_TRUE(HoldsFor([&] { return client.MainWnd().IsCreated() && client.MainWnd().IsWindowVisible(); }, 300))
            << "the dropped close was carried out later";
    }
}

// The main window busy with the list's query, which the server holds, as while an order is sent:
// Alt+F4, the window manager's close and a click on its close button reach it and are dropped;
// the answer sent afterwards is taken and the program goes on.
TEST_F(BlockedWindowTest, TheBusyMainWindowTakesNoCloseByAltF4TheWindowManagerOrItsButton) {
    ASSERT_NE(Open(), nullptr);
    Navigate(8754);  // 业扩报装
    ASSERT_TRUE(WaitIdle());
    ASSERT_GE(List().Node(), 0);
    const auto code = uint32_t(List().Node());
    DataSet data;
    QString error;
    ASSERT_TRUE(LoggedInClient::LoadSampleData(&data, &error)) << error.toStdString();
    client.Server().SetHandler(code, [](const ParsedRequest&) { return DevReply::NoReply(); });
    const int mark = Mark();
    ASSERT_TRUE(List().QueryList());
    const std::optional<DevServer::Received> held = client.Server().WaitForRequest(code, 10000, mark);
    ASSERT_TRUE(held.has_value() && held->request.has_value());
    ASSERT_TRUE(WaitUntil([&] { return EventRouter::IsInputBlocked(Main()); }, 5000)) << "the main window is not busy";
    ASSERT_TRUE(WaitUntil([&] { return KeyboardIn(Main()); }, 10000));
    constexpr unsigned long kF4 = 0xffc1;
    constexpr int kCloseButton = 1005;  // the launcher bar's
    // Each way closes and answers whether it reached the main window.
    const struct {
        const char* name;
        std::function<bool()> close;
    } ways[] = {
        {"Alt+F4",
         [&] {
             WindowCloseWatch watch(Main());
             return probe.PressAltKey(kF4) && WaitUntil([&] { return watch.closes > 0; }, 5000);
         }},
        {"the window manager's close",
         [&] {
             WindowCloseWatch watch(Main());
             return probe.CloseWindow(Main()->winId()) && WaitUntil([&] { return watch.closes > 0; }, 5000);
         }},
        {"its close button", [&] { return ClickOn(client.MainWnd().GetLauncher().GetButton(kCloseButton)->GetWidget()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_TRUE(way.close()) << "the close did not reach the main window";
        EXPECT_TRUE(HoldsFor([&] { return client.MainWnd().IsCreated() && Main()->isVisible(); }, 300))
            << "the busy main window closed";
        EXPECT_TRUE(EventRouter::IsInputBlocked(Main())) << "the query ended meanwhile";
    }
    client.Server().ClearHandler(code);
    const ResultSetBuilder answer = data.Answer(*held->request);
    ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(answer)));
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(WaitUntil([&] { return !EventRouter::IsInputBlocked(Main()); }, 5000));
    EXPECT_EQ(List().List().GetItemCount(), answer.RowCount()) << "the held answer was not taken";
    EXPECT_TRUE(HoldsFor([&] { return client.MainWnd().IsCreated() && Main()->isVisible(); }, 300))
        << "a dropped close was carried out once the main window was idle";
}

// A Yes/No box ("网络中断"'s question) on the desktop: Esc, Alt+F4 and the window manager's close leave
// it up; its buttons, their keys and Return on the default answer it. An OK/Cancel box still
// takes Esc.
TEST_F(BlockedWindowTest, AYesNoBoxIsAnsweredOnlyByYesOrNo) {
    constexpr unsigned long kF4 = 0xffc1;
    const struct {
        const char* name;
        UINT flags;
        bool triesClose;  // Esc, Alt+F4 and the window manager's close first
        std::function<bool(QMessageBox* box)> answer;
        int answered;
    } cases[] = {
        {"N", MB_YESNO | MB_ICONEXCLAMATION, true, [&](QMessageBox*) { return KeyReaching('n'); }, IDNO},
        {"Y", MB_YESNO | MB_ICONEXCLAMATION, false, [&](QMessageBox*) { return KeyReaching('y'); }, IDYES},
        {"Return on 否", MB_YESNO | MB_DEFBUTTON2, false, [&](QMessageBox*) { return KeyReaching(kDesktopReturnKey); }, IDNO},
        {"a click on 是", MB_YESNO | MB_DEFBUTTON2, true,
         [&](QMessageBox* box) {
             for (QAbstractButton* b : box->buttons()) {
                 if (b->text() == QString::fromUtf8("是(&Y)")) return ClickOn(b);
             }
             return false;
         },
         IDYES},
        {"Esc on an OK/Cancel box", MB_OKCANCEL, false, [&](QMessageBox*) { return KeyReaching(kDesktopEscapeKey); }, IDCANCEL},
    };
    MessageBoxHook::Pause shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WaitUntil([&] { return KeyboardIn(Main()); }, 10000));
        bool active = false, upAfterEsc = false, closesReached = false, upAfterCloses = false, answerGiven = false;
        bool closedByTest = false;
        QTimer::singleShot(0, qApp, [&] {
            QPointer<QMessageBox> box;
            active = WaitUntil([&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
                }
                return box && Managed(box) && KeyboardIn(box);
            }, 10000);
            if (!active) return;
            if (c.triesClose) {
                upAfterEsc = KeyReaching(kDesktopEscapeKey) && HoldsFor([&] { return box && box->isVisible(); }, 300);
                WindowCloseWatch altF4(box);
                closesReached = probe.PressAltKey(kF4) && WaitUntil([&] { return altF4.closes > 0; }, 5000);
                WindowCloseWatch manager(box);
                closesReached = closesReached && probe.CloseWindow(box->winId()) &&
                                WaitUntil([&] { return manager.closes > 0; }, 5000);
                upAfterCloses = HoldsFor([&] { return box && box->isVisible() && KeyboardIn(box); }, 300);
            }
            if (box) answerGiven = c.answer(box);
            // A box the answer did not end ends later, so that the test goes on.
            QTimer::singleShot(3000, qApp, [box, &closedByTest] {
                if (!box || !box->isVisible()) return;
                closedByTest = true;
                box->done(0);
            });
        });
        const int answer = MessageBox(&client.MainWnd(), Gbk("网络异常中断,请检查网络连接,是否等待?"), Gbk("网络中断"), c.flags);
        EXPECT_TRUE(active) << "the box did not get the keyboard";
        if (c.triesClose) {
            EXPECT_TRUE(upAfterEsc) << "Esc ended the box";
            EXPECT_TRUE(closesReached) << "Alt+F4 or the window manager's close did not reach the box";
            EXPECT_TRUE(upAfterCloses) << "a close ended the box or took its keyboard";
        }
        EXPECT_TRUE(answerGiven);
        EXPECT_FALSE(closedByTest) << "the answer did not end the box";
        EXPECT_EQ(answer, c.answered);
    }
}

TEST_F(BlockedWindowTest, EveryPopUpOffersOnlyMoveAndCloseAtAFixedSizeNamedByItsTitle) {
    const struct {
        const char* name;
        const char* title;  // UTF-8; nullptr: the dialog's configured caption
        std::function<void(const std::function<void(QWidget*)>& look)> open;
    } cases[] = {
        {"skinned box", "提示",
         [&](const std::function<void(QWidget*)>& look) {
             Dialog::ScopedOpenHook hook([&](Dialog& d) {
                 const HWND h = d.GetSafeHwnd();
                 QMetaObject::invokeMethod(
                     qApp,
                     [&, h] {
                         if (Wnd* w = Wnd::FromHandle(h)) look(w->GetWidget());
                         if (auto* still = dynamic_cast<Dialog*>(Wnd::FromHandle(h))) still->EndDialog(IDOK);
                     },
                     Qt::QueuedConnection);
             });
             MainLink::ShowMessage(Gbk("提示"), Gbk("  提交成功!"), TRUE);
         }},
        {"modal skinned dialog", "请选择日期",
         [&](const std::function<void(QWidget*)>& look) {
             Dialog::ScopedOpenHook hook([&](Dialog& d) {
                 const HWND h = d.GetSafeHwnd();
                 QMetaObject::invokeMethod(
                     qApp,
                     [&, h] {
                         if (Wnd* w = Wnd::FromHandle(h)) look(w->GetWidget());
                         if (auto* still = dynamic_cast<Dialog*>(Wnd::FromHandle(h))) still->EndDialog(IDCANCEL);
                     },
                     Qt::QueuedConnection);
             });
             Dlg_Date dlg;
             dlg.m_title = Gbk("请选择日期");
             dlg.DoModal();
         }},
        {"modeless step dialog", "业务审核",
         [&](const std::function<void(QWidget*)>& look) {
             YKBZ_StepDialog* step = OpenStepOf<YKBZ_StepDialog>(70, 2024003, 1, 301);
             ASSERT_NE(step, nullptr);
             look(step->GetWidget());
             step->EndDialog(IDCANCEL);
         }},
        {"editor of a step dialog", "用水类型编辑",
         [&](const std::function<void(QWidget*)>& look) {
             YKBZ_Survey* survey = OpenSurvey();
             ASSERT_NE(survey, nullptr);
             YKBZ_WaterTypeEdit* editor = OpenWaterTypeEdit(*survey);
             ASSERT_NE(editor, nullptr);
             look(editor->GetWidget());
             survey->EndDialog(IDCANCEL);
         }},
    };
    MessageBoxHook::Pause shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool managed = false;
        QStringList actions;
        QSize minimum, maximum, size;
        bool limits = false;
        QString name;
        QByteArray wmName;
        c.open([&](QWidget* window) {
            managed = WaitUntil([&] { return window && Managed(window); }, 10000);
            if (!managed) return;
            actions = AllowedActions(window);
            limits = SizeLimitsOf(window, true, &size, &minimum, &maximum);
            // Its names, once they are the window's: WM_NAME holds it as compound text,
            // _NET_WM_NAME as UTF-8.
            WaitUntil(
                [&] {
                    wmName = probe.BytesOf(window->winId(), "WM_NAME");
                    name = QString::fromUtf8(probe.BytesOf(window->winId(), "_NET_WM_NAME"));
                    return name == QString::fromUtf8(c.title) && !wmName.isEmpty();
                },
                5000);
        });
        ASSERT_TRUE(managed) << "the window was not shown";
        EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.join(' ').toStdString();
        EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE"))) << actions.join(' ').toStdString();
        for (const char* denied : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                   "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_RESIZE"}) {
            EXPECT_FALSE(actions.contains(QLatin1String(denied))) << denied;
        }
        EXPECT_TRUE(limits) << "no size limits";
        EXPECT_EQ(minimum, size);
        EXPECT_EQ(maximum, size);
        EXPECT_EQ(name, QString::fromUtf8(c.title));
        EXPECT_FALSE(wmName.isEmpty()) << "no WM_NAME";
    }
    // The main window stays a window of its own: the window manager minimises it.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return probe.AtomsOf(Main()->winId(), "_NET_WM_ALLOWED_ACTIONS").contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"));
        },
        5000));
}
