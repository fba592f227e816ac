#include "Dialog.h"

#include "Button.h"
#include "ComboBox.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "Edit.h"
#include "Gbk.h"
#include "ListCtrl.h"
#include "MessageBoxHook.h"
#include "Static.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QFontInfo>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include <array>
#include <vector>

namespace {

using testutil::Gbk;

// A small input dialog as the client declares them: a hidden prompt rectangle, an edit, the
// default "确定" and "取消", and a second push button.
constexpr DlgItemTemplate kInputItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 7, 7, 150, 20},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 30, 150, 12},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 7, 44, 150, 24},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 72, 50, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 100, 72, 50, 14},
    {1005, CtlKind::Button, "其他", WS_VISIBLE | WS_TABSTOP, 160, 72, 30, 14},
};
const DialogTemplate kInput{249, WS_POPUP, "宋体", 9, 0, 0, 200, 100, "", PackedItems<kInputItems>};

class InputDlg : public Dialog {
public:
    explicit InputDlg(Wnd* parent = nullptr, const DialogTemplate& t = kInput) : Dialog(t, parent) {}
    QByteArray value;
    int initCalls = 0;
    std::vector<std::pair<int, int>> commands;
    bool ownerEnabledDuringInit = true;

protected:
    void DoDataExchange(DataExchange& dx) override { DDX_Text(dx, 1001, value); }
    BOOL OnInitDialog() override {
        ++initCalls;
        if (Wnd* main = GetMainWnd()) ownerEnabledDuringInit = main->IsWindowEnabled();
        return Dialog::OnInitDialog();
    }
    BOOL OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        if (id == 1005) {
            EndDialog(1005);
            return TRUE;
        }
        return Dialog::OnCommand(id, code);
    }
};

// A main window for owner checks.
const DialogTemplate kMain{102, WS_POPUP | WS_VISIBLE, "宋体", 9, 0, 0, 400, 300, "", {}};

class PlainDlg : public Dialog {
public:
    explicit PlainDlg(const DialogTemplate& t, Wnd* parent = nullptr) : Dialog(t, parent) {}
    using Dialog::OnInitDialog;
};

using testutil::FocusIn;
using testutil::ShowActive;

}  // namespace

TEST(Dialog, BaseUnitsAreFixedPerTemplateFont) {
    struct Case {
        const char* face;
        int pt;
        Size units;
    } cases[] = {
        {"宋体", 9, {6, 12}},
        {"SimSun", 9, {6, 12}},
        {"MS Shell Dlg", 8, {6, 13}},
        {"MS Sans Serif", 8, {6, 13}},
        {"Tahoma", 10, {7, 13}},
        {"宋体", 12, {8, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dialog::BaseUnits(c.face, c.pt), c.units) << c.face << " " << c.pt;
    }
    // x * cx / 4 and y * cy / 8, rounded to the nearest.
    EXPECT_EQ(Dialog::MapDialogRect(Rect{7, 7, 57, 21}, Size{6, 12}), (Rect{11, 11, 86, 32}));
    EXPECT_EQ(Dialog::MapDialogRect(Rect{0, 0, 251, 186}, Size{6, 12}), (Rect{0, 0, 377, 279}));
}

TEST(Dialog, ControlsComeFromTheTemplateInDialogUnits) {
    InputDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(dlg.GetClientRect(), (Rect{0, 0, 300, 150})) << "200 x 100 DU at 6 x 12 base units";
    ASSERT_NE(dlg.GetDlgItemAs<Edit>(1001), nullptr);
    ASSERT_NE(dlg.GetDlgItemAs<Static>(1000), nullptr);
    ASSERT_NE(dlg.GetDlgItemAs<Button>(IDOK), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);

    Rect r = dlg.GetDlgItem(1001)->GetWindowRect();
    dlg.ScreenToClient(&r);
    EXPECT_EQ(r, (Rect{11, 45, 236, 63})) << "(7, 30) 150 x 12 DU";
    Rect du{7, 30, 157, 42};
    dlg.MapDialogRect(&du);
    EXPECT_EQ(du, r);

    EXPECT_FALSE(dlg.GetDlgItem(1000)->GetStyle() & WS_VISIBLE) << "a static without WS_VISIBLE is a hidden rectangle";
    EXPECT_TRUE(dlg.GetDlgItem(1001)->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(dlg.GetDlgItem(IDOK)->GetWindowTextW(), QString::fromUtf8("确定"));
    EXPECT_EQ(dlg.GetDlgItem(IDOK)->GetWindowText(), Gbk("确定"));
    // The template's font, substituted, drives every control.
    const QFont font = dlg.GetDlgItem(1001)->GetWidget()->font();
    EXPECT_EQ(font.family(), QString("AR PL UMing CN"));
    EXPECT_EQ(QFontInfo(font).pixelSize(), 12);
}

TEST(Dialog, ModalDialogAnswersThroughTheOpenHook) {
    PlainDlg main(kMain);
    ASSERT_TRUE(main.Create(nullptr));
    Wnd::SetMainWnd(&main);

    bool ownerDisabledWhileOpen = false;
    bool modalFlag = false;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 249);
            modalFlag = d.IsModal();
            ownerDisabledWhileOpen = !main.IsWindowEnabled();
            d.GetDlgItem(1001)->SetWindowText(Gbk("张三"));
            d.GetDlgItemAs<Button>(IDOK)->Click();
        });
        InputDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.value, Gbk("张三")) << "OnOK exchanged the fields";
        EXPECT_FALSE(dlg.IsCreated()) << "the window is gone after DoModal";
        EXPECT_FALSE(dlg.ownerEnabledDuringInit);
    }
    EXPECT_TRUE(modalFlag);
    EXPECT_TRUE(ownerDisabledWhileOpen);
    EXPECT_TRUE(main.IsWindowEnabled()) << "the owner is enabled again";

    {
        Dialog::ScopedOpenHook hook([](Dialog& d) { d.EndDialog(IDCANCEL); });
        InputDlg dlg;
        dlg.value = Gbk("原值");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.value, Gbk("原值")) << "cancel leaves the field as preset";
    }
    {
        // An owner that is already disabled (busy) stays disabled.
        main.EnableWindow(FALSE);
        Dialog::ScopedOpenHook hook([](Dialog& d) { d.EndDialog(IDOK); });
        InputDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_FALSE(main.IsWindowEnabled());
        main.EnableWindow(TRUE);
    }
    Wnd::SetMainWnd(nullptr);
}

TEST(Dialog, ModalLoopRunsUntilEndDialog) {
    // Nothing ends the dialog in the hook: the loop runs until a later event (a timer) does.
    struct Ender : Wnd {
        Dialog* dlg = nullptr;
        int ticks = 0;
        void OnTimer(UINT_PTR) override {
            if (++ticks == 3) dlg->EndDialog(77);
        }
    } ender;
    ASSERT_TRUE(ender.Create(WS_POPUP, Rect{0, 0, 10, 10}, nullptr));
    InputDlg dlg;
    ender.dlg = &dlg;
    Dialog::ScopedOpenHook hook([&](Dialog&) { ender.SetTimer(1, 5); });
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_EQ(ender.ticks, 3);
}

TEST(Dialog, EnterPressesTheDefaultOrFocusedButtonAndEscCancels) {
    struct Case {
        const char* name;
        int focusId;
        Qt::Key key;
        int expected;
    } cases[] = {
        {"Enter in an edit: the default button", 1001, Qt::Key_Return, IDOK},
        {"Enter on another push button: that one", 1005, Qt::Key_Enter, 1005},
        {"Esc: cancel", 1001, Qt::Key_Escape, IDCANCEL},
    };
    for (const Case& c : cases) {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            Wnd* focus = d.GetDlgItem(c.focusId);
            FocusIn(focus);
            QTest::keyClick(QApplication::focusWidget(), c.key);
        });
        InputDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.name;
    }

    // A multi-line edit with ES_WANTRETURN keeps Enter: a new line, the dialog stays open.
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        Edit* multi = d.GetDlgItemAs<Edit>(1002);
        FocusIn(multi);
        QTest::keyClicks(multi->GetWidget(), "a");
        QTest::keyClick(multi->GetWidget(), Qt::Key_Return);
        QTest::keyClicks(multi->GetWidget(), "b");
        EXPECT_EQ(multi->GetWindowText(), QByteArray("a\r\nb"));
        d.EndDialog(42);
    });
    InputDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 42);
}

