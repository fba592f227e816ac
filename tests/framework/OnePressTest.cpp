// One press sends once: a button whose press sent a request takes no second press until the
// answer, its message and the reload it started have been handled, nor within the double-click
// interval after it, on a page and on a pop-up that the busy state leaves usable; the answer's
// message is modal over the window that asked, and a click on that window leaves the keyboard
// with the message. A double click is made as ModuleTest makes it, with the server answering at
// once.
#include "Button.h"
#include "CKORVELDlg.h"
#include "DevServer.h"
#include "MessageBoxHook.h"
#include "Dlg_Message.h"
#include "Gbk.h"
#include "MainLink.h"
#include "ModuleTest.h"
#include "OutcomeRow.h"
#include "PressHold.h"
#include "ResultSetBuilder.h"
#include "SkinDialog.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testutil::Gbk;

constexpr uint32_t kOnePressTreeRoot = 98124;
constexpr int kOnePressNode = 98134;
constexpr uint32_t kOnePressSave = 98144;
constexpr uint32_t kOnePressReload = 98154;
constexpr int kOnePressSaveId = 1003;

constexpr DlgItemTemplate kOnePressPageItems[] = {
    {1000, CtlKind::Static, "测试->单击页面", WS_VISIBLE | SS_LEFT, 40, 20, 150, 10},
    {kOnePressSaveId, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP, 40, 40, 50, 14},
};
const DialogTemplate kOnePressPageTemplate{925, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", PackedItems<kOnePressPageItems>};
constexpr DlgItemTemplate kOnePressPopupItems[] = {
    {1005, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
    {kOnePressSaveId, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP, 40, 60, 50, 14},
};
const DialogTemplate kOnePressPopupTemplate{926, WS_POPUP, "宋体", 9, 0, 0, 200, 120, "",
                                            PackedItems<kOnePressPopupItems>};
const DialogTemplate kOnePressWndTemplate{927, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};
const DialogTemplate kOnePressFrameTemplate{928, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 300, 200, "", {}};

// What a saving window does with its answer: the message, then the reload.
struct OnePressAnswers {
    int saves = 0;
    int reloads = 0;
};

// A page that saves with 保存: the outcome shown, then its list reloaded.
class OnePressPage : public ModulePage {
public:
    OnePressPage() : ModulePage(kOnePressPageTemplate) {}
    OnePressAnswers answers;

protected:
    BOOL OnCommand(int id, int code) override {
        if (id == kOnePressSaveId && code == int(BN_CLICKED)) return SendSimple(kOnePressSave);
        return ModulePage::OnCommand(id, code);
    }
    void OnReply(uint32_t code, const uint8_t* data, int length) override {
        if (code == kOnePressReload) ++answers.reloads;
        if (code != kOnePressSave) return;
        ++answers.saves;
        ShowOutcome(data, length);
        SendSimple(kOnePressReload);
    }
};

// A pop-up of the module window that saves with 保存, as the step dialogs and editors do: the
// answer's message, the reload, and on success the end (hidden).
class OnePressPopup : public SkinDialog {
public:
    explicit OnePressPopup() : SkinDialog(kOnePressPopupTemplate, nullptr, 1005) {}
    OnePressAnswers answers;

protected:
    BOOL OnCommand(int id, int code) override {
        if (id == kOnePressSaveId && code == int(BN_CLICKED)) {
            return MainLink::SendSimple(kOnePressSave, GetSafeHwnd());
        }
        return SkinDialog::OnCommand(id, code);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_NET_REPLY || lParam < 4) return SkinDialog::WindowProc(msg, wParam, lParam);
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        const uint32_t code = uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 |
                              uint32_t(block[3]) << 24;
        if (code == kOnePressReload) ++answers.reloads;
        if (code != kOnePressSave) return 0;
        ++answers.saves;
        const OutcomeRow row = OutcomeRow::Read(block + 4, int(lParam) - 4, &m_scratch);
        MainLink::ShowMessage(row.title, row.text, TRUE);
        MainLink::SendSimple(kOnePressReload, GetSafeHwnd());
        if (!row.Refused()) EndDialog(IDOK);
        return 0;
    }

private:
    NetBuffer m_scratch;
};

const ModuleTable& OnePressTable() {
    static const ModuleTable t = [] {
        ModuleTable m;
        m.number = 6;
        m.word = "Probe";
        m.windowClass = "CWnd_Probe";
        m.frameClass = "Probe_Frame";
        m.title = "探针模块";
        m.windowTemplate = &kOnePressWndTemplate;
        m.frameTemplate = &kOnePressFrameTemplate;
        m.treeRoot = kOnePressTreeRoot;
        m.defaultNode = kOnePressNode;
        m.minPageWidth = 800;
        m.pages = {ModuleTable::Page::Of<OnePressPage>(1, {kOnePressNode})};
        return m;
    }();
    return t;
}

ResultSetBuilder OnePressOutcome(bool refused) {
    ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
    t.AddRow({refused ? "-1" : "1", "提示", refused ? "  保存失败!" : "  保存成功!"});
    return t;
}

class OnePressTest : public ModuleTest {
protected:
    OnePressTest() : ModuleTest(OnePressTable()) {}
    void SetUp() override {
        ModuleTest::SetUp();
        client.Server().SetHandler(kOnePressSave, [this](const ParsedRequest&) { return DevReply::Of(OnePressOutcome(refused)); });
        client.Server().SetHandler(kOnePressReload, [](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder(QStringList{"id"}));
        });
        page = ShowPage<OnePressPage>(kOnePressNode);
        ASSERT_NE(page, nullptr);
    }
    // The pop-up, shown over the module window as the step dialogs are.
    OnePressPopup* OpenPopup() {
        popup = std::make_unique<OnePressPopup>();
        if (!popup->Create(Module())) return nullptr;
        popup->ShowWindow(SW_SHOW);
        return popup.get();
    }
    void TearDown() override {
        if (popup) popup->DestroyWindow();
        ModuleTest::TearDown();
    }

    OnePressPage* page = nullptr;
    std::unique_ptr<OnePressPopup> popup;
    bool refused = false;
};

