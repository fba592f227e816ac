// A box asked for without an owner (AfxMessageBox) stops the whole program while it is up: no
// window of it takes a press or a key (they only bring the box forward, and Return still answers
// it), a window shown meanwhile neither; a modal window opened over the box takes its input, and a
// box given an owner blocks only that owner. When it ends, what it blocked takes input again as
// the program left it (what the program disabled meanwhile stays disabled), and the window that
// asked is active again, whichever window the window system activates first, unless the clerk
// pressed on another window meanwhile. A box whose window ends while it is up ends with it, and
// nothing is left naming that window. Activations come as the window system's
// (QWindow::requestActivate), keys and presses as the keyboard's and the mouse's.
#include "Button.h"
#include "ComboBox.h"
#include "DataExchange.h"
#include "Dialog.h"
#include "EventRouter.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using testutil::WaitUntil;

constexpr DlgItemTemplate kProgramBoxItems[] = {
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 50, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 70, 10, 50, 14},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 30, 60, 12},
    {1002, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 80, 30, 50, 60},
};
const DialogTemplate kProgramBoxPopUp{262, WS_POPUP, "宋体", 9, 0, 0, 140, 50, "", PackedItems<kProgramBoxItems>};
const DialogTemplate kProgramBoxMain{263, WS_POPUP | WS_VISIBLE, "宋体", 9, 0, 0, 400, 300, "", PackedItems<kProgramBoxItems>};

// A dialog that counts the commands of its buttons (a press that reached it) and stays open.
class CountingDlg : public Dialog {
public:
    explicit CountingDlg(Wnd* parent, const DialogTemplate& t = kProgramBoxPopUp) : Dialog(t, parent) {}
    int commands = 0;

protected:
    BOOL OnCommand(int id, int code) override {
        if (code == int(BN_CLICKED) && (id == IDOK || id == IDCANCEL)) {
            ++commands;
            return TRUE;
        }
        return Dialog::OnCommand(id, code);
    }
};

// A dialog whose field 1001 takes a whole number.
class NumberDlg : public CountingDlg {
public:
    using CountingDlg::CountingDlg;
    int number = 0;

protected:
    void DoDataExchange(DataExchange& dx) override { DDX_Text(dx, 1001, number); }
};

QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
    }
    return nullptr;
}

// Runs `inside` from the loop of the next box once it shows (the box is closed afterwards if
// `inside` has not ended it), and asks for the box: AfxMessageBox, or MessageBox with `owner`.
int WithBox(const std::function<void(QMessageBox*)>& inside, Wnd* owner = nullptr) {
    MessageBoxHook::Pause shown;
    QTimer::singleShot(0, qApp, [inside] {
        QPointer<QMessageBox> box;
        WaitUntil([&] { return (box = ShownBox()) != nullptr; });
        if (!box) return;
        inside(box);
        QTimer::singleShot(500, qApp, [box] {
            if (box) box->reject();
        });
    });
    return owner ? MessageBox(owner, "?", "?", MB_OKCANCEL) : AfxMessageBox("?", MB_OKCANCEL);
}

// A click of the mouse on control `id` of `window`, as the window system delivers it.
void ClickOn(Wnd& window, int id) {
    QWidget* button = window.GetDlgItem(id)->GetWidget();
    QTest::mouseClick(window.GetWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window.GetWidget(), button->rect().center()));
}

bool FocusSettlesOn(QWindow* expected) {
    const bool settled = WaitUntil([&] { return QGuiApplication::focusWindow() == expected; }, 2000);
    QTest::qWait(100);  // and stays there
    return settled && QGuiApplication::focusWindow() == expected;
}

class ProgramBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(main.Create(nullptr));
        testutil::ShowActive(main);
        ASSERT_TRUE(asker.Create(&main));
        ASSERT_TRUE(other.Create(&main));
        ASSERT_TRUE(loose.Create(nullptr));
        other.ShowWindow(SW_SHOW);
        loose.ShowWindow(SW_SHOW);
        testutil::ShowActive(asker);
    }
    std::vector<Wnd*> Windows() { return {&main, &asker, &other, &loose}; }

    CountingDlg main{nullptr, kProgramBoxMain};
    CountingDlg asker{&main};
    CountingDlg other{&main};
    CountingDlg loose{nullptr};
};

}  // namespace