TEST(Dialog, AFocusedListPassesEnterAndEscToTheDialogAfterKeysInItsCellEditor) {
    static constexpr DlgItemTemplate listItems[] = {
        {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 7, 7, 180, 60},
        {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 72, 50, 14},
        {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 100, 72, 50, 14},
    };
    static const DialogTemplate listDialog{251, WS_POPUP, "宋体", 9, 0, 0, 200, 100, "", PackedItems<listItems>};
    // Keys typed first: none, in an edit the list holds as a child (a cell editor), in the list.
    enum class Before { Nothing, KeysInTheCellEditor, KeysInTheList };
    const struct {
        const char* name;
        Before before;
    } befores[] = {
        {"the list focused at once", Before::Nothing},
        {"after keys in the list's cell editor", Before::KeysInTheCellEditor},
        {"after keys in the list", Before::KeysInTheList},
    };
    for (const auto& b : befores) {
        for (const auto& press : {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
            // Named copies: the open hook captures them, and clang 14 does not capture structured bindings.
            const Qt::Key key = press.first;
            const int expected = press.second;
            Edit cellEditor;
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                auto* list = d.GetDlgItemAs<ListCtrl>(1010);
                ASSERT_NE(list, nullptr);
                list->InsertColumn(0, "名称", LVCFMT_LEFT, 80);
                list->InsertItem(0, "a");
                list->InsertItem(1, "b");
                ASSERT_TRUE(cellEditor.Create(WS_VISIBLE | ES_AUTOHSCROLL, Rect{2, 20, 80, 36}, list, 0xFFFF));
                d.EndDialog(-5);  // what comes back unless the key ends the dialog itself
                if (b.before == Before::KeysInTheCellEditor) {
                    FocusIn(&cellEditor);
                    QTest::keyClicks(QApplication::focusWidget(), "5");
                    cellEditor.ShowWindow(SW_HIDE);
                }
                FocusIn(list);
                if (b.before == Before::KeysInTheList) QTest::keyClicks(QApplication::focusWidget(), "b");
                ASSERT_EQ(Wnd::GetFocus(), list);
                QTest::keyClick(QApplication::focusWidget(), key);
            });
            Dialog dlg(listDialog);
            EXPECT_EQ(dlg.DoModal(), expected) << b.name << ", key " << key;
        }
    }
}

TEST(Dialog, DisabledDefaultButtonIgnoresEnter) {
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        d.GetDlgItem(IDOK)->EnableWindow(FALSE);
        FocusIn(d.GetDlgItem(1001));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(d.IsCreated());
        d.EndDialog(9);
    });
    InputDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 9);
}

TEST(Dialog, ChildDialogsLeaveEnterAndEscToThePopupUnlessTheySwallowThem) {
    static constexpr DlgItemTemplate pageItems[] = {
        {1000, CtlKind::Static, "", SS_LEFT, 0, 0, 10, 10},
        {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP, 5, 5, 100, 12},
    };
    static const DialogTemplate page{186, WS_CHILD | WS_VISIBLE, "宋体", 9, 5, 5, 150, 40, "", PackedItems<pageItems>};

    struct Page : Dialog {
        bool swallow = false;
        explicit Page(bool s) : Dialog(page), swallow(s) {}
        BOOL PreTranslateMessage(MSG& msg) override {
            if (swallow && msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
                return TRUE;
            }
            return Dialog::PreTranslateMessage(msg);
        }
    };

    for (bool swallow : {false, true}) {
        Page* pagePtr = nullptr;
        Page p(swallow);
        pagePtr = &p;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            ASSERT_TRUE(pagePtr->Create(&d));
            FocusIn(pagePtr->GetDlgItem(1001));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(pagePtr->IsWindowVisible()) << "a child dialog is never ended by Enter";
            if (d.IsCreated() && swallow) d.EndDialog(5);
        });
        InputDlg dlg;
        EXPECT_EQ(dlg.DoModal(), swallow ? 5 : IDOK);
    }
}

TEST(Dialog, ModelessDialogsAreChildrenOrPopupsAndEndDialogHides) {
    PlainDlg main(kMain);
    ASSERT_TRUE(main.Create(nullptr));
    EXPECT_TRUE(main.IsWindowVisible()) << "WS_VISIBLE in the template shows it";

    static const DialogTemplate hiddenPage{187, WS_CHILD, "宋体", 9, 10, 10, 100, 50, "", {}};
    PlainDlg page(hiddenPage);
    ASSERT_TRUE(page.Create(&main));
    EXPECT_FALSE(page.IsTopLevel());
    EXPECT_FALSE(page.GetStyle() & WS_VISIBLE) << "pages are created hidden";
    EXPECT_EQ(page.GetWindowRect().left - main.GetWindowRect().left, 15);
    page.ShowWindow(SW_SHOW);
    EXPECT_TRUE(page.IsWindowVisible());

    InputDlg editor(&main);
    ASSERT_TRUE(editor.Create(&main));
    EXPECT_TRUE(editor.IsTopLevel());
    EXPECT_EQ(editor.GetParent(), &main) << "a pop-up's parent is its owner";
    editor.ShowWindow(SW_SHOW);
    editor.EndDialog(IDOK);
    EXPECT_TRUE(editor.IsCreated());
    EXPECT_FALSE(editor.IsWindowVisible()) << "a modeless dialog is hidden, not destroyed";
    EXPECT_EQ(editor.GetResult(), IDOK);
}

TEST(Dialog, PopupsAreCentredOnTheirOwnerUnlessTheyPlacedThemselves) {
    PlainDlg main(kMain);
    ASSERT_TRUE(main.Create(nullptr));
    main.MoveWindow(100, 50, 600, 400);

    InputDlg centred(&main);
    ASSERT_TRUE(centred.Create(&main));
    Rect r = centred.GetWindowRect();
    EXPECT_EQ(r.left, 100 + (600 - 300) / 2);
    EXPECT_EQ(r.top, 50 + (400 - 150) / 2);

    struct Placed : InputDlg {
        using InputDlg::InputDlg;
        BOOL OnInitDialog() override {
            InputDlg::OnInitDialog();
            MoveWindow(7, 8, 300, 150);
            return TRUE;
        }
    } placed(&main);
    ASSERT_TRUE(placed.Create(&main));
    EXPECT_EQ(placed.GetWindowRect().left, 7);
    EXPECT_EQ(placed.GetWindowRect().top, 8);
}

TEST(Dialog, NotificationsReachOnCommandByIdAndAreHeldBackDuringUpdateData) {
    InputDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    dlg.commands.clear();

    dlg.value = Gbk("写回");
    dlg.UpdateData(FALSE);
    EXPECT_EQ(dlg.GetDlgItem(1001)->GetWindowText(), Gbk("写回"));
    EXPECT_TRUE(dlg.commands.empty()) << "writing the fields back fires no EN_CHANGE handling";

    dlg.GetDlgItem(1001)->SetWindowText("x");
    const std::vector<std::pair<int, int>> set{{1001, int(EN_CHANGE)}};
    EXPECT_EQ(dlg.commands, set) << "setting the text outside UpdateData notifies, as the edit did";

    dlg.commands.clear();
    FocusIn(dlg.GetDlgItem(1001));
    QTest::keyClicks(dlg.GetDlgItem(1001)->GetWidget(), "y");
    QTest::mouseClick(dlg.GetDlgItem(1005)->GetWidget(), Qt::LeftButton);
    const std::vector<std::pair<int, int>> typed{{1001, int(EN_CHANGE)}, {1005, int(BN_CLICKED)}};
    EXPECT_EQ(dlg.commands, typed);
}

TEST(Dialog, WmCloseCancels) {
    Dialog::ScopedOpenHook hook([](Dialog& d) { d.GetWidget()->close(); });
    InputDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(Dialog, BackgroundIsWhiteWithBlackText) {
    static constexpr DlgItemTemplate items[] = {
        {1000, CtlKind::Static, "标题文字", WS_VISIBLE, 5, 5, 100, 12},
    };
    static const DialogTemplate t{211, WS_POPUP, "宋体", 9, 0, 0, 120, 40, "", PackedItems<items>};
    PlainDlg dlg(t);
    ASSERT_TRUE(dlg.Create(nullptr));
    const QImage img = dlg.GetWidget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(150, 50), QColor(255, 255, 255));
    int dark = 0;
    for (int y = 7; y < 25; ++y) {
        for (int x = 7; x < 80; ++x) {
            if (qGray(img.pixel(x, y)) < 80) ++dark;
        }
    }
    EXPECT_GT(dark, 20) << "the label's text is drawn in black";
}

TEST(Dialog, ManyControlsOpenAndAreFoundById) {
    static constexpr auto items = [] {
        std::array<DlgItemTemplate, 60> all{};
        for (int i = 0; i < 60; ++i) {
            const CtlKind kinds[] = {CtlKind::Static, CtlKind::Edit, CtlKind::Button, CtlKind::ComboBox};
            const CtlKind kind = kinds[i % 4];
            const DWORD style = WS_VISIBLE | WS_TABSTOP | (kind == CtlKind::ComboBox ? CBS_DROPDOWNLIST : 0);
            all[size_t(i)] = {2000 + i, kind, kind == CtlKind::ComboBox ? "甲\n乙" : "文字", style, (i % 6) * 60,
                              (i / 6) * 20, 55, kind == CtlKind::ComboBox ? 80 : 14};
        }
        return all;
    }();
    const DialogTemplate t{195, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 400, 220, "", PackedItems<items>};
    PlainDlg main(kMain);
    ASSERT_TRUE(main.Create(nullptr));
    PlainDlg page(t);
    ASSERT_TRUE(page.Create(&main));
    EXPECT_EQ(page.Children().size(), 60u);
    for (int i = 0; i < 60; ++i) ASSERT_NE(page.GetDlgItem(2000 + i), nullptr) << i;
    auto* combo = page.GetDlgItemAs<ComboBox>(2003);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 2) << "initial items from the template";
    EXPECT_EQ(combo->GetLBText(1), Gbk("乙"));
}

