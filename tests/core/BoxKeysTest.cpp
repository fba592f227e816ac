// Every kind of box the client shows takes the first Return and the first Esc typed at it,
// whatever the clerk typed and pressed in a page before it opened. Keys come as the window
// system delivers them, through the event router: to the window that held the keyboard before the
// box opened (the window system gives the box its focus only a moment after it shows), or to the
// box once it has the focus. Clicks come as the window system's too.
#include "Dlg_Input.h"
#include "Dlg_Message.h"

#include "Dialog.h"
#include "EventRouter.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "PressHold.h"
#include "SkinFixture.h"
#include "SwallowEnterEsc.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using testutil::Gbk;
using testutil::WaitUntil;

constexpr int kKeysField = 1001;
constexpr int kKeysSubmit = 1002;

constexpr DlgItemTemplate kKeysPageItems[] = {
    {kKeysField, CtlKind::Edit, "", ItemStyle::kEdit, 10, 10, 80, 12},
    {kKeysSubmit, CtlKind::Button, "退款", ItemStyle::kButton, 100, 9, 40, 14},
};
const DialogTemplate kKeysPage{9701, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 200, 100, "", PackedItems<kKeysPageItems>};
const DialogTemplate kKeysMain{9702, WS_POPUP, "宋体", 9, 0, 0, 260, 140, "", {}};

// A page as the modules have them: Enter and Esc are its own and do nothing; its button runs
// what the test gives it.
class KeysPage : public SwallowEnterEsc<Dialog> {
public:
    KeysPage() : SwallowEnterEsc<Dialog>(kKeysPage) {}
    std::function<void()> onSubmit;

protected:
    BOOL OnCommand(int id, int code) override {
        if (id == kKeysSubmit && code == int(BN_CLICKED) && onSubmit) {
            onSubmit();
            return TRUE;
        }
        return Dialog::OnCommand(id, code);
    }
};

enum class BoxKind { kSystem, kSkinned, kInput };
// When the box opens: from the button's own click, or as the answer to the work it started (the
// window busy meanwhile, the press held), after the click has been handled.
enum class Opening { kInThePress, kAsTheAnswer };
// Where the window system delivers the key.
enum class KeyTarget { kWindowThatHadTheKeyboard, kTheBoxOnceFocused };

class BoxKeysTest : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        ASSERT_TRUE(main.Create(nullptr));
        main.MoveWindow(0, 0, 400, 220);
        ASSERT_TRUE(page.Create(&main));
        testutil::ShowActive(main);
    }

    QWindow* MainWindow() { return main.GetWidget()->windowHandle(); }
    // A click on the main window at `at` of `widget`, as the window system delivers it.
    void ClickAt(QWidget* widget, QPoint at) {
        QTest::mouseClick(MainWindow(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(main.GetWidget(), at));
    }
    void ClickControl(int id) {
        QWidget* control = page.GetDlgItem(id)->GetWidget();
        ClickAt(control, control->rect().center());
    }
    // Typed on the keyboard while the main window has it.
    void TypeOnMain(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(MainWindow(), *c);
    }

    static int OpenBox(BoxKind kind, Wnd* owner) {
        switch (kind) {
        case BoxKind::kSystem: return MessageBox(owner, Gbk("  退款失败!"), Gbk("提示"), MB_OKCANCEL);
        case BoxKind::kSkinned: return Dlg_Message::Show(owner, Gbk("退款失败"), Gbk("  退款金额超过已收金额!"));
        case BoxKind::kInput: {
            Dlg_Input input(owner);
            input.m_prompt = Gbk("请输入票据号码");
            return input.DoModal();
        }
        }
        return 0;
    }

    Dialog main{kKeysMain};
    KeysPage page;
};

// What the test met at the box.
struct BoxSeen {
    bool shown = false;
    bool keyed = false;
    bool closedByTest = false;
};