TEST_F(ProgramBox, NoWindowOfTheProgramTakesAPressOrAKeyWhileItIsUp) {
    std::vector<bool> blocked, disabled;
    bool lateBlocked = false, pressToBox = false, keyToBox = false;
    CountingDlg late(&main);
    const int answer = WithBox([&](QMessageBox* box) {
        for (Wnd* w : Windows()) {
            blocked.push_back(EventRouter::IsInputBlocked(w->GetWidget()));
            disabled.push_back(!w->IsWindowEnabled());
        }
        // A window shown while the box is up, as a reply may show one.
        late.Create(&main);
        late.ShowWindow(SW_SHOW);
        lateBlocked = EventRouter::IsInputBlocked(late.GetWidget());
        for (Wnd* w : Windows()) ClickOn(*w, IDOK);
        ClickOn(late, IDCANCEL);
        pressToBox = FocusSettlesOn(box->windowHandle());
        // Return typed at a window behind the box answers the box, not that window.
        QTest::keyClick(other.GetWidget()->windowHandle(), Qt::Key_Return);
        keyToBox = WaitUntil([&] { return !box || !box->isVisible(); }, 2000);
    });
    EXPECT_EQ(blocked, std::vector<bool>(4, true)) << "main, asker, another pop-up, a window of its own";
    EXPECT_EQ(disabled, std::vector<bool>(4, true));
    EXPECT_TRUE(lateBlocked) << "a window shown while the box is up";
    EXPECT_TRUE(pressToBox) << "a press behind the box brings the box forward";
    EXPECT_TRUE(keyToBox);
    EXPECT_EQ(answer, IDOK) << "Return behind the box answers it";
    for (CountingDlg* w : {&main, &asker, &other, &loose, &late}) EXPECT_EQ(w->commands, 0) << "a press reached a window";
    for (Wnd* w : Windows()) {
        EXPECT_FALSE(EventRouter::IsInputBlocked(w->GetWidget()));
        EXPECT_TRUE(w->IsWindowEnabled());
        EXPECT_TRUE(w->IsWindowVisible());
    }
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == asker.GetWidget(); }))
        << "the window that asked is active again";
    // And every window takes its presses again.
    ClickOn(other, IDOK);
    EXPECT_EQ(other.commands, 1);
}