// The texts of a table share one block; each must come back whole, in its own control, and end
// where a pointer to it would have ended (at its first NUL).
TEST(Dialog, EachItemTextReachesItsOwnControlWhole) {
    static constexpr auto kLongText = [] {
        std::array<char, 2001> text{};
        for (size_t i = 0; i < 2000; ++i) text[i] = char('a' + i % 26);
        return text;
    }();
    static constexpr DlgItemTemplate items[] = {
        {1101, CtlKind::Static, nullptr, WS_VISIBLE, 5, 5, 60, 10},
        {1102, CtlKind::Static, "", WS_VISIBLE, 5, 20, 60, 10},
        {1103, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP, 5, 35, 60, 14},
        {1104, CtlKind::Static, "前\0后", WS_VISIBLE, 5, 55, 60, 10},
        {1105, CtlKind::ComboBox, "甲\n乙\n\n丙", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 70, 5, 60, 80},
        {1106, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 70, 25, 60, 80},
        {1107, CtlKind::ComboBox, "单", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 70, 45, 60, 80},
        {1108, CtlKind::Static, kLongText.data(), WS_VISIBLE, 5, 70, 200, 10},
        {1109, CtlKind::Static, "尾", WS_VISIBLE, 5, 85, 60, 10},
    };
    const DialogTemplate t{196, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 300, 120, "", PackedItems<items>};
    PlainDlg main(kMain);
    ASSERT_TRUE(main.Create(nullptr));
    PlainDlg page(t);
    ASSERT_TRUE(page.Create(&main));
    ASSERT_EQ(page.Children().size(), std::size(items));

    const struct {
        int id;
        QString text;
    } texts[] = {
        {1101, ""}, {1102, ""}, {1103, "确定"}, {1104, "前"}, {1108, QString::fromLatin1(kLongText.data())}, {1109, "尾"},
    };
    for (const auto& c : texts) {
        ASSERT_NE(page.GetDlgItem(c.id), nullptr) << c.id;
        EXPECT_EQ(page.GetDlgItem(c.id)->GetWindowTextW(), c.text) << c.id;
    }

    const struct {
        int id;
        QStringList entries;
    } combos[] = {
        {1105, {"甲", "乙", "", "丙"}},
        {1106, {}},
        {1107, {"单"}},
    };
    for (const auto& c : combos) {
        auto* combo = page.GetDlgItemAs<ComboBox>(c.id);
        ASSERT_NE(combo, nullptr) << c.id;
        QStringList entries;
        for (int i = 0; i < combo->GetCount(); ++i) entries << GbkText::ToUnicode(combo->GetLBText(i));
        EXPECT_EQ(entries, c.entries) << c.id;
    }

    // A table of one item.
    static constexpr DlgItemTemplate oneItem[] = {{1201, CtlKind::Edit, "唯一", WS_VISIBLE | WS_BORDER, 5, 5, 60, 12}};
    const DialogTemplate single{197, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 100, 30, "", PackedItems<oneItem>};
    PlainDlg one(single);
    ASSERT_TRUE(one.Create(&main));
    ASSERT_EQ(one.Children().size(), 1u);
    EXPECT_EQ(one.GetDlgItem(1201)->GetWindowTextW(), "唯一");
}

TEST(Dialog, AKindNoControlClassMakesFailsTheDialogWithItsError) {
    // A value outside the list of kinds, as a table written against a newer platform holds.
    constexpr auto itemsWith = [](CtlKind middle) {
        return std::array<DlgItemTemplate, 3>{{
            {1013, CtlKind::Static, "前", WS_VISIBLE, 10, 10, 100, 12},
            {1014, middle, "", WS_VISIBLE, 10, 30, 100, 50},
            {1001, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER, 10, 90, 100, 12},
        }};
    };
    static constexpr auto items = itemsWith(static_cast<CtlKind>(99));
    static constexpr auto listItems = itemsWith(CtlKind::ListCtrl);
    const DialogTemplate t{188, WS_POPUP, "宋体", 9, 0, 0, 150, 120, "", PackedItems<items>};
    PlainDlg main(kMain);
    ASSERT_TRUE(main.Create(nullptr));
    Wnd::SetMainWnd(&main);
    MessageBoxHook boxes;
    const QString expected = QStringLiteral("error: Dialog::CreateFromTemplate 188 1014");

    InputDlg modeless(nullptr, t);
    EXPECT_FALSE(modeless.Create(&main));
    EXPECT_FALSE(modeless.IsCreated()) << "no half-made window stays behind";
    EXPECT_EQ(modeless.initCalls, 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), expected);

    bool opened = false;
    {
        Dialog::ScopedOpenHook hook([&](Dialog&) { opened = true; });
        InputDlg modal(nullptr, t);
        EXPECT_EQ(modal.DoModal(), -1);
        EXPECT_FALSE(modal.IsCreated());
        EXPECT_EQ(modal.initCalls, 0);
    }
    EXPECT_FALSE(opened) << "a dialog that failed is never shown";
    EXPECT_TRUE(main.IsWindowEnabled()) << "the owner is enabled again";
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text(), expected);

    // The same table with a kind that is made opens, the control in its template place.
    const DialogTemplate listTemplate{188, WS_POPUP, "宋体", 9, 0, 0, 150, 120, "", PackedItems<listItems>};
    InputDlg good(nullptr, listTemplate);
    ASSERT_TRUE(good.Create(&main));
    ASSERT_NE(good.GetDlgItem(1014), nullptr);
    Rect r = good.GetDlgItem(1014)->GetWindowRect();
    good.ScreenToClient(&r);
    EXPECT_EQ(r, (Rect{15, 45, 165, 120}));
    EXPECT_EQ(boxes.Count(), 2);
    Wnd::SetMainWnd(nullptr);
}

namespace {

// A dialog's tab stops among controls that are none: a label, a group box, a hidden and a disabled
// edit, a push button without WS_TABSTOP; a group of radio buttons, every one marked as a stop.
constexpr DlgItemTemplate kRingItems[] = {
    {1000, CtlKind::Static, "查找:", WS_VISIBLE | SS_LEFT, 5, 5, 30, 8},
    {-1, CtlKind::GroupBox, "类别", WS_VISIBLE, 5, 14, 190, 20},
    {1065, CtlKind::Button, "户号", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10, 22, 40, 10},
    {1066, CtlKind::Button, "名称", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 55, 22, 40, 10},
    {1067, CtlKind::Button, "位置", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 100, 22, 40, 10},
    {1059, CtlKind::Button, "模糊", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 145, 22, 40, 10},
    {1023, CtlKind::Edit, "", ItemStyle::kEdit, 5, 38, 60, 12},
    {1024, CtlKind::Edit, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 38, 60, 12},
    {1025, CtlKind::Edit, "", ItemStyle::kEdit | WS_DISABLED, 135, 38, 60, 12},
    {1030, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 5, 54, 90, 24},
    {1031, CtlKind::DateTime, "", ItemStyle::kDate, 100, 54, 60, 12},
    {1010, CtlKind::ListCtrl, "", ItemStyle::kReport, 5, 82, 120, 40},
    {1012, CtlKind::ComboBox, "甲\n乙", ItemStyle::kDropList, 130, 82, 60, 60},
    {1003, CtlKind::Button, "查询", WS_VISIBLE | BS_PUSHBUTTON, 5, 126, 40, 14},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 126, 40, 14},
};
const DialogTemplate kRing{252, WS_POPUP, "宋体", 9, 0, 0, 200, 146, "", PackedItems<kRingItems>};

// The control of `dialog` holding the focus: the id of its child that holds it, or 0.
int FocusedStop(const Dialog& dialog) {
    for (Wnd* w = Wnd::GetFocus(); w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (w->GetParent() == &dialog) return w->GetDlgCtrlID();
    }
    return 0;
}

// Tab (or Shift+Tab) as the window system hands it over: to the active window, for its focus.
void PressTab(QWidget* window, bool back = false) {
    if (back) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    }
}

}  // namespace

TEST(Dialog, TabGoesRoundTheDialogsOwnStopsAndShiftTabBack) {
    // Which radio button is checked: the group's stop is the checked one, or else its first.
    const struct {
        const char* name;
        int checked;
        int radioStop;
    } cases[] = {
        {"none checked", 0, 1065},
        {"the second checked", 1066, 1066},
        {"the last checked", 1067, 1067},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlainDlg dlg(kRing);
        ASSERT_TRUE(dlg.Create(nullptr));
        ShowActive(dlg);
        if (c.checked) dlg.GetDlgItemAs<Button>(c.checked)->SetCheck(BST_CHECKED);
        const std::vector<int> ring = {c.radioStop, 1059, 1023, 1030, 1031, 1010, 1012, IDOK};
        FocusIn(dlg.GetDlgItem(c.radioStop));
        QWidget* window = dlg.GetWidget();
        for (size_t step = 1; step <= ring.size() * 2; ++step) {
            PressTab(window);
            ASSERT_EQ(FocusedStop(dlg), ring[step % ring.size()]) << "Tab " << step;
            ASSERT_TRUE(QApplication::focusWidget()->isVisible());
        }
        for (size_t step = 1; step <= ring.size() * 2; ++step) {
            PressTab(window, true);
            ASSERT_EQ(FocusedStop(dlg), ring[(ring.size() * 2 - step) % ring.size()]) << "Shift+Tab " << step;
        }
        // From a radio button that is not the group's stop, Tab leaves the group.
        FocusIn(dlg.GetDlgItem(1066));
        PressTab(window);
        EXPECT_EQ(FocusedStop(dlg), 1059);
        FocusIn(dlg.GetDlgItem(1066));
        PressTab(window, true);
        EXPECT_EQ(FocusedStop(dlg), IDOK);
        EXPECT_EQ(dlg.GetDlgItemAs<Button>(1065)->GetCheck() + dlg.GetDlgItemAs<Button>(1066)->GetCheck() +
                      dlg.GetDlgItemAs<Button>(1067)->GetCheck(),
                  c.checked ? BST_CHECKED : BST_UNCHECKED)
            << "Tab checks nothing";
    }
}

