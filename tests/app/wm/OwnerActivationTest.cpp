// Where the keys go when a window owned by another goes, and when the clerk clicks a window that
// takes no input, on a desktop with a window manager and the desktop's own mouse and keys:
// - a pop-up of a step dialog (业务查勘's 预算编辑 and 用水类型编辑) closed by 关闭, Esc, its close
//   button, the window manager's close or the answer that ends it after 保存, and a step dialog
//   closed over another (业务申请表 over 业务查勘), give the keyboard back to the window under it,
//   with the focus where the clerk left it: what is typed next lands there;
// - a click on the main window while it is busy with a step dialog's slow answer leaves the step
//   dialog active with the keyboard: the answer's box is the step dialog's, and after its Return
//   the keys are back in the step dialog.
#include "DesktopFixture.h"
#include "Dlg_Message.h"
#include "EventRouter.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace {

using desktop_test::kDesktopEscapeKey;
using desktop_test::kDesktopReturnKey;
using desktop_test::WindowManagerTest;
using testutil::WaitUntil;

// How the clerk ends a pop-up.
enum class Ending { kCloseButton, kEscape, kSmallClose, kManagerClose, kSaveAnswer };

const char* EndingName(Ending ending) {
    switch (ending) {
    case Ending::kCloseButton: return "关闭";
    case Ending::kEscape: return "Esc";
    case Ending::kSmallClose: return "its close button";
    case Ending::kManagerClose: return "the window manager's close";
    case Ending::kSaveAnswer: return "the answer that ends it after 保存";
    }
    return "";
}

// The window whose widget the key presses that reach the program go to, the last one.
class KeyReceiverWatch : public QObject {
public:
    KeyReceiverWatch() { qApp->installEventFilter(this); }
    ~KeyReceiverWatch() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> window;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && e->spontaneous() && watched->isWidgetType()) {
            window = static_cast<QWidget*>(watched)->window();
        }
        return false;
    }
};

class OwnerActivationTest : public WindowManagerTest {
protected:
    // 业务查勘 active, the clerk's focus in its empty 备注.
    YKBZ_Survey* SurveyWithTheFocusInItsNote() {
        const auto failed = [](const char* why) -> YKBZ_Survey* {
            ADD_FAILURE() << why;
            return nullptr;
        };
        if (!WaitUntil([&] { return Active(Main()); }, 10000)) return failed("the main window is not active");
        YKBZ_Survey* survey = OpenSurvey();
        if (!survey) return failed("业务查勘 did not open");
        if (!WaitUntil([&] { return Managed(survey->GetWidget()) && Active(survey->GetWidget()); }, 10000)) {
            return failed("业务查勘 is not active");
        }
        return TypeInto(*survey, YKBZ_Survey::IDC_NOTE, "") ? survey : failed("备注 was not emptied by the keys");
    }

    // The window has the keyboard with the focus in field `id` (empty), and `typed` (letters and
    // digits) typed on the desktop's keyboard is then the field's text.
    void TypedLandsIn(Wnd& window, int id, const QString& typed = QStringLiteral("Y7")) {
        QWidget* top = window.GetWidget();
        QWidget* field = window.GetDlgItem(id)->GetWidget();
        EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(top); }, 5000))
            << "the keyboard is not the window's: the program has "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
        EXPECT_TRUE(WaitUntil([&] { return field->hasFocus(); }, 5000))
            << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        for (const QChar c : typed) {
            const unsigned long key = c.toLower().unicode();
            ASSERT_TRUE(c.isUpper() ? probe.PressShiftedKey(key) : probe.PressKey(key));
        }
        EXPECT_TRUE(WaitUntil([&] { return window.GetDlgItem(id)->GetWindowTextW() == typed; }, 5000))
            << "the field shows \"" << window.GetDlgItem(id)->GetWindowTextW().toStdString() << "\"";
    }

    // Ends `pop-up` as the clerk does; true once it has hidden.
    bool End(Dialog& popUp, Ending ending, int closeId, int smallCloseId, int saveId) {
        QWidget* window = popUp.GetWidget();
        switch (ending) {
        case Ending::kCloseButton:
            if (!Press(popUp, closeId)) return false;
            break;
        case Ending::kSmallClose:
            if (!Press(popUp, smallCloseId)) return false;
            break;
        case Ending::kEscape:
            if (!WaitUntil([&] { return KeyboardIn(window); }, 5000) || !KeyReaching(kDesktopEscapeKey)) return false;
            break;
        case Ending::kManagerClose:
            if (!probe.CloseWindow(window->winId())) return false;
            break;
        case Ending::kSaveAnswer: {
            MessageBoxHook answered;
            if (!Press(popUp, saveId)) return false;
            // The rows go one answer at a time; the last one's answer ends the pop-up.
            if (!WaitUntil([&] { return !window->isVisible(); }, 20000)) return false;
            return WaitIdle();
        }
        }
        return WaitUntil([&] { return !window->isVisible(); }, 5000);
    }
};

}  // namespace