struct OnePressCase {
    const char* name;
    bool onPopup;
    bool refused;
    ModuleTest::SecondPress when;
};

}  // namespace

TEST_F(OnePressTest, ADoubleClickSendsOnceWhileTheAnswerAndItsReloadAreHandled) {
    using When = ModuleTest::SecondPress;
    const OnePressCase cases[] = {
        {"page, accepted, pressed before the reload", false, false, When::kBeforeReload},
        {"page, refused, pressed before the reload", false, true, When::kBeforeReload},
        {"pop-up, accepted, clicked in the answer's box", true, false, When::kDuringAnswerBox},
        {"pop-up, refused, clicked in the answer's box", true, true, When::kDuringAnswerBox},
        {"pop-up, accepted, pressed before the reload", true, false, When::kBeforeReload},
        {"pop-up, refused, pressed before the reload", true, true, When::kBeforeReload},
        {"page, accepted, pressed again once idle", false, false, When::kAfterIdle},
        {"page, refused, pressed again once idle", false, true, When::kAfterIdle},
        {"pop-up, refused, pressed again once idle", true, true, When::kAfterIdle},
        {"page, accepted, the main window clicked in the answer's box", false, false, When::kOnBlockedWindow},
        {"page, refused, the main window clicked in the answer's box", false, true, When::kOnBlockedWindow},
        {"pop-up, accepted, the pop-up clicked in the answer's box", true, false, When::kOnBlockedWindow},
        {"pop-up, refused, the pop-up clicked in the answer's box", true, true, When::kOnBlockedWindow},
    };
    for (const OnePressCase& c : cases) {
        SCOPED_TRACE(c.name);
        refused = c.refused;
        Wnd* window = page;
        OnePressAnswers* answers = &page->answers;
        if (c.onPopup) {
            ASSERT_NE(OpenPopup(), nullptr);
            window = popup.get();
            answers = &popup->answers;
        }
        const int savesBefore = answers->saves;
        const int mark = Mark();
        const DoublePressOutcome outcome = DoublePress(*window, kOnePressSaveId, c.when, kOnePressReload);
        EXPECT_TRUE(outcome.secondPressed);
        EXPECT_EQ(RequestsSince(mark, kOnePressSave).size(), 1);
        EXPECT_EQ(RequestsSince(mark, kOnePressReload).size(), 1);
        EXPECT_EQ(outcome.boxes, QStringList{c.refused ? "  保存失败!" : "  保存成功!"});
        EXPECT_EQ(answers->saves - savesBefore, 1);
        if (c.when == When::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
        // Once everything is answered and the double click is over, the button presses again.
        EXPECT_EQ(PressHold::HeldCount(), 0);
        if (c.onPopup && c.refused) {
            const int again = Mark();
            MessageBoxHook boxes;
            Click(*window, kOnePressSaveId);
            ASSERT_TRUE(WaitIdle());
            EXPECT_EQ(RequestsSince(again, kOnePressSave).size(), 1);
        }
        if (c.onPopup) {
            popup->DestroyWindow();
            popup.reset();
        }
    }
    // The page's own button too.
    const int again = Mark();
    MessageBoxHook boxes;
    Click(*page, kOnePressSaveId);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(again, kOnePressSave).size(), 1);
}

TEST_F(OnePressTest, TheAnswersMessageIsModalOverThePopUpThatAsked) {
    refused = true;
    ASSERT_NE(OpenPopup(), nullptr);
    // The clerk works in the pop-up: the press on its 保存 has made it the active window.
    testutil::ShowActive(*popup);
    HWND owner = 0;
    bool popupTookInput = true;
    bool mainTookInput = true;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& dialog) {
            auto* box = dynamic_cast<Dlg_Message*>(&dialog);
            if (!box) return;
            Wnd* parent = box->GetParent();
            owner = parent ? parent->GetSafeHwnd() : 0;
            popupTookInput = popup->IsWindowEnabled();
            mainTookInput = client.MainWnd().IsWindowEnabled();
            box->EndDialog(IDOK);
        });
        Click(*popup, kOnePressSaveId);
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_EQ(owner, popup->GetSafeHwnd());
    EXPECT_FALSE(popupTookInput);
    EXPECT_FALSE(mainTookInput) << "the main window still waits while the answer is handled";
    EXPECT_TRUE(popup->IsWindowEnabled());

    // A message that answers nothing belongs to the active window too: the pop-up while the clerk
    // works in it, the main window once that is active.
    for (Wnd* active : {static_cast<Wnd*>(popup.get()), static_cast<Wnd*>(&client.MainWnd())}) {
        testutil::ShowActive(*active);
        owner = 0;
        {
            Dialog::ScopedOpenHook hook([&](Dialog& dialog) {
                Wnd* parent = dialog.GetParent();
                owner = parent ? parent->GetSafeHwnd() : 0;
                dialog.EndDialog(IDOK);
            });
            MainLink::ShowMessage(Gbk("提示"), Gbk("  测试."), TRUE);
        }
        EXPECT_EQ(owner, active->GetSafeHwnd());
    }
}