namespace {

// A group of two radio buttons with a combo box between them, as on the new-staff page: the
// history combo follows 来自历史名册, 新建 comes after it, both buttons marked as stops.
constexpr DlgItemTemplate kSplitGroupItems[] = {
    {1004, CtlKind::Button, "新增", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 40, 14},
    {1005, CtlKind::Button, "来自历史名册", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 24, 60, 10},
    {1006, CtlKind::ComboBox, "甲\n乙", ItemStyle::kDropList, 70, 22, 60, 60},
    {1007, CtlKind::Button, "新建", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 40, 40, 10},
    {1008, CtlKind::Edit, "", ItemStyle::kEdit, 50, 40, 60, 12},
    {1009, CtlKind::Edit, "", ItemStyle::kEdit, 50, 56, 60, 12},
};
const DialogTemplate kSplitGroup{253, WS_POPUP, "宋体", 9, 0, 0, 140, 80, "", PackedItems<kSplitGroupItems>};

}  // namespace

// The group's stop stands where its checked button stands in the window's order: Tab from the
// checked 新建 goes on to the field after it, never back up to the combo above it.
TEST(Dialog, TabFromACheckedRadioButtonGoesToTheStopAfterItInTheWindowsOrder) {
    const struct {
        int checked;
        std::vector<int> ring;
    } cases[] = {
        {1005, {1004, 1005, 1006, 1008, 1009}},
        {1007, {1004, 1006, 1007, 1008, 1009}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked);
        PlainDlg dlg(kSplitGroup);
        ASSERT_TRUE(dlg.Create(nullptr));
        ShowActive(dlg);
        dlg.GetDlgItemAs<Button>(c.checked)->SetCheck(BST_CHECKED);
        QWidget* window = dlg.GetWidget();
        FocusIn(dlg.GetDlgItem(c.checked));
        const auto at = size_t(std::find(c.ring.begin(), c.ring.end(), c.checked) - c.ring.begin());
        const size_t n = c.ring.size();
        for (size_t step = 1; step <= n; ++step) {
            PressTab(window);
            ASSERT_EQ(FocusedStop(dlg), c.ring[(at + step) % n]) << "Tab " << step;
        }
        for (size_t step = 1; step <= n; ++step) {
            PressTab(window, true);
            ASSERT_EQ(FocusedStop(dlg), c.ring[(at + n * 2 - step) % n]) << "Shift+Tab " << step;
        }
        EXPECT_EQ(dlg.GetDlgItemAs<Button>(c.checked)->GetCheck(), BST_CHECKED);
    }
}

TEST(Dialog, TabLeavesControlsThatWouldKeepItAndTypedTextShowsWhereItGoes) {
    PlainDlg dlg(kRing);
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    QWidget* window = dlg.GetWidget();
    // From a control that is no stop (the label, the button without WS_TABSTOP): the next stop
    // after it, the last before it.
    const struct {
        int from;
        bool back;
        int to;
    } moves[] = {
        {1000, false, 1065}, {1000, true, IDOK},  {1003, false, IDOK}, {1003, true, 1012},
        // A multi-line edit that keeps Enter takes no Tab; neither do the date picker, the list
        // and the combo box.
        {1030, false, 1031}, {1031, false, 1010}, {1031, true, 1030}, {1010, false, 1012}, {1012, false, IDOK},
    };
    for (const auto& m : moves) {
        FocusIn(dlg.GetDlgItem(m.from));
        ASSERT_EQ(Wnd::GetFocus(), dlg.GetDlgItem(m.from));
        PressTab(window, m.back);
        EXPECT_EQ(FocusedStop(dlg), m.to) << "from " << m.from << (m.back ? " back" : "");
    }
    auto* multi = dlg.GetDlgItemAs<Edit>(1030);
    EXPECT_EQ(multi->GetWindowTextW(), QString()) << "no tab character typed";

    // An in-place editor the list holds as a child: Tab goes on from the list.
    ListCtrl* list = dlg.GetDlgItemAs<ListCtrl>(1010);
    Edit cellEditor;
    ASSERT_TRUE(cellEditor.Create(WS_VISIBLE | ES_AUTOHSCROLL, Rect{2, 20, 80, 36}, list, 0xFFFF));
    FocusIn(&cellEditor);
    QTest::keyClicks(QApplication::focusWidget(), "5");
    PressTab(window);
    EXPECT_EQ(FocusedStop(dlg), 1012);
    FocusIn(&cellEditor);
    PressTab(window, true);
    EXPECT_EQ(FocusedStop(dlg), 1031);

    // Typed text lands in the edit the Tab reached, over what it held.
    dlg.GetDlgItem(1023)->SetWindowTextW(QStringLiteral("旧"));
    FocusIn(dlg.GetDlgItem(1059));
    PressTab(window);
    ASSERT_EQ(FocusedStop(dlg), 1023);
    for (const char digit : {'1', '0', '0', '1'}) QTest::keyClick(window->windowHandle(), digit);
    EXPECT_EQ(dlg.GetDlgItem(1023)->GetWindowTextW(), QStringLiteral("1001"));
    // A stop hidden or disabled meanwhile is passed over; one shown or enabled joins the ring.
    dlg.GetDlgItem(1030)->ShowWindow(SW_HIDE);
    dlg.GetDlgItem(1024)->ShowWindow(SW_SHOW);
    dlg.GetDlgItem(1025)->EnableWindow(TRUE);
    const std::vector<int> after = {1023, 1024, 1025, 1031};
    for (size_t step = 1; step < after.size(); ++step) {
        PressTab(window);
        EXPECT_EQ(FocusedStop(dlg), after[step]);
    }
}

TEST(Dialog, TabInAChildDialogStaysAmongItsOwnControls) {
    // A page in a frame in a top-level window, each with stops of its own.
    static constexpr DlgItemTemplate outerItems[] = {
        {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP, 5, 120, 40, 14},
    };
    static const DialogTemplate outer{253, WS_POPUP, "宋体", 9, 0, 0, 220, 140, "", PackedItems<outerItems>};
    static constexpr DlgItemTemplate frameItems[] = {
        {1001, CtlKind::Edit, "", ItemStyle::kEdit, 2, 2, 50, 12},
    };
    static const DialogTemplate frame{254, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 210, 110, "", PackedItems<frameItems>};
    static constexpr DlgItemTemplate pageItems[] = {
        {1023, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 60, 12},
        {1003, CtlKind::Button, "查询", ItemStyle::kButton, 70, 5, 40, 14},
        {1010, CtlKind::ListCtrl, "", ItemStyle::kReport, 5, 22, 100, 40},
    };
    static const DialogTemplate pageTemplate{255, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 20, 200, 70, "", PackedItems<pageItems>};
    PlainDlg top(outer);
    ASSERT_TRUE(top.Create(nullptr));
    PlainDlg inner(frame);
    ASSERT_TRUE(inner.Create(&top));
    PlainDlg page(pageTemplate);
    ASSERT_TRUE(page.Create(&inner));
    ShowActive(top);
    QWidget* window = top.GetWidget();
    const std::vector<int> ring = {1023, 1003, 1010};
    FocusIn(page.GetDlgItem(1023));
    for (size_t step = 1; step <= ring.size() * 3; ++step) {
        PressTab(window);
        ASSERT_EQ(FocusedStop(page), ring[step % ring.size()]) << "Tab " << step;
    }
    for (size_t step = 1; step <= ring.size() * 3; ++step) {
        PressTab(window, true);
        ASSERT_EQ(FocusedStop(page), ring[(ring.size() * 3 - step) % ring.size()]) << "Shift+Tab " << step;
    }
    // The frame's and the window's own stops are rings of their own.
    FocusIn(inner.GetDlgItem(1001));
    PressTab(window);
    EXPECT_EQ(Wnd::GetFocus(), inner.GetDlgItem(1001));
    FocusIn(top.GetDlgItem(IDOK));
    PressTab(window, true);
    EXPECT_EQ(Wnd::GetFocus(), top.GetDlgItem(IDOK));
}


namespace {

// Groups for the arrow keys: radio buttons with a field, a label, a disabled and a hidden radio
// button among them, a non-automatic radio button and a check box; a check box alone in its
// group; push buttons with a combo box among them.
constexpr DlgItemTemplate kArrowItems[] = {
    {1000, CtlKind::Static, "查找:", WS_VISIBLE | SS_LEFT, 5, 2, 30, 8},
    {-1, CtlKind::GroupBox, "类别", WS_VISIBLE, 5, 10, 230, 34},
    {1065, CtlKind::Button, "户号", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10, 18, 30, 10},
    {1023, CtlKind::Edit, "", ItemStyle::kEdit, 42, 18, 40, 12},
    {1066, CtlKind::Button, "名称", WS_VISIBLE | BS_AUTORADIOBUTTON, 85, 18, 30, 10},
    {1001, CtlKind::Static, "或", WS_VISIBLE | SS_LEFT, 118, 18, 10, 8},
    {1067, CtlKind::Button, "位置", WS_VISIBLE | WS_DISABLED | BS_AUTORADIOBUTTON, 130, 18, 30, 10},
    {1068, CtlKind::Button, "手机", BS_AUTORADIOBUTTON, 165, 18, 30, 10},
    {1069, CtlKind::Button, "电话", WS_VISIBLE | BS_RADIOBUTTON, 10, 30, 30, 10},
    {1070, CtlKind::Button, "全部", WS_VISIBLE | BS_AUTOCHECKBOX, 45, 30, 30, 10},
    {1059, CtlKind::Button, "模糊", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 5, 48, 40, 10},
    {1003, CtlKind::Button, "查询", WS_VISIBLE | WS_TABSTOP | WS_GROUP, 5, 62, 40, 14},
    {1004, CtlKind::Button, "清空", WS_VISIBLE | WS_TABSTOP, 50, 62, 40, 14},
    {1012, CtlKind::ComboBox, "甲\n乙", ItemStyle::kDropList, 95, 62, 50, 60},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 62, 40, 14},
};
const DialogTemplate kArrows{256, WS_POPUP, "宋体", 9, 0, 0, 240, 82, "", PackedItems<kArrowItems>};

