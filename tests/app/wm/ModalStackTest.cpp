// Modal windows stacked over the main window, as the window manager and a clerk's fingers meet
// them: a box over a modal dialog over the main window keeps the keyboard at every moment
// wherever the clerk clicks, the dialog gets it back when the box ends, and a box ends with the
// window it was opened over. Boxes and Qt's own dialogs offer their title and close only, at a
// fixed size but for the open-file dialog.
#include "DesktopFixture.h"
#include "Dlg_Date.h"
#include "ChatFontDialog.h"
#include "ColorDialog.h"
#include "Dlg_Message.h"
#include "EventRouter.h"
#include "FileDialog.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using desktop_test::kDesktopEscapeKey;
using desktop_test::kDesktopReturnKey;
using desktop_test::WindowManagerTest;
using testutil::Gbk;
using testutil::WaitUntil;

// The system-style box on show, if one is.
QMessageBox* ShownSystemBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

// What a clerk meets with a box over a dialog over the main window.
struct StackSeen {
    bool dialogActive = false;
    bool boxActive = false;
    bool clickReached = false;
    bool boxActiveAfterClick = false;
    bool boxAboveAfterClick = false;
    bool boxClosedByTest = false;
    bool dialogActiveAfterBox = false;
    bool dialogClosedByTest = false;
    int boxAnswer = 0;
};

// How the stack is made: a box over a modal dialog, or the answer's box over a modeless step
// dialog while the main window waits for the answer to be handled.
enum class Stack { kSystemBoxOverModal, kSkinnedBoxOverModal, kAnswerBoxOverStep };

class ModalStackTest : public WindowManagerTest {
protected:
    // From the box's own loop, as the clerk meets it: the box has the keyboard; a click on the
    // main window (or the dialog) beside the box; the box has it again and Return ends it. A box
    // the key did not end is closed, so the test goes on.
    void ClickBesideTheBox(QPointer<QWidget> box, QPointer<QWidget> dialog, bool clickTheDialog,
                           const std::shared_ptr<StackSeen>& seen) {
        seen->boxActive = WaitUntil([&] { return box && Managed(box) && Active(box); }, 10000);
        if (seen->boxActive && dialog) {
            seen->clickReached = clickTheDialog ? ClickBeside(dialog, {box}) : ClickBeside(Main(), {dialog, box});
            // The click on a window that takes no input moves nothing: the box keeps the keyboard
            // and stays on top.
            const auto boxOnTop = [&] { return box && Above(box, dialog) && Above(box, Main()); };
            seen->boxActiveAfterClick = HoldsFor([&] { return box && KeyboardIn(box); }, 300);
            seen->boxAboveAfterClick = WaitUntil(boxOnTop, 3000) && HoldsFor(boxOnTop, 200);
            // Return goes to the box once the program has the keyboard there.
            WaitUntil([&] { return KeyboardIn(box); }, 3000);
            probe.PressKey(kDesktopReturnKey);
        }
        QTimer::singleShot(3000, qApp, [box, seen] {
            if (!box || !box->isVisible()) return;
            seen->boxClosedByTest = true;
            if (auto* system = qobject_cast<QMessageBox*>(box.data())) {
                system->done(0);
            } else if (auto* skinned = dynamic_cast<Dialog*>(Wnd::FromWidget(box))) {
                skinned->EndDialog(IDCANCEL);
            }
        });
    }

    // A box over Dlg_Date run modally over the main window; Esc then ends the dialog.
    void BoxOverModalDialog(bool systemBox, bool clickTheDialog, const std::shared_ptr<StackSeen>& seen) {
        QPointer<QWidget> dateDialog;
        Dialog::ScopedOpenHook hook([&, seen](Dialog& d) {
            if (dynamic_cast<Dlg_Message*>(&d)) {
                QMetaObject::invokeMethod(
                    qApp, [&, seen, box = QPointer<QWidget>(d.GetWidget())] { ClickBesideTheBox(box, dateDialog, clickTheDialog, seen); },
                    Qt::QueuedConnection);
                return;
            }
            if (!dynamic_cast<Dlg_Date*>(&d)) return;
            const HWND dialogHwnd = d.GetSafeHwnd();
            QPointer<QWidget> dialog = d.GetWidget();
            dateDialog = dialog;
            QMetaObject::invokeMethod(
                qApp,
                [&, seen, dialogHwnd, dialog] {
                    seen->dialogActive = WaitUntil([&] { return dialog && Managed(dialog) && Active(dialog); }, 10000);
                    Wnd* owner = Wnd::FromHandle(dialogHwnd);
                    if (systemBox) {
                        QMetaObject::invokeMethod(
                            qApp, [&, seen, dialog] { ClickBesideTheBox(ShownSystemBox(), dialog, clickTheDialog, seen); },
                            Qt::QueuedConnection);
                        seen->boxAnswer = MessageBox(owner, Gbk("户号不能为空"), Gbk("提示"), MB_OK | MB_ICONEXCLAMATION);
                    } else {
                        seen->boxAnswer = Dlg_Message::Show(owner, Gbk("提示"), Gbk("  户号不能为空!"));
                    }
                    // The box has ended: the dialog under it has the keyboard again.
                    seen->dialogActiveAfterBox = WaitUntil([&] { return dialog && Active(dialog); }, 3000);
                    probe.PressKey(kDesktopEscapeKey);
                    QTimer::singleShot(3000, qApp, [dialogHwnd, seen] {
                        if (auto* still = dynamic_cast<Dialog*>(Wnd::FromHandle(dialogHwnd))) {
                            seen->dialogClosedByTest = true;
                            still->EndDialog(IDOK);
                        }
                    });
                },
                Qt::QueuedConnection);
        });
        Dlg_Date dlg;
        dlg.m_title = Gbk("请选择日期");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "Esc did not end the dialog";
    }
};

}  // namespace