// 业务查勘 → 预算编辑 and 用水类型编辑, each ended every way: 业务查勘 has the keyboard again, the focus
// in 备注, where "Y7" typed lands.
TEST_F(OwnerActivationTest, APopUpOfAStepDialogGivesTheKeysBackToItWhenItCloses) {
    YKBZ_Survey* survey = SurveyWithTheFocusInItsNote();
    ASSERT_NE(survey, nullptr);
    const struct {
        const char* name;
        std::function<Dialog*()> open;
        int closeId, smallCloseId, saveId;
    } editors[] = {
        {"预算编辑",
         [&]() -> Dialog* {
             Click(*survey, YKBZ_Survey::IDC_BUDGET_EDIT);
             return WaitIdle() ? survey->BudgetEdit() : nullptr;
         },
         YKBZ_MaterialEdit::IDC_CLOSE, YKBZ_MaterialEdit::kBudget.closeId, YKBZ_MaterialEdit::IDC_SAVE},
        {"用水类型编辑",
         [&]() -> Dialog* {
             Click(*survey, YKBZ_Survey::IDC_WATER_TYPE_EDIT);
             return WaitIdle() ? survey->WaterTypeEdit() : nullptr;
         },
         YKBZ_WaterTypeEdit::IDC_CLOSE, YKBZ_WaterTypeEdit::IDC_CLOSE_SMALL, YKBZ_WaterTypeEdit::IDC_SAVE},
    };
    for (const auto& editor : editors) {
        for (Ending ending : {Ending::kCloseButton, Ending::kEscape, Ending::kSmallClose, Ending::kManagerClose, Ending::kSaveAnswer}) {
            SCOPED_TRACE(std::string(editor.name) + " ended by " + EndingName(ending));
            // Opened from the survey while the focus stays in 备注 (as by its key).
            ASSERT_TRUE(WaitUntil([&] { return HasFocus(*survey, YKBZ_Survey::IDC_NOTE); }, 5000));
            Dialog* popUp = editor.open();
            ASSERT_NE(popUp, nullptr) << "the editor did not open";
            ASSERT_TRUE(WaitUntil([&] { return Managed(popUp->GetWidget()) && KeyboardIn(popUp->GetWidget()); }, 10000))
                << "the editor has not the keyboard";
            ASSERT_TRUE(End(*popUp, ending, editor.closeId, editor.smallCloseId, editor.saveId)) << "the editor did not end";
            ASSERT_NO_FATAL_FAILURE(TypedLandsIn(*survey, YKBZ_Survey::IDC_NOTE));
            // The survey's note empty again for the next round.
            ASSERT_TRUE(TypeInto(*survey, YKBZ_Survey::IDC_NOTE, ""));
        }
    }
}