class ArrowDlg : public Dialog {
public:
    explicit ArrowDlg(const DialogTemplate& t = kArrows, Wnd* parent = nullptr) : Dialog(t, parent) {}
    std::vector<std::pair<int, int>> commands;

protected:
    BOOL OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        return id == IDOK ? TRUE : Dialog::OnCommand(id, code);
    }
};

int CheckedOf(const Dialog& dialog, std::initializer_list<int> ids) {
    for (int id : ids) {
        if (dialog.GetDlgItemAs<Button>(id)->GetCheck() == BST_CHECKED) return id;
    }
    return 0;
}

}  // namespace

TEST(Dialog, ArrowsMoveRoundTheButtonsOfTheGroupAndCheckTheAutoRadioButtonsTheyReach) {
    ArrowDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    dlg.GetDlgItemAs<Button>(1065)->SetCheck(BST_CHECKED);
    QWidget* window = dlg.GetWidget();
    FocusIn(dlg.GetDlgItem(1065));
    // Each key from where the last left the focus: the field, the labels, the disabled and the
    // hidden radio button are passed over, the group's ends joined; only an automatic radio
    // button is checked, and its parent told, once.
    const struct {
        Qt::Key key;
        int focus;
        int checked;
        bool told;
    } presses[] = {
        {Qt::Key_Down, 1066, 1066, true},  {Qt::Key_Right, 1069, 1066, false}, {Qt::Key_Down, 1070, 1066, false},
        {Qt::Key_Down, 1065, 1065, true},  {Qt::Key_Up, 1070, 1065, false},    {Qt::Key_Left, 1069, 1065, false},
        {Qt::Key_Up, 1066, 1066, true},    {Qt::Key_Left, 1065, 1065, true},   {Qt::Key_Right, 1066, 1066, true},
    };
    for (const auto& p : presses) {
        const int from = FocusedStop(dlg);
        dlg.commands.clear();
        QTest::keyClick(window->windowHandle(), p.key);
        SCOPED_TRACE(testing::Message() << "key " << p.key << " from " << from);
        ASSERT_EQ(FocusedStop(dlg), p.focus);
        EXPECT_TRUE(QApplication::focusWidget()->isVisible());
        EXPECT_EQ(CheckedOf(dlg, {1065, 1066, 1067, 1068, 1069}), p.checked);
        const std::vector<std::pair<int, int>> told = {{p.focus, int(BN_CLICKED)}};
        EXPECT_EQ(dlg.commands, (p.told ? told : std::vector<std::pair<int, int>>{}));
    }
    EXPECT_EQ(dlg.GetDlgItemAs<Button>(1070)->GetCheck(), BST_UNCHECKED) << "a check box reached is not ticked";

    // Alone in its group: the focus stays and nothing changes.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) {
        FocusIn(dlg.GetDlgItem(1059));
        QTest::keyClick(window->windowHandle(), key);
        EXPECT_EQ(FocusedStop(dlg), 1059) << key;
        EXPECT_EQ(dlg.GetDlgItemAs<Button>(1059)->GetCheck(), BST_UNCHECKED);
    }

    // Push buttons: round them, past the combo box, pressing none.
    dlg.commands.clear();
    FocusIn(dlg.GetDlgItem(1003));
    const std::vector<int> pushRing = {1003, 1004, IDOK};
    for (size_t step = 1; step <= pushRing.size() * 2; ++step) {
        QTest::keyClick(window->windowHandle(), step % 2 ? Qt::Key_Right : Qt::Key_Down);
        ASSERT_EQ(FocusedStop(dlg), pushRing[step % pushRing.size()]) << step;
    }
    for (size_t step = 1; step <= pushRing.size(); ++step) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Left);
        ASSERT_EQ(FocusedStop(dlg), pushRing[(pushRing.size() - step) % pushRing.size()]) << step;
    }
    EXPECT_TRUE(dlg.commands.empty());
    EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST(Dialog, FieldsKeepTheArrowKeysAndArrowsFromAButtonPassThemOver) {
    ArrowDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    QWidget* window = dlg.GetWidget();
    // From the radio button before the edit and from the push button before the combo box.
    for (const auto& [from, to] : {std::pair{1065, 1066}, std::pair{1004, IDOK}}) {
        FocusIn(dlg.GetDlgItem(from));
        QTest::keyClick(window->windowHandle(), Qt::Key_Right);
        EXPECT_EQ(FocusedStop(dlg), to) << from;
    }
    dlg.GetDlgItemAs<Button>(1066)->SetCheck(BST_UNCHECKED);
    FocusIn(dlg.GetDlgItem(1023));
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    QTest::keyClick(window->windowHandle(), Qt::Key_Left);
    QTest::keyClick(window->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(FocusedStop(dlg), 1023);
    QTest::keyClicks(QApplication::focusWidget(), "X");
    EXPECT_EQ(dlg.GetDlgItemText(1023), QByteArray("aXb")) << "Left moved the edit's cursor";

    auto* combo = dlg.GetDlgItemAs<ComboBox>(1012);
    combo->SetCurSel(0);
    FocusIn(combo);
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(FocusedStop(dlg), 1012);
    EXPECT_EQ(combo->GetCurSel(), 1) << "Down chose the next entry";
    EXPECT_EQ(CheckedOf(dlg, {1065, 1066}), 0) << "no radio button checked from elsewhere";
}

TEST(Dialog, ArrowsInAChildDialogStayAmongItsOwnGroup) {
    // A page with two radio buttons in a pop-up with buttons of its own before and after it.
    static constexpr DlgItemTemplate outerItems[] = {
        {1001, CtlKind::Button, "前", WS_VISIBLE | WS_TABSTOP, 5, 5, 40, 14},
        {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP, 5, 120, 40, 14},
    };
    static const DialogTemplate outer{257, WS_POPUP, "宋体", 9, 0, 0, 220, 140, "", PackedItems<outerItems>};
    static constexpr DlgItemTemplate pageItems[] = {
        {1065, CtlKind::Button, "新建", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 5, 40, 10},
        {1066, CtlKind::Button, "历史", WS_VISIBLE | BS_AUTORADIOBUTTON, 50, 5, 40, 10},
    };
    static const DialogTemplate pageTemplate{258, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 25, 200, 70, "", PackedItems<pageItems>};
    ArrowDlg top(outer);
    ASSERT_TRUE(top.Create(nullptr));
    ArrowDlg page(pageTemplate);
    ASSERT_TRUE(page.Create(&top));
    ShowActive(top);
    QWidget* window = top.GetWidget();
    FocusIn(page.GetDlgItem(1065));
    for (const auto& [key, to] : {std::pair{Qt::Key_Up, 1066}, std::pair{Qt::Key_Up, 1065}, std::pair{Qt::Key_Right, 1066},
                                  std::pair{Qt::Key_Down, 1065}, std::pair{Qt::Key_Left, 1066}}) {
        QTest::keyClick(window->windowHandle(), key);
        ASSERT_EQ(FocusedStop(page), to) << key;
        EXPECT_EQ(CheckedOf(page, {1065, 1066}), to);
    }
    EXPECT_TRUE(top.commands.empty()) << "the pop-up is told nothing";
    EXPECT_EQ(page.commands.size(), 5u);
}

// A window's own key handling comes before the dialog's default handling, as on Windows: a
// pop-up that turns Enter into an action of its own takes it even from a focused button, and a
// page that swallows Enter presses none of its buttons. Under the default handling alone, pop-up
// or page, Enter presses the focused push button.
TEST(Dialog, AWindowsOwnEnterComesBeforeTheFocusedButton) {
    static constexpr DlgItemTemplate popupItems[] = {
        {1001, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 60, 12},
        {1002, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP, 5, 120, 40, 14},
    };
    static const DialogTemplate popupTemplate{259, WS_POPUP, "宋体", 9, 0, 0, 220, 140, "", PackedItems<popupItems>};
    static constexpr DlgItemTemplate pageItems[] = {
        {1023, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 60, 12},
        {1003, CtlKind::Button, "查询", WS_VISIBLE | WS_TABSTOP, 70, 5, 40, 14},
        {1004, CtlKind::Button, "停用", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 115, 5, 40, 14},
    };
    static const DialogTemplate pageTemplate{260, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 25, 200, 70, "", PackedItems<pageItems>};
    enum class Keys { kOwnEnter, kSwallowed, kDefault };
    struct KeyDlg : ArrowDlg {
        using ArrowDlg::ArrowDlg;
        Keys keys = Keys::kDefault;
        int ownEnters = 0;
        BOOL PreTranslateMessage(MSG& msg) override {
            if (keys != Keys::kDefault && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
                if (keys == Keys::kOwnEnter) ++ownEnters;
                return TRUE;
            }
            return ArrowDlg::PreTranslateMessage(msg);
        }
    };
    const struct {
        const char* name;
        Keys popupKeys;
        Keys pageKeys;
        bool onPage;
        int focus;
        std::vector<std::pair<int, int>> commands;
        int ownEnters;
    } cases[] = {
        {"own Enter, on its button", Keys::kOwnEnter, Keys::kSwallowed, false, 1002, {}, 1},
        {"own Enter, in its field", Keys::kOwnEnter, Keys::kSwallowed, false, 1001, {}, 1},
        {"swallowing page, on its button", Keys::kOwnEnter, Keys::kSwallowed, true, 1003, {}, 0},
        {"swallowing page, in its field", Keys::kOwnEnter, Keys::kSwallowed, true, 1023, {}, 0},
        {"default pop-up, on its button", Keys::kDefault, Keys::kDefault, false, 1002, {{1002, int(BN_CLICKED)}}, 0},
        {"default page, on its button", Keys::kDefault, Keys::kDefault, true, 1003, {{1003, int(BN_CLICKED)}}, 0},
    };
    for (const auto& c : cases) {
        KeyDlg popup(popupTemplate);
        popup.keys = c.popupKeys;
        ASSERT_TRUE(popup.Create(nullptr));
        KeyDlg page(pageTemplate, &popup);
        page.keys = c.pageKeys;
        ASSERT_TRUE(page.Create(&popup));
        ShowActive(popup);
        KeyDlg* dialog = c.onPage ? &page : &popup;
        FocusIn(dialog->GetDlgItem(c.focus));
        QTest::keyClick(popup.GetWidget()->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(dialog->commands, c.commands) << c.name;
        EXPECT_EQ(popup.ownEnters, c.ownEnters) << c.name;
        EXPECT_EQ(popup.commands.size() + page.commands.size(), c.commands.size()) << c.name;
        EXPECT_TRUE(popup.IsWindowVisible()) << c.name;
        // A disabled button takes no press, even when told directly.
        MSG enter;
        enter.hwnd = page.GetDlgItem(1004)->GetSafeHwnd();
        enter.message = WM_KEYDOWN;
        enter.wParam = VK_RETURN;
        EXPECT_FALSE(page.PressFocusedButton(enter));
        page.DestroyWindow();
        popup.DestroyWindow();
    }
}

// Enter from a field of a modeless pop-up holding typed input ends nothing: its end would hand
// the text to no one. A button for Enter still does its work; a modal dialog's OK hands its fields
// to its caller, so there Enter ends it as ever; a field that no one typed into leaves Enter its
// end; what a dialog says is saved is no longer held.
TEST(Dialog, EnterFromAFieldEndsNoModelessDialogHoldingTypedInput) {
    static constexpr DlgItemTemplate plainItems[] = {
        {1001, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 60, 12},
        {1005, CtlKind::ComboBox, "甲\n乙", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 5, 25, 60, 60},
        {1006, CtlKind::Button, "关闭", WS_VISIBLE | WS_TABSTOP, 5, 120, 40, 14},
    };
    static const DialogTemplate plainTemplate{262, WS_POPUP, "宋体", 9, 0, 0, 220, 140, "", PackedItems<plainItems>};
    static constexpr DlgItemTemplate savingItems[] = {
        {1001, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 60, 12},
        {1005, CtlKind::ComboBox, "甲\n乙", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 5, 25, 60, 60},
        {1007, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 120, 40, 14},
    };
    static const DialogTemplate savingTemplate{263, WS_POPUP, "宋体", 9, 0, 0, 220, 140, "", PackedItems<savingItems>};
    // The saving dialog's button ends it, as a save that ends at once would.
    struct Saving : Dialog {
        using Dialog::Dialog;
        std::vector<std::pair<int, int>> commands;
        BOOL OnCommand(int id, int code) override {
            if (code == int(BN_CLICKED)) commands.emplace_back(id, code);
            if (id == 1007 && code == int(BN_CLICKED)) {
                EndDialog(IDOK);
                return TRUE;
            }
            return Dialog::OnCommand(id, code);
        }
    };
    enum class Typing { kNone, kEdit, kCombo, kSaved };
    const struct {
        const char* name;
        const DialogTemplate* tpl;
        bool modal;
        Typing typing;
        bool ends;
        std::vector<std::pair<int, int>> commands;
    } cases[] = {
        {"modeless, typed in the edit", &plainTemplate, false, Typing::kEdit, false, {}},
        {"modeless, typed in the combo", &plainTemplate, false, Typing::kCombo, false, {}},
        {"modeless, nothing typed", &plainTemplate, false, Typing::kNone, true, {{IDOK, int(BN_CLICKED)}}},
        {"modeless, typed and saved", &plainTemplate, false, Typing::kSaved, true, {{IDOK, int(BN_CLICKED)}}},
        {"modeless with a default button, typed", &savingTemplate, false, Typing::kEdit, false, {{1007, int(BN_CLICKED)}}},
        {"modeless with a default button, nothing typed", &savingTemplate, false, Typing::kNone, true, {{1007, int(BN_CLICKED)}}},
        {"modal, typed", &plainTemplate, true, Typing::kEdit, true, {{IDOK, int(BN_CLICKED)}}},
    };
    struct Savable : Saving {
        using Saving::Saving;
        void Saved() { MarkInputSaved(); }
    };
    for (const auto& c : cases) {
        Savable dlg(*c.tpl);
        bool ended = false;
        QByteArray typed;
        const auto press = [&](Dialog& d) {
            QApplication::setActiveWindow(d.GetWidget());
            if (c.typing == Typing::kCombo) {
                auto* combo = d.GetDlgItemAs<ComboBox>(1005);
                FocusIn(combo);
                QTest::keyClicks(QApplication::focusWidget(), "12");
                typed = combo->GetWindowText();
            } else {
                Edit* edit = d.GetDlgItemAs<Edit>(1001);
                FocusIn(edit);
                if (c.typing != Typing::kNone) QTest::keyClicks(QApplication::focusWidget(), "12");
                if (c.typing == Typing::kSaved) dlg.Saved();
                typed = edit->GetWindowText();
            }
            EXPECT_EQ(d.HoldsUnsavedInput(), c.typing == Typing::kEdit || c.typing == Typing::kCombo) << c.name;
            QTest::keyClick(d.GetWidget()->windowHandle(), Qt::Key_Return);
            ended = !d.IsWindowVisible();
        };
        if (c.modal) {
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                press(d);
                if (d.GetResult() != IDOK) d.EndDialog(-7);
            });
            EXPECT_EQ(dlg.DoModal(), c.ends ? IDOK : -7) << c.name;
            EXPECT_EQ(dlg.commands, c.commands) << c.name;
            continue;
        }
        ASSERT_TRUE(dlg.Create(nullptr));
        dlg.ShowWindow(SW_SHOW);
        press(dlg);
        EXPECT_EQ(ended, c.ends) << c.name;
        EXPECT_EQ(dlg.commands, c.commands) << c.name;
        const QByteArray now = c.typing == Typing::kCombo ? dlg.GetDlgItem(1005)->GetWindowText() : dlg.GetDlgItemText(1001);
        EXPECT_EQ(now, typed) << c.name;
        if (c.typing == Typing::kEdit || c.typing == Typing::kCombo) EXPECT_TRUE(typed.endsWith("12")) << c.name;
        // Its end gives the input up: Enter ends it once it shows again.
        if (!ended) {
            dlg.EndDialog(IDCANCEL);
            EXPECT_FALSE(dlg.HoldsUnsavedInput()) << c.name;
        }
        dlg.DestroyWindow();
    }
}