TEST_F(ModalStackTest, ABoxOverADialogKeepsTheKeysWhereverTheClerkClicks) {
    const struct {
        Stack stack;
        bool clickTheDialog;  // else the main window
        const char* name;
    } cases[] = {
        {Stack::kSystemBoxOverModal, false, "system box over a modal dialog, click on the main window"},
        {Stack::kSystemBoxOverModal, true, "system box over a modal dialog, click on the dialog"},
        {Stack::kSkinnedBoxOverModal, false, "skinned box over a modal dialog, click on the main window"},
        {Stack::kAnswerBoxOverStep, false, "answer's box over a step dialog, click on the busy main window"},
    };
    MessageBoxHook::Pause shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen = std::make_shared<StackSeen>();
        if (c.stack != Stack::kAnswerBoxOverStep) {
            BoxOverModalDialog(c.stack == Stack::kSystemBoxOverModal, c.clickTheDialog, seen);
            EXPECT_EQ(seen->boxAnswer, c.stack == Stack::kSystemBoxOverModal ? IDOK : IDCANCEL) << "Return did not answer the box";
            EXPECT_FALSE(seen->dialogClosedByTest) << "Esc did not end the dialog";
        } else {
            YKBZ_StepDialog* step = OpenStepOf<YKBZ_StepDialog>(70, 2024003, 1, 301);
            ASSERT_NE(step, nullptr);
            QPointer<QWidget> dialog = step->GetWidget();
            seen->dialogActive = WaitUntil([&] { return Managed(dialog) && Active(dialog); }, 10000);
            uint32_t code = 0;
            for (const YKBZ_StepDialog::Action& a : step->StepConfig().actions) {
                if (a.buttonId == YKBZ_Review::IDC_SUBMIT) code = a.code;
            }
            ASSERT_NE(code, 0u);
            // A refusal: the step stays.
            Answer(code, ResultSetBuilder::Outcome(-1, "提示", "  不能提交!"));
            bool mainBusy = false;
            Dialog::ScopedOpenHook hook([&, seen](Dialog& d) {
                if (!dynamic_cast<Dlg_Message*>(&d)) return;
                mainBusy = EventRouter::IsInputBlocked(Main());
                QMetaObject::invokeMethod(
                    qApp, [&, seen, box = QPointer<QWidget>(d.GetWidget())] { ClickBesideTheBox(box, dialog, false, seen); },
                    Qt::QueuedConnection);
            });
            Click(*step, YKBZ_Review::IDC_SUBMIT);
            ASSERT_TRUE(WaitIdle());
            EXPECT_TRUE(mainBusy) << "the main window took input while the answer was handled";
            // The box has ended: the step dialog it was modal over has the keyboard, not the main window.
            seen->dialogActiveAfterBox = WaitUntil([&] { return dialog && Active(dialog); }, 3000);
            client.Server().ClearHandler(code);
            // The main window alone again, active.
            step->EndDialog(IDCANCEL);
            EXPECT_TRUE(WaitUntil([&] { return Active(Main()); }, 3000));
        }
        EXPECT_TRUE(seen->dialogActive) << "the dialog was not made active";
        EXPECT_TRUE(seen->boxActive) << "the box was not made active";
        EXPECT_TRUE(seen->clickReached) << "the click did not reach the blocked window";
        EXPECT_TRUE(seen->boxActiveAfterClick) << "the click on a blocked window took the keyboard from the box";
        EXPECT_TRUE(seen->boxAboveAfterClick) << "the click raised a blocked window over the box";
        EXPECT_FALSE(seen->boxClosedByTest) << "Return did not end the box";
        EXPECT_TRUE(seen->dialogActiveAfterBox) << "the dialog did not get the keyboard back when the box ended";
        // Each case starts from the main window alone, with the keyboard.
        EXPECT_TRUE(WaitUntil([&] { return !QApplication::activeModalWidget() && KeyboardIn(Main()); }, 5000))
            << "the main window did not get the keyboard back";
    }
}


