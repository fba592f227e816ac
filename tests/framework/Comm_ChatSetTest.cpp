#include "ChatRoomTestBase.h"

#include "AppPaths.h"
#include "Button.h"
#include "ChatFontDialog.h"
#include "ChatSettings.h"
#include "Comm_ChatSet.h"
#include "Dialog.h"
#include "IniProfile.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace {

// What Run returns when the room opened the dialog: the room keeps the dialog's code to itself.
constexpr int kCodeNotSeen = -2;

// The parameter (Via), how the settings dialog is opened: on its own, or from a chat room's
// settings button (which loads the room's settings again after OK).
class Comm_ChatSetTest : public ChatRoomTestBase, public ::testing::WithParamInterface<Via> {
protected:
    void SetUp() override {
        ChatRoomTestBase::SetUp();
        QDir(run.path()).mkpath("source");
        AppPaths::SetExeFolderOverride(run.path());
        path = run.filePath("source/chat.htm");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gbk("[Font]\r\nname0=宋体\r\nheight0=12\r\nbold0=1\r\n[Color]\r\ncolor0=255\r\n"));
    }
    void TearDown() override {
        ChatFontDialog::SetHook(nullptr);
        ChatRoomTestBase::TearDown();
    }

    bool InRoom() const { return GetParam() == Via::Room; }

    // Runs the dialog with `act` answering it; its DoModal code, or kCodeNotSeen from the room.
    int Run(const std::function<void(Comm_ChatSet&)>& act) {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* dlg = dynamic_cast<Comm_ChatSet*>(&d);
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
        });
        if (InRoom()) {
            room->OnChatSettings();
            return kCodeNotSeen;
        }
        Comm_ChatSet dialog;
        return dialog.DoModal();
    }
    void ExpectCode(int code, int expected) const {
        if (!InRoom()) EXPECT_EQ(code, expected);
    }
    static void Click(Comm_ChatSet& d, int id) { d.GetDlgItemAs<Button>(id)->Click(); }
    QByteArray File() const {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir run;
    QString path;
};

}  // namespace

TEST_P(Comm_ChatSetTest, ChosenFontColourAndShieldAreSavedAndLoadAgain) {
    ChatFontDialog::SetHook([](LOGFONT& lf, COLORREF& color) {
        EXPECT_EQ(QByteArray(lf.lfFaceName), Gbk("宋体"));
        EXPECT_EQ(lf.lfWeight, 400);
        EXPECT_EQ(color, 0u);
        lf = ChatSettings::Describe(Gbk("黑体"), -16, 1, 1, 0);
        lf.lfWeight = 600;  // semi-bold is not bold
        color = RGB(0, 0, 255);
        return IDOK;
    });
    const int code = Run([](Comm_ChatSet& d) {
        EXPECT_EQ(d.m_colors[0], 255u);
        LOGFONT lf0;
        d.m_fonts[0].GetLogFont(&lf0);
        EXPECT_EQ(lf0.lfWeight, 700);
        Click(d, 1004);  // slot 1
        EXPECT_EQ(d.m_colors[1], RGB(0, 0, 255));
        Click(d, 1059);
        Click(d, 1007);
    });
    ExpectCode(code, IDOK);
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "name1", "", 49, path), Gbk("黑体"));
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height1", "", 20, path), "-16");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold1", "", 20, path), "0");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "underline1", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold0", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("color", "color1", "", 20, path), "16711680");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "secret", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "normal", "", 20, path), "0");
    ChatSettings s;
    ASSERT_TRUE(s.Load());
    EXPECT_TRUE(s.ShieldPrivate());
    LOGFONT lf;
    s.SlotFont(1).GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(s.SlotColor(1), RGB(0, 0, 255));
    if (!InRoom()) return;
    // The room reloaded: private lines to me are shielded now, new lines take the new font.
    EXPECT_TRUE(settings.ShieldPrivate());
    settings.SlotFont(1).GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfHeight, -16);
    Deliver(wire::MSG_CHAT_SAY, "私下", "李华", "张明");
    Deliver(wire::MSG_CHAT_SAY, "公开", "李华", "");
    EXPECT_EQ(HistoryText(), U("[李华]对[所有人]说: 公开\n"));
    EXPECT_EQ(ColorOf(U("公开")), QColor(0, 0, 255));
}

TEST_P(Comm_ChatSetTest, CancelCloseAndEscWriteNothing) {
    const QByteArray before = File();
    ChatFontDialog::SetHook([](LOGFONT& lf, COLORREF& color) {
        lf.lfHeight = 30;
        color = 1;
        return IDOK;
    });
    for (int id : {1008, 1009}) {
        ExpectCode(Run([&](Comm_ChatSet& d) {
                       Click(d, 1003);
                       Click(d, 1022);
                       Click(d, id);
                   }),
                   IDCANCEL);
    }
    ExpectCode(Run([](Comm_ChatSet& d) {
                   MSG esc{d.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
                   d.PreTranslateMessage(esc);
               }),
               IDCANCEL);
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(settings.ShieldNormal());
}

TEST_P(Comm_ChatSetTest, FontDialogCancelKeepsTheSlotAndEnterSaves) {
    ChatFontDialog::SetHook([](LOGFONT& lf, COLORREF& color) {
        lf.lfHeight = 40;
        color = 7;
        return IDCANCEL;
    });
    ExpectCode(Run([](Comm_ChatSet& d) {
                   Click(d, 1006);
                   EXPECT_EQ(d.m_colors[3], 0u);
                   LOGFONT lf;
                   d.m_fonts[3].GetLogFont(&lf);
                   EXPECT_EQ(lf.lfHeight, 12);
                   Click(d, 1022);
                   d.GetDlgItem(1022)->SetFocus();
                   if (!testutil::WaitUntil([&] { return Wnd::GetFocus() == d.GetDlgItem(1022); })) {
                       ADD_FAILURE() << "the check box did not take the focus";
                       d.EndDialog(IDCANCEL);
                       return;
                   }
                   MSG enter{d.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
                   d.PreTranslateMessage(enter);
               }),
               IDOK);
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "normal", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height3", "", 20, path), "12");
    if (InRoom()) EXPECT_TRUE(settings.ShieldNormal());
}

TEST_P(Comm_ChatSetTest, SampleTextShowsEachSlotsColour) {
    Run([this](Comm_ChatSet& d) {
        const QImage shot = d.GetWidget()->grab().toImage();
        if (!InRoom()) shot.save(QDir(testutil::ArtefactDir()).filePath("chat_settings.png"));
        Rect b = d.GetDlgItem(1003)->GetWindowRect();
        d.ScreenToClient(&b);
        b.OffsetRect(b.Width(), 0);
        bool red = false;
        for (int y = b.top; y < b.bottom; ++y) {
            for (int x = b.left; x < b.right; ++x) red = red || (shot.pixelColor(x, y).red() > 150 && shot.pixelColor(x, y).blue() < 100);
        }
        EXPECT_TRUE(red);  // slot 0's colour 255 is red
        d.EndDialog(IDCANCEL);
    });
}

INSTANTIATE_TEST_SUITE_P(Opened, Comm_ChatSetTest, ::testing::Values(Via::Alone, Via::Room),
                         [](const ::testing::TestParamInfo<Via>& info) {
                             return std::string(info.param == Via::Alone ? "Alone" : "FromTheRoom");
                         });