namespace {

// A form of every kind of field a reply fills, and the record it shows.
constexpr DlgItemTemplate kFormItems[] = {
    {1001, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 60, 12},
    {1002, CtlKind::Edit, "", ItemStyle::kEdit, 5, 20, 60, 12},
    {1003, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 5, 35, 60, 60},
    {1004, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 70, 35, 60, 60},
    {1005, CtlKind::Button, "销户", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 50, 60, 10},
    {1006, CtlKind::Button, "甲", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 62, 30, 10},
    {1007, CtlKind::Button, "乙", WS_VISIBLE | BS_AUTORADIOBUTTON, 40, 62, 30, 10},
    {1008, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | DTS_SHORTDATEFORMAT, 5, 75, 60, 12},
};
const DialogTemplate kFormTemplate{266, WS_POPUP, "宋体", 9, 0, 0, 220, 100, "", PackedItems<kFormItems>};

struct FormRecord {
    QByteArray a, b, typed;
    int pick = 0, check = BST_UNCHECKED, radio = 0;
    QDateTime date;
};

}  // namespace

// A reply to a request marked to keep the window's typing (a reload of the record on screen)
// fills only the fields the user has not changed since the last save: what was typed, chosen,
// ticked, checked or picked stays, every other field takes the reply's value, and the reply's
// own writes are never the user's input. A reply reporting a save marks the input saved, and
// the next reload fills every field; a write outside a reply (the user's own choice of a row)
// fills the field as ever and counts as its load.
TEST(Dialog, AReloadFillsOnlyTheFieldsTheUserHasNotChangedSinceTheLastSave) {
    // Each reply fills the record in: the edits, the check box, the radio group and the date
    // through the data exchange, the combos refilled and selected, the second edit once more
    // by hand.
    struct Reloading : Dialog {
        using Dialog::Dialog;
        FormRecord record;
        bool reportsSave = false;
        void Saved(InputMark mark) { MarkInputSaved(mark); }
        void DoDataExchange(DataExchange& dx) override {
            DDX_Text(dx, 1001, record.a);
            DDX_Text(dx, 1002, record.b);
            DDX_Check(dx, 1005, record.check);
            DDX_Radio(dx, 1006, record.radio);
            DDX_DateTimeCtrl(dx, 1008, record.date);
        }
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg != WM_NET_REPLY) return Dialog::WindowProc(msg, wParam, lParam);
            if (reportsSave) MarkAnsweredInputSaved();
            GetDlgItemAs<ComboBox>(1003)->ResetContentWith({{Gbk("甲"), 1}, {Gbk("乙"), 2}, {Gbk("丙"), 3}}, 0);
            GetDlgItemAs<ComboBox>(1003)->SetCurSel(record.pick);
            GetDlgItemAs<ComboBox>(1004)->SetWindowText(record.typed);
            UpdateData(FALSE);
            SetDlgItemText(1002, record.b);
            return 0;
        }
    };
    Reloading dlg(kFormTemplate);
    ASSERT_TRUE(dlg.Create(nullptr));
    testutil::ShowActive(dlg);
    const auto reply = [&] { SendReply(dlg.GetSafeHwnd(), 0, 0, true); };
    const QDateTime loadedDate(QDate(2024, 3, 1), QTime(8, 0, 0));
    dlg.record = FormRecord{"a1", "b1", "c1", 0, BST_UNCHECKED, 0, loadedDate};
    reply();
    EXPECT_FALSE(dlg.HoldsUnsavedInput());
    auto* edit = dlg.GetDlgItemAs<Edit>(1001);
    auto* list = dlg.GetDlgItemAs<ComboBox>(1003);
    auto* typedCombo = dlg.GetDlgItemAs<ComboBox>(1004);
    auto* check = dlg.GetDlgItemAs<Button>(1005);
    auto* second = dlg.GetDlgItemAs<Button>(1007);
    auto* picker = dlg.GetDlgItemAs<DateTimeCtrl>(1008);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(typedCombo->GetWindowText(), "c1");

    // The user types, chooses, ticks, checks and picks.
    FocusIn(edit);
    QTest::keyClicks(edit->LineEdit(), "x");
    FocusIn(list);
    QTest::keyClick(list->GetWidget(), Qt::Key_Down);
    ASSERT_EQ(list->GetCurSel(), 1);
    FocusIn(typedCombo);
    QTest::keyClicks(typedCombo->QtCombo()->lineEdit(), "y");
    FocusIn(check);
    check->Click();
    FocusIn(second);
    second->Click();
    FocusIn(picker);
    picker->QtEdit()->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker->GetWidget(), Qt::Key_Up);
    const QDateTime picked(QDate(2024, 3, 2), QTime(8, 0, 0));
    ASSERT_EQ(picker->GetTime(), picked);
    const Dialog::InputMark beforeSecond = Dialog::CurrentInputMark();
    for (Control* c : std::initializer_list<Control*>{edit, list, typedCombo, check, second, picker}) {
        EXPECT_TRUE(c->ChangedByUser()) << c->GetDlgCtrlID();
    }
    // The second edit, focused, is written by the reply only.
    FocusIn(dlg.GetDlgItem(1002));
    EXPECT_TRUE(dlg.HoldsUnsavedInput());

    dlg.record = FormRecord{"a2", "b2", "c2", 2, BST_UNCHECKED, 0, loadedDate.addDays(10)};
    reply();
    EXPECT_EQ(dlg.GetDlgItemText(1001), "a1x");
    EXPECT_EQ(dlg.GetDlgItemText(1002), "b2");
    EXPECT_FALSE(dlg.GetDlgItemAs<Edit>(1002)->ChangedByUser()) << "a reply's write is no input of the user's";
    EXPECT_EQ(list->GetCurSel(), 1) << "the refilled list keeps the entry chosen";
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(typedCombo->GetWindowText(), "c1y");
    EXPECT_EQ(check->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dlg.GetDlgItemAs<Button>(1006)->GetCheck(), BST_UNCHECKED) << "the radio group is one value";
    EXPECT_EQ(second->GetCheck(), BST_CHECKED);
    EXPECT_EQ(picker->GetTime(), picked);
    EXPECT_TRUE(dlg.HoldsUnsavedInput());

    // A save of what was there before the last change: that change is still the user's.
    FocusIn(edit);
    QTest::keyClicks(edit->LineEdit(), "z");
    dlg.Saved(beforeSecond);
    EXPECT_TRUE(edit->ChangedByUser());
    EXPECT_FALSE(list->ChangedByUser());
    EXPECT_TRUE(dlg.HoldsUnsavedInput());
    reply();
    EXPECT_EQ(dlg.GetDlgItemText(1001), "a1xz");
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg.GetDlgItemAs<Button>(1006)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(picker->GetTime(), loadedDate.addDays(10));

    // A reply that reports the save: every field takes the reload.
    dlg.reportsSave = true;
    dlg.record = FormRecord{"a3", "b3", "c3", 1, BST_CHECKED, 1, loadedDate};
    reply();
    EXPECT_FALSE(dlg.HoldsUnsavedInput());
    EXPECT_EQ(dlg.GetDlgItemText(1001), "a3");
    EXPECT_EQ(typedCombo->GetWindowText(), "c3");
    EXPECT_FALSE(edit->ChangedByUser());

    // Outside a reply the program's write fills a typed field, as the user's own choice does,
    // and loads it: the next reload fills it too.
    dlg.reportsSave = false;
    FocusIn(edit);
    QTest::keyClicks(edit->LineEdit(), "w");
    dlg.record.a = "row";
    dlg.UpdateData(FALSE);
    EXPECT_EQ(dlg.GetDlgItemText(1001), "row");
    EXPECT_FALSE(edit->ChangedByUser());
    dlg.record.a = "a4";
    reply();
    EXPECT_EQ(dlg.GetDlgItemText(1001), "a4");
    dlg.DestroyWindow();
}

