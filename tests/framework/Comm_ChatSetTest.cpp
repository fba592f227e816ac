#include "ChatRoomTestBase.h"

#include "AppPaths.h"
#include "Button.h"
#include "ChatFontDialog.h"
#include "Comm_ChatSet.h"
#include "Dialog.h"
#include "IniProfile.h"
#include "TestUtil.h"

#include <QDir>

class Comm_ChatSetTest : public ChatRoomTestBase {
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
        AppPaths::SetExeFolderOverride(QString());
        ChatRoomTestBase::TearDown();
    }
    int RunSettings(const std::function<void(Comm_ChatSet&)>& act) {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* dlg = dynamic_cast<Comm_ChatSet*>(&d);
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
        });
        room->OnChatSettings();
        return 0;
    }
    void ClickIn(Comm_ChatSet& d, int id) { d.GetDlgItemAs<Button>(id)->Click(); }

    QTemporaryDir run;
    QString path;
};

TEST_F(Comm_ChatSetTest, ChosenFontAndShieldAreSavedAndReloadedForTheRoom) {
    ChatFontDialog::SetHook([](LOGFONT& lf, COLORREF& color) {
        EXPECT_EQ(QByteArray(lf.lfFaceName), Gbk("宋体"));
        EXPECT_EQ(lf.lfWeight, 400);
        EXPECT_EQ(color, 0u);
        lf = ChatSettings::Describe(Gbk("黑体"), -16, 1, 1, 0);
        lf.lfWeight = 600;  // semi-bold is not bold
        color = RGB(0, 0, 255);
        return IDOK;
    });
    RunSettings([&](Comm_ChatSet& d) {
        EXPECT_EQ(d.m_colors[0], 255u);
        ClickIn(d, 1004);  // slot 1
        EXPECT_EQ(d.m_colors[1], RGB(0, 0, 255));
        d.GetDlgItemAs<Button>(1059)->Click();
        ClickIn(d, 1007);
    });
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "name1", "", 49, path), Gbk("黑体"));
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height1", "", 20, path), "-16");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold1", "", 20, path), "0");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "underline1", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold0", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("color", "color1", "", 20, path), "16711680");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "secret", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "normal", "", 20, path), "0");
    // The room reloaded: private lines to me are shielded now, new lines take the new font.
    EXPECT_TRUE(settings.ShieldPrivate());
    LOGFONT lf;
    settings.SlotFont(1).GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfHeight, -16);
    Deliver(wire::MSG_CHAT_SAY, "私下", "李华", "张明");
    Deliver(wire::MSG_CHAT_SAY, "公开", "李华", "");
    EXPECT_EQ(HistoryText(), U("[李华]对[所有人]说: 公开\n"));
    EXPECT_EQ(ColorOf(U("公开")), QColor(0, 0, 255));
}

TEST_F(Comm_ChatSetTest, CancelCloseAndEscWriteNothing) {
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ChatFontDialog::SetHook([](LOGFONT& lf, COLORREF& color) {
        lf.lfHeight = 30;
        color = 1;
        return IDOK;
    });
    for (int id : {1008, 1009}) {
        RunSettings([&](Comm_ChatSet& d) {
            ClickIn(d, 1003);
            d.GetDlgItemAs<Button>(1022)->Click();
            ClickIn(d, id);
        });
    }
    RunSettings([&](Comm_ChatSet& d) {
        MSG esc{d.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
        d.PreTranslateMessage(esc);
    });
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(settings.ShieldNormal());
}

TEST_F(Comm_ChatSetTest, FontDialogCancelKeepsTheSlotAndEnterSaves) {
    ChatFontDialog::SetHook([](LOGFONT& lf, COLORREF& color) {
        lf.lfHeight = 40;
        color = 7;
        return IDCANCEL;
    });
    RunSettings([&](Comm_ChatSet& d) {
        ClickIn(d, 1006);
        EXPECT_EQ(d.m_colors[3], 0u);
        LOGFONT lf;
        d.m_fonts[3].GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, 12);
        d.GetDlgItemAs<Button>(1022)->Click();
        d.GetDlgItem(1022)->SetFocus();
        MSG enter{d.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
        d.PreTranslateMessage(enter);
    });
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "normal", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height3", "", 20, path), "12");
    EXPECT_TRUE(settings.ShieldNormal());
}