TEST_F(ProgramBox, WhatTheProgramEnablesOrDisablesMeanwhileHoldsOnceItEnds) {
    // The busy state disabled the main window before the box; the box's end leaves it disabled.
    main.EnableWindow(FALSE);
    WithBox([&](QMessageBox* box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); });
    EXPECT_FALSE(main.IsWindowEnabled()) << "the box enabled what the program had disabled";
    EXPECT_TRUE(EventRouter::IsInputBlocked(main.GetWidget()));

    // The busy state ends while the box is up: the main window stays blocked until the box ends.
    bool stillBlocked = false, stillDisabled = false, otherBlocked = false;
    WithBox([&](QMessageBox* box) {
        main.EnableWindow(TRUE);
        other.EnableWindow(FALSE);  // as a page disables a window meanwhile
        stillBlocked = EventRouter::IsInputBlocked(main.GetWidget());
        stillDisabled = !main.IsWindowEnabled();
        otherBlocked = EventRouter::IsInputBlocked(other.GetWidget());
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    EXPECT_TRUE(stillBlocked) << "the program's enabling unblocked a window behind the box";
    EXPECT_TRUE(stillDisabled);
    EXPECT_TRUE(otherBlocked);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_FALSE(EventRouter::IsInputBlocked(main.GetWidget()));
    EXPECT_FALSE(other.IsWindowEnabled()) << "the box enabled what the program disabled meanwhile";
    ClickOn(other, IDOK);
    EXPECT_EQ(other.commands, 0);
    other.EnableWindow(TRUE);
}

TEST_F(ProgramBox, ABoxGivenAnOwnerBlocksOnlyThatOwner) {
    std::vector<bool> blocked;
    WithBox(
        [&](QMessageBox* box) {
            for (Wnd* w : Windows()) blocked.push_back(EventRouter::IsInputBlocked(w->GetWidget()));
            ClickOn(other, IDOK);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        },
        &asker);
    EXPECT_EQ(blocked, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(other.commands, 1) << "a window the box does not block takes its press";
}

TEST_F(ProgramBox, AModalWindowOpenedOverTheBoxTakesItsInput) {
    bool dialogBlocked = true, mainBlocked = false, dialogPressed = false;
    int dialogResult = 0;
    WithBox([&](QMessageBox* box) {
        // Opened from the box's loop, as a reply opens a modal dialog over the main window.
        CountingDlg dialog(&main);
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            QMetaObject::invokeMethod(
                qApp,
                [&, opened = &d] {
                    dialogBlocked = EventRouter::IsInputBlocked(opened->GetWidget());
                    mainBlocked = EventRouter::IsInputBlocked(main.GetWidget());
                    ClickOn(*opened, IDOK);
                    dialogPressed = static_cast<CountingDlg*>(opened)->commands == 1;
                    opened->EndDialog(IDOK);
                },
                Qt::QueuedConnection);
        });
        dialogResult = dialog.DoModal();
        if (box) QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    EXPECT_FALSE(dialogBlocked) << "the dialog over the box took no input";
    EXPECT_TRUE(mainBlocked);
    EXPECT_TRUE(dialogPressed) << "the dialog's button took the press";
    EXPECT_EQ(dialogResult, IDOK);
}

TEST_F(ProgramBox, TheWindowThatAskedIsActiveAgainWhateverTheWindowSystemActivatesFirst) {
    // The main window runs modally, as the client's does, and is busy: the window system's own
    // choice when the box goes is the main window, before the client asks for the pop-up again
    // (the box's window goes first), at once or as the window system's activation.
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "the main window activated at once" : "the main window activated by the window system");
        CountingDlg running(nullptr, kProgramBoxPopUp);
        CountingDlg popUp(&running);
        bool settled = false;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            if (&d != &running) return;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    running.EnableWindow(FALSE);
                    popUp.Create(&running);
                    testutil::ShowActive(popUp);
                    WithBox([&](QMessageBox* box) {
                        QObject::connect(box, &QMessageBox::finished, [&] {
                            if (atOnce) QApplication::setActiveWindow(running.GetWidget());
                            else running.GetWidget()->windowHandle()->requestActivate();
                        });
                        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                    });
                    settled = FocusSettlesOn(popUp.GetWidget()->windowHandle());
                    QTest::qWait(200);
                    settled = settled && QGuiApplication::focusWindow() == popUp.GetWidget()->windowHandle();
                    running.EnableWindow(TRUE);
                    running.EndDialog(IDOK);
                },
                Qt::QueuedConnection);
        });
        running.DoModal();
        EXPECT_TRUE(settled) << "the pop-up that asked did not keep the activation";
    }
}

TEST_F(ProgramBox, AWindowTheClerkPressedOnOnceTheBoxEndedKeepsTheActivation) {
    WithBox([&](QMessageBox* box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); });
    // The box has ended, and the activation of the window that asked is still to come: the
    // clerk's press on another window, which the window system activates, comes first.
    QApplication::setActiveWindow(other.GetWidget());
    ClickOn(other, IDOK);
    EXPECT_EQ(other.commands, 1);
    EXPECT_TRUE(FocusSettlesOn(other.GetWidget()->windowHandle())) << "the window the clerk pressed on lost the activation";
}