// A reply is a load unless its request was marked to keep the window's typing: a load writes
// every field the user changed (through the data exchange, the combos' fills and selections, the
// check, radio and date setters alike) and forgets the change, so the next marked reply fills
// the field again; a load that writes just what was typed leaves it the user's, as a write
// outside a reply does. The mark holds for its own reply
// only: a load delivered inside a marked reply, or a load of another window meanwhile, goes by
// its own kind, and the marked reply around goes on keeping what is still the user's.
TEST(Dialog, ALoadWritesEveryFieldAndForgetsTheTypingAMarkedReplyKeepsIt) {
    struct Filling : Dialog {
        using Dialog::Dialog;
        FormRecord record;
        std::function<void()> before;  // run inside the reply, before it writes
        std::vector<bool> kinds;       // per reply: a reload (true) or a load
        void DoDataExchange(DataExchange& dx) override {
            DDX_Text(dx, 1001, record.a);
            DDX_Check(dx, 1005, record.check);
            DDX_Radio(dx, 1006, record.radio);
            DDX_DateTimeCtrl(dx, 1008, record.date);
        }
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg != WM_NET_REPLY) return Dialog::WindowProc(msg, wParam, lParam);
            kinds.push_back(GetDlgItem(1001)->IsTakingReload());
            EXPECT_NE(GetDlgItem(1001)->IsTakingReload(), GetDlgItem(1001)->IsTakingLoad());
            if (auto run = std::exchange(before, nullptr)) run();
            GetDlgItemAs<ComboBox>(1003)->ResetContentWith({{Gbk("甲"), 1}, {Gbk("乙"), 2}, {Gbk("丙"), 3}}, 0);
            GetDlgItemAs<ComboBox>(1003)->SetCurSel(record.pick);
            GetDlgItemAs<ComboBox>(1004)->SetWindowText(record.typed);
            SetDlgItemText(1002, record.b);
            UpdateData(FALSE);
            return 0;
        }
    };
    Filling dlg(kFormTemplate);
    ASSERT_TRUE(dlg.Create(nullptr));
    testutil::ShowActive(dlg);
    auto* edit = dlg.GetDlgItemAs<Edit>(1001);
    auto* second = dlg.GetDlgItemAs<Edit>(1002);
    auto* list = dlg.GetDlgItemAs<ComboBox>(1003);
    auto* typedCombo = dlg.GetDlgItemAs<ComboBox>(1004);
    auto* check = dlg.GetDlgItemAs<Button>(1005);
    auto* radio = dlg.GetDlgItemAs<Button>(1007);
    auto* picker = dlg.GetDlgItemAs<DateTimeCtrl>(1008);
    const QDateTime day(QDate(2024, 3, 1), QTime(8, 0, 0));
    const std::vector<Control*> fields{edit, second, list, typedCombo, check, radio, picker};
    // The user changes every field.
    const auto change = [&] {
        FocusIn(edit);
        QTest::keyClicks(edit->LineEdit(), "x");
        FocusIn(second);
        QTest::keyClicks(second->LineEdit(), "y");
        FocusIn(list);
        QTest::keyClick(list->GetWidget(), list->GetCurSel() == 2 ? Qt::Key_Up : Qt::Key_Down);
        FocusIn(typedCombo);
        QTest::keyClicks(typedCombo->QtCombo()->lineEdit(), "z");
        FocusIn(check);
        check->Click();
        FocusIn(radio);
        radio->Click();
        FocusIn(picker);
        picker->QtEdit()->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker->GetWidget(), Qt::Key_Up);
        for (Control* c : fields) ASSERT_TRUE(c->ChangedByUser()) << c->GetDlgCtrlID();
    };
    const auto shows = [&](const FormRecord& r, const char* when) {
        EXPECT_EQ(dlg.GetDlgItemText(1001), r.a) << when;
        EXPECT_EQ(dlg.GetDlgItemText(1002), r.b) << when;
        EXPECT_EQ(list->GetCurSel(), r.pick) << when;
        EXPECT_EQ(typedCombo->GetWindowText(), r.typed) << when;
        EXPECT_EQ(check->GetCheck(), r.check) << when;
        EXPECT_EQ(radio->GetCheck(), r.radio == 1 ? BST_CHECKED : BST_UNCHECKED) << when;
        EXPECT_EQ(picker->GetTime(), r.date) << when;
    };
    const FormRecord first{"a1", "b1", "c1", 0, BST_UNCHECKED, 0, day};
    dlg.record = first;
    ::SendMessage(dlg.GetSafeHwnd(), WM_NET_REPLY, 0, 0);
    shows(first, "the first load");

    // A load of another record: every field shows it and nothing typed stays the user's.
    change();
    const FormRecord other{"a2", "b2", "c2", 2, BST_UNCHECKED, 0, day.addDays(5)};
    dlg.record = other;
    SendReply(dlg.GetSafeHwnd(), 0, 0, false);
    shows(other, "a load after typing");
    for (Control* c : fields) EXPECT_FALSE(c->ChangedByUser()) << c->GetDlgCtrlID();
    EXPECT_TRUE(dlg.HoldsUnsavedInput()) << "nothing was saved";

    // A marked reply keeps every field the user changed.
    change();
    dlg.record = FormRecord{"a3", "b3", "c3", 0, BST_UNCHECKED, 0, day};
    SendReply(dlg.GetSafeHwnd(), 0, 0, true);
    shows(FormRecord{"a2x", "b2y", "c2z", 1, BST_CHECKED, 1, day.addDays(6)}, "a marked reply");

    // A load that writes just what was typed leaves it the user's: a marked reply keeps it. The
    // combo it refills is a new list: the entry chosen is the program's.
    const FormRecord typed{"a2x", "b2y", "c2z", 1, BST_CHECKED, 1, day.addDays(6)};
    dlg.record = typed;
    ::SendMessage(dlg.GetSafeHwnd(), WM_NET_REPLY, 0, 0);
    for (Control* c : fields) EXPECT_EQ(c->ChangedByUser(), c != list) << c->GetDlgCtrlID();
    dlg.record = FormRecord{"a4", "b4", "c4", 2, BST_UNCHECKED, 0, day};
    SendReply(dlg.GetSafeHwnd(), 0, 0, true);
    shows(FormRecord{"a2x", "b2y", "c2z", 2, BST_CHECKED, 1, day.addDays(6)}, "a marked reply after a load of the same values");
    // A load of other values forgets them all: the next marked reply fills every field.
    dlg.record = first;
    ::SendMessage(dlg.GetSafeHwnd(), WM_NET_REPLY, 0, 0);
    for (Control* c : fields) EXPECT_FALSE(c->ChangedByUser()) << c->GetDlgCtrlID();
    const FormRecord reloaded{"a4", "b4", "c4", 2, BST_UNCHECKED, 0, day};
    dlg.record = reloaded;
    SendReply(dlg.GetSafeHwnd(), 0, 0, true);
    shows(reloaded, "a marked reply after a load");

    // Inside a marked reply, a load of the same window goes by its own kind and a load of
    // another window changes nothing here.
    change();
    Filling elsewhere(kFormTemplate);
    ASSERT_TRUE(elsewhere.Create(nullptr));
    elsewhere.record = first;
    dlg.before = [&] {
        SendReply(elsewhere.GetSafeHwnd(), 0, 0, false);
        EXPECT_TRUE(edit->ChangedByUser()) << "another window's load";
        EXPECT_TRUE(edit->IsTakingReload());
        dlg.record = other;
        dlg.before = nullptr;
        ::SendMessage(dlg.GetSafeHwnd(), WM_NET_REPLY, 0, 0);
        EXPECT_TRUE(edit->IsTakingReload()) << "the marked reply around goes on";
    };
    SendReply(dlg.GetSafeHwnd(), 0, 0, true);
    shows(other, "a load inside a marked reply");
    EXPECT_EQ(dlg.kinds, (std::vector<bool>{false, false, true, false, true, false, true, true, false}));
    EXPECT_EQ(elsewhere.kinds, std::vector<bool>{false});
    EXPECT_FALSE(edit->IsTakingReply());
    elsewhere.DestroyWindow();
    dlg.DestroyWindow();
}