// 业务申请表 opened and closed (each way but the answer) over 业务查勘: 业务查勘 has the keyboard
// again, with the focus in 备注.
TEST_F(OwnerActivationTest, AStepDialogClosedOverAnotherGivesTheKeysBackToIt) {
    YKBZ_Survey* survey = SurveyWithTheFocusInItsNote();
    ASSERT_NE(survey, nullptr);
    for (Ending ending : {Ending::kCloseButton, Ending::kEscape, Ending::kSmallClose, Ending::kManagerClose}) {
        SCOPED_TRACE(EndingName(ending));
        YKBZ_ApplicationForm* form = OpenForm(2024002, 1, 101);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Managed(form->GetWidget()) && KeyboardIn(form->GetWidget()); }, 10000))
            << "the form has not the keyboard";
        ASSERT_TRUE(End(*form, ending, YKBZ_ApplicationForm::IDC_CLOSE, YKBZ_ApplicationForm::IDC_CLOSE_SMALL, 0))
            << "the form did not end";
        ASSERT_NO_FATAL_FAILURE(TypedLandsIn(*survey, YKBZ_Survey::IDC_NOTE));
        ASSERT_TRUE(TypeInto(*survey, YKBZ_Survey::IDC_NOTE, ""));
    }
    // The survey closed in turn: the main window has the keyboard.
    ASSERT_TRUE(End(*survey, Ending::kCloseButton, YKBZ_Survey::IDC_CLOSE, 0, 0));
    EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(Main()); }, 5000));
}

// 保存 in 业务申请表 answered slowly; meanwhile a click on the busy main window: it reaches the main
// window but changes nothing, the form keeps the activation and the keyboard; the answer's box is
// the form's, and after its Return "Q" typed lands in the form's field.
TEST_F(OwnerActivationTest, AClickOnTheBusyMainWindowLeavesTheStepDialogTheKeys) {
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    YKBZ_ApplicationForm* form = OpenForm(2024002, 1, 101);
    ASSERT_NE(form, nullptr);
    QWidget* dialog = form->GetWidget();
    ASSERT_TRUE(WaitUntil([&] { return Managed(dialog) && Active(dialog); }, 10000));
    ASSERT_TRUE(TypeInto(*form, YKBZ_ApplicationForm::IDC_NOTE, ""));
    connection_test::HeldRequests held;
    held.Hold(client.Server(), YKBZ_ApplicationForm::MSG_SAVE_FORM);
    // 保存 pressed with the focus left in 备注 (as by its key); the answer is held.
    Click(*form, YKBZ_ApplicationForm::IDC_SAVE);
    ASSERT_TRUE(held.WaitFor(1)) << "保存 sent nothing";
    ASSERT_TRUE(WaitUntil([&] { return EventRouter::IsInputBlocked(Main()); }, 5000)) << "the main window is not busy";
    ASSERT_TRUE(ClickBeside(Main(), {dialog})) << "the click did not reach the main window";
    EXPECT_TRUE(HoldsFor([&] { return KeyboardIn(dialog); }, 500)) << "the click on the busy main window took the activation";
    // The answer: its box over the form, Return on the desktop's keyboard.
    struct Seen {
        QPointer<QWidget> owner;
        bool boxActive = false;
        bool closedByTest = false;
    };
    auto seen = std::make_shared<Seen>();
    {
        MessageBoxHook::Pause shown;
        Dialog::ScopedOpenHook hook([&, seen](Dialog& d) {
            if (!dynamic_cast<Dlg_Message*>(&d)) return;
            QPointer<QWidget> box = d.GetWidget();
            seen->owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            QMetaObject::invokeMethod(
                qApp,
                [this, box, seen] {
                    seen->boxActive = WaitUntil([&] { return box && Managed(box) && KeyboardIn(box); }, 10000);
                    ReturnThenCloseIfShown(box, &seen->closedByTest);
                },
                Qt::QueuedConnection);
        });
        Reply(held.At(0), ResultSetBuilder::Outcome(1, "提示", "  保存成功!"));
        ASSERT_TRUE(WaitUntil([&] { return seen->boxActive || seen->owner; }, 10000)) << "no box came";
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_EQ(seen->owner.data(), dialog) << "the answer's box is not the form's";
    EXPECT_TRUE(seen->boxActive) << "the box did not get the keyboard";
    EXPECT_FALSE(seen->closedByTest) << "Return did not end the box";
    KeyReceiverWatch keys;
    ASSERT_NO_FATAL_FAILURE(TypedLandsIn(*form, YKBZ_ApplicationForm::IDC_NOTE, QStringLiteral("Q")));
    EXPECT_EQ(keys.window.data(), dialog);
    client.Server().ClearHandler(YKBZ_ApplicationForm::MSG_SAVE_FORM);
}