TEST_F(ProgramBox, AnOpenDropDownListOfABlockedWindowClosesAndAFocusThereActivatesNothing) {
    auto* combo = dynamic_cast<ComboBox*>(other.GetDlgItem(1002));
    ASSERT_NE(combo, nullptr);
    combo->AddString("a");
    combo->AddString("b");
    QApplication::setActiveWindow(other.GetWidget());
    combo->QtCombo()->showPopup();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    bool popUpOpen = true, boxActive = false, fieldFocused = false;
    WithBox([&](QMessageBox* box) {
        popUpOpen = QApplication::activePopupWidget() != nullptr;
        // A reply's handling puts the focus into a window behind the box.
        main.GetDlgItem(1001)->SetFocus();
        boxActive = FocusSettlesOn(box->windowHandle());
        fieldFocused = main.GetWidget()->focusWidget() == main.GetDlgItem(1001)->GetWidget();
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    EXPECT_FALSE(popUpOpen) << "the drop-down list of a window the box blocks stayed open";
    EXPECT_TRUE(boxActive) << "a focus behind the box took the activation from it";
    EXPECT_TRUE(fieldFocused) << "the field is its window's focus for when it is active again";
}

TEST_F(ProgramBox, ADropDownListOrMenuOpenWhenABoxWithAnOwnerComesCloses) {
    // A field's drop-down list or a context menu was open, in the box's owner or in another
    // window, when the box came (a reply's box, or the question of a broken connection): it
    // closes, as the focus leaves it for the box.
    for (CountingDlg* opener : {&asker, &other}) {
        auto* combo = dynamic_cast<ComboBox*>(opener->GetDlgItem(1002));
        ASSERT_NE(combo, nullptr);
        combo->ResetContent();
        combo->AddString("a");
        combo->AddString("b");
        QMenu menu(opener->GetDlgItem(1001)->GetWidget());
        menu.addAction(QStringLiteral("a"));
        const std::vector<std::pair<const char*, std::function<void()>>> popUps{
            {"a drop-down list", [&] { combo->QtCombo()->showPopup(); }},
            {"a context menu", [&] { menu.popup(opener->GetWidget()->mapToGlobal(QPoint(10, 10))); }},
        };
        for (const auto& [name, open] : popUps) {
            SCOPED_TRACE(std::string(name) + (opener == &asker ? " of the box's owner" : " of another window"));
            QApplication::setActiveWindow(opener->GetWidget());
            open();
            ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
            QPointer<QWidget> popUp = QApplication::activePopupWidget();
            bool stillOpen = true;
            WithBox(
                [&](QMessageBox* box) {
                    stillOpen = popUp && popUp->isVisible();
                    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                },
                &asker);
            EXPECT_FALSE(stillOpen) << "the pop-up stayed open over the box";
            if (QWidget* still = QApplication::activePopupWidget()) still->close();
        }
    }
}

TEST_F(ProgramBox, ARefusalWhoseWindowIsDestroyedWhileItsBoxIsUpEndsWithIt) {
    NumberDlg refused(&main);
    ASSERT_TRUE(refused.Create(&main));
    testutil::ShowActive(refused);
    refused.GetDlgItem(1001)->SetWindowText("x");
    bool shown = false, endedWithIt = false;
    BOOL taken = TRUE;
    {
        MessageBoxHook::Pause boxes;
        QTimer::singleShot(0, qApp, [&] {
            QPointer<QMessageBox> box;
            shown = WaitUntil([&] { return (box = ShownBox()) != nullptr; });
            // A reply's handling destroys the window while its refusal is up.
            refused.DestroyWindow();
            endedWithIt = WaitUntil([&] { return !box || !box->isVisible(); }, 2000);
            if (box) box->reject();
        });
        EventRouter::DepthGuard handling;  // as inside the press that asked for the exchange
        taken = refused.UpdateData(TRUE);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(endedWithIt) << "the refusal outlived its window";
    EXPECT_FALSE(taken);
    EXPECT_FALSE(refused.IsCreated());
}

TEST_F(ProgramBox, ABoxWhoseOwnerIsDeletedWhileItIsUpEndsAndNamesNoOwner) {
    auto* owner = new CountingDlg(&main);
    ASSERT_TRUE(owner->Create(&main));
    testutil::ShowActive(*owner);
    CountingDlg box(owner);
    box.BlockWholeProgram();
    bool deleted = false;
    Wnd* ownerAfter = owner;
    QTimer lastResort;  // ends the box should the owner's end not
    lastResort.setSingleShot(true);
    QObject::connect(&lastResort, &QTimer::timeout, [&] { box.EndDialog(IDOK); });
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        if (&d != &box) return;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                // A reply's handling deletes the window the box belongs to.
                delete std::exchange(owner, nullptr);
                deleted = true;
                ownerAfter = box.GetParent();
            },
            Qt::QueuedConnection);
        lastResort.start(2000);
    });
    int result = 0;
    {
        EventRouter::DepthGuard handling;  // as inside the press whose answer asked for the box
        result = box.DoModal();
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(result, IDCANCEL) << "the box did not end with its owner";
    EXPECT_EQ(ownerAfter, nullptr) << "the box still names the deleted window its owner";
    EXPECT_EQ(box.GetParent(), nullptr);
}