// A focused control that is disabled keeps the focus from every other control: no button takes
// it, so neither Enter nor Space presses one, and no field takes the keys; enabled again, it has
// the focus back, unless the user put it elsewhere meanwhile.
TEST(Dialog, ADisabledFocusedControlHandsTheFocusToNoOtherControl) {
    static constexpr DlgItemTemplate items[] = {
        {1001, CtlKind::Edit, "", ItemStyle::kEdit, 5, 5, 60, 12},
        {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP, 5, 120, 40, 14},
        {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 55, 120, 40, 14},
    };
    static const DialogTemplate tpl{264, WS_POPUP, "宋体", 9, 0, 0, 220, 140, "", PackedItems<items>};
    struct NoEnter : ArrowDlg {
        using ArrowDlg::ArrowDlg;
        BOOL PreTranslateMessage(MSG& msg) override {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) return TRUE;
            return ArrowDlg::PreTranslateMessage(msg);
        }
    };
    for (const bool movedMeanwhile : {false, true}) {
        NoEnter dlg(tpl);
        ASSERT_TRUE(dlg.Create(nullptr));
        ShowActive(dlg);
        Wnd* ok = dlg.GetDlgItem(IDOK);
        FocusIn(ok);
        ok->EnableWindow(FALSE);
        const Wnd* focus = Wnd::GetFocus();
        EXPECT_TRUE(focus == nullptr || focus == &dlg) << "the focus went to " << (focus ? focus->GetDlgCtrlID() : 0);
        QWindow* window = dlg.GetWidget()->windowHandle();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A}) QTest::keyClick(window, key);
        EXPECT_TRUE(dlg.commands.empty()) << movedMeanwhile;
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(dlg.GetDlgItemText(1001), QByteArray());
        if (movedMeanwhile) FocusIn(dlg.GetDlgItem(1001));
        ok->EnableWindow(TRUE);
        EXPECT_EQ(Wnd::GetFocus(), movedMeanwhile ? dlg.GetDlgItem(1001) : ok) << movedMeanwhile;
        dlg.DestroyWindow();
    }
}

// Return and Esc in a dropped list are the list's: Return picks the highlighted entry, Esc keeps
// the chosen one, and neither reaches the dialog (its default button, IDCANCEL).
TEST(Dialog, ReturnAndEscInADroppedListEndOnlyTheList) {
    for (const auto& [key, selected] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Escape, 0}}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Esc");
        PlainDlg dlg(kRing);
        ASSERT_TRUE(dlg.Create(nullptr));
        ShowActive(dlg);
        auto* combo = dlg.GetDlgItemAs<ComboBox>(1012);
        combo->SetCurSel(0);
        FocusIn(combo);
        QWindow* window = dlg.GetWidget()->windowHandle();
        QTest::keyClick(window, Qt::Key_F4);
        ASSERT_TRUE(testutil::WaitUntil([&] { return combo->GetDroppedState() != FALSE; }));
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, key);
        EXPECT_FALSE(combo->GetDroppedState());
        EXPECT_EQ(combo->GetCurSel(), selected);
        EXPECT_TRUE(dlg.IsWindowVisible()) << "the dialog goes on";
        EXPECT_EQ(Wnd::GetFocus(), combo) << "the box keeps the focus";
    }
}

TEST(Dialog, TabInADroppedListClosesItAndGoesOnFromTheBox) {
    PlainDlg dlg(kRing);
    ASSERT_TRUE(dlg.Create(nullptr));
    ShowActive(dlg);
    auto* combo = dlg.GetDlgItemAs<ComboBox>(1012);
    combo->SetCurSel(0);
    for (const auto& [back, to] : {std::pair{false, IDOK}, std::pair{true, 1010}}) {
        FocusIn(combo);
        combo->ShowDropDown(TRUE);
        ASSERT_TRUE(testutil::WaitUntil([&] { return combo->GetDroppedState() != FALSE; }));
        PressTab(dlg.GetWidget(), back);
        EXPECT_FALSE(combo->GetDroppedState());
        // The dialog's own focus: which window is active once the list's window is gone is the
        // window system's matter.
        EXPECT_EQ(dlg.GetWidget()->focusWidget(), dlg.GetDlgItem(to)->GetWidget()) << (back ? "Shift+Tab" : "Tab");
        EXPECT_EQ(combo->GetCurSel(), 0) << "the choice stays";
    }
}