TEST_F(ModalStackTest, ABoxEndsWithTheWindowItWasOpenedOver) {
    // The survey's water-use editor refuses shares that do not add up to 1 with a box over the
    // editor; the survey closes meanwhile (another survey opens in its place) and takes the
    // editor along: the box ends with it rather than running on out of sight.
    YKBZ_Survey* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    YKBZ_WaterTypeEdit* editor = OpenWaterTypeEdit(*survey);
    ASSERT_NE(editor, nullptr);
    ASSERT_GT(editor->Chosen().GetItemCount(), 0);
    editor->Chosen().SetItemText(0, 3, "0.5");
    const int rows = editor->Chosen().GetItemCount();
    for (int row = 1; row < rows; ++row) editor->Chosen().SetItemText(row, 3, "0");
    MessageBoxHook::Pause shown;
    bool boxShown = false;
    bool closedByTest = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QPointer<QMessageBox> box = ShownSystemBox();
            boxShown = box && box->windowTitle() == QStringLiteral("比例");
            if (!boxShown) return;
            QTimer::singleShot(5000, qApp, [box, &closedByTest] {
                if (!box) return;
                closedByTest = true;
                box->done(0);
            });
            Ykbz()->OpenSurvey(2024002, 1, 201);
        },
        Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    Click(*editor, YKBZ_WaterTypeEdit::IDC_SAVE);
    // Click returns once the box has ended.
    EXPECT_TRUE(boxShown) << "the editor showed no box";
    EXPECT_FALSE(closedByTest) << "the box ran on after its window had ended";
    EXPECT_EQ(ShownSystemBox(), nullptr);
    EXPECT_TRUE(WaitIdle());
}

TEST_F(ModalStackTest, BoxesAndStandardDialogsOfferTheirTitleAndCloseOnly) {
    // Each window but the open-file dialog at a fixed size: the window manager offers no resize,
    // and the size hints hold it where it is; the open-file dialog is resized as the platform's is.
    const struct {
        const char* name;
        bool fixed;
        std::function<void()> open;  // returns once the window has ended
    } cases[] = {
        {"message box", true,
         [&] { MessageBox(&client.MainWnd(), Gbk("长度不能超过50字节"), Gbk("太长"), MB_OK | MB_ICONEXCLAMATION); }},
        {"question box with a long text", true,
         [&] {
             MessageBox(&client.MainWnd(),
                        Gbk("该户已有未处理的工单,继续创建将同时保留两张工单,请确认是否继续创建新的工单,"
                            "并通知相关人员及时处理原有工单?"),
                        Gbk("提示"), MB_YESNO | MB_ICONQUESTION);
         }},
        {"open-file dialog", false,
         [] { FileDialog(TRUE, "xls", "", OFN_HIDEREADONLY, "Excel文件 (*.xls)|*.xls||").DoModal(); }},
        {"colour dialog", true,
         [&] {
             COLORREF color = RGB(255, 255, 255);
             ColorDialog::Choose(&client.MainWnd(), color);
         }},
        {"font dialog", true,
         [&] {
             LOGFONT font{};
             font.lfHeight = -12;
             COLORREF color = 0;
             ChatFontDialog::Choose(&client.MainWnd(), font, color, ChatFontDialog::Steps::FontOnly);
         }},
        {"font dialog with its colour", true,
         [&] {
             LOGFONT font{};
             font.lfHeight = -12;
             COLORREF color = RGB(255, 0, 0);
             ChatFontDialog::Choose(&client.MainWnd(), font, color, ChatFontDialog::Steps::FontAndColour);
         }},
    };
    MessageBoxHook::Pause shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool managed = false, active = false, limits = false;
        QStringList actions;
        QSize size, minimum, maximum;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                QPointer<QWidget> window;
                managed = WaitUntil(
                    [&] {
                        window = ShownSystemBox() ? ShownSystemBox() : QApplication::activeModalWidget();
                        return window && Managed(window);
                    },
                    10000);
                if (!window) return;
                active = WaitUntil([&] { return Active(window); }, 5000);
                actions = AllowedActions(window);
                limits = SizeLimitsOf(window, c.fixed, &size, &minimum, &maximum);
                if (auto* dialog = qobject_cast<QDialog*>(window.data())) dialog->done(0);
            },
            Qt::QueuedConnection);
        c.open();
        EXPECT_TRUE(managed) << "the window was not shown";
        EXPECT_TRUE(active) << "the window was not made active";
        EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.join(' ').toStdString();
        EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE"))) << actions.join(' ').toStdString();
        for (const char* denied : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                   "_NET_WM_ACTION_FULLSCREEN"}) {
            EXPECT_FALSE(actions.contains(QLatin1String(denied))) << denied;
        }
        EXPECT_EQ(actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")), !c.fixed)
            << actions.join(' ').toStdString();
        if (c.fixed) {
            EXPECT_TRUE(limits) << "no size limits";
            EXPECT_EQ(minimum, size);
            EXPECT_EQ(maximum, size);
        } else {
            EXPECT_FALSE(limits && minimum == maximum) << "held at one size";
        }
    }
}