// From inside the box's own loop, once it shows: the key, to the window that had the keyboard or
// to the box once the window system has given it the focus.
void KeyAtTheBox(QWindow* hadTheKeyboard, KeyTarget target, Qt::Key key, const std::shared_ptr<BoxSeen>& seen) {
    QMetaObject::invokeMethod(
        qApp,
        [=] {
            QPointer<QWidget> box = EventRouter::TopModal();
            if (!box) {
                KeyAtTheBox(hadTheKeyboard, target, key, seen);  // not on show yet
                return;
            }
            seen->shown = true;
            QWindow* to = hadTheKeyboard;
            if (target == KeyTarget::kTheBoxOnceFocused) {
                seen->keyed =
                    WaitUntil([&] { return box && QGuiApplication::focusWindow() == box->windowHandle(); }, 3000);
                to = QGuiApplication::focusWindow();
            } else {
                seen->keyed = true;
            }
            if (to) QTest::keyClick(to, key);
            // A box the key left open is ended, so that the test goes on (a box ends once the
            // loop it runs is back from this call).
            QTimer::singleShot(1000, qApp, [box, seen] {
                if (!box || !box->isVisible()) return;
                seen->closedByTest = true;
                if (auto* skinned = dynamic_cast<Dialog*>(Wnd::FromWidget(box))) {
                    skinned->EndDialog(IDABORT);
                } else if (auto* system = qobject_cast<QDialog*>(box.data())) {
                    system->done(0);
                }
            });
        },
        Qt::QueuedConnection);
}

}  // namespace

TEST_F(BoxKeysTest, EveryBoxTakesTheFirstReturnAndEscAfterTypingAndClickingInAPage) {
    const struct {
        BoxKind kind;
        const char* name;
        int onReturn;
    } kinds[] = {
        {BoxKind::kSystem, "system box", IDOK},
        {BoxKind::kSkinned, "skinned box", IDCANCEL},  // 关闭 is its default button
        {BoxKind::kInput, "input dialog", IDOK},
    };
    const struct {
        Qt::Key key;
        const char* name;
    } keys[] = {{Qt::Key_Return, "Return"}, {Qt::Key_Escape, "Esc"}};
    int cases = 0;
    for (const auto& kind : kinds) {
        for (Opening opening : {Opening::kInThePress, Opening::kAsTheAnswer}) {
            for (KeyTarget target : {KeyTarget::kWindowThatHadTheKeyboard, KeyTarget::kTheBoxOnceFocused}) {
                for (const auto& key : keys) {
                    SCOPED_TRACE(
                        testing::Message()
                        << kind.name << ", " << (opening == Opening::kInThePress ? "opened by the press" : "the answer")
                        << ", " << key.name << " to "
                        << (target == KeyTarget::kTheBoxOnceFocused ? "the box" : "the window that had the keyboard"));
                    ++cases;
                    ASSERT_TRUE(WaitUntil([&] { return main.GetWidget()->isActiveWindow(); }, 3000));
                    // The clerk types in a field, clicks the page beside the fields, then the button.
                    page.GetDlgItem(kKeysField)->SetWindowText(QByteArray());
                    ClickControl(kKeysField);
                    ASSERT_TRUE(page.GetDlgItem(kKeysField)->GetWidget()->hasFocus());
                    TypeOnMain("12.5");
                    ASSERT_EQ(page.GetDlgItem(kKeysField)->GetWindowText(), QByteArray("12.5"));
                    ClickAt(page.GetWidget(), {page.GetWidget()->width() - 5, page.GetWidget()->height() - 5});

                    auto seen = std::make_shared<BoxSeen>();
                    int answer = 0;
                    bool answered = false;
                    page.onSubmit = [&] {
                        KeyAtTheBox(MainWindow(), target, key.key, seen);
                        if (opening == Opening::kInThePress) {
                            answer = OpenBox(kind.kind, &main);
                            answered = true;
                            return;
                        }
                        // Work that answers later: the window busy and the press held until then.
                        main.EnableWindow(FALSE);
                        PressHold::HoldPress();
                        QMetaObject::invokeMethod(
                            qApp,
                            [&] {
                                answer = OpenBox(kind.kind, &main);
                                main.EnableWindow(TRUE);
                                PressHold::ReleaseAll();
                                answered = true;
                            },
                            Qt::QueuedConnection);
                    };
                    ClickControl(kKeysSubmit);
                    ASSERT_TRUE(WaitUntil([&] { return answered; }, 10000));
                    EXPECT_TRUE(seen->shown);
                    EXPECT_TRUE(seen->keyed) << "the box never had the keyboard";
                    EXPECT_FALSE(seen->closedByTest) << "the first key did not end the box";
                    EXPECT_EQ(answer, key.key == Qt::Key_Return ? kind.onReturn : IDCANCEL);
                    EXPECT_TRUE(main.IsWindowEnabled());
                    // The main window has the keyboard again; the next press is one of its own.
                    QApplication::setActiveWindow(main.GetWidget());
                    WaitUntil([&] { return PressHold::HeldCount() == 0; }, 3000);
                }
            }
        }
    }
    EXPECT_EQ(cases, 24);
}
