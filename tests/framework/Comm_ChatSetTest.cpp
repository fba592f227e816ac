/*
 * Drives the chat settings dialog through its buttons and keys, then checks the chat.htm it leaves
 * in a temporary folder. Run opens the dialog either way and hands it to a callback, which acts as
 * the user and must also close it, since the dialog is modal. The first tests replace the font
 * chooser with a hook that edits the font and colour directly, while the last two work the real
 * chooser inside the settings dialog. When opened from the room, the base fixture's settings and
 * history show whether the room took over the saved values.
 */
#include "ChatRoomTestBase.h"

#include "AppPaths.h"
#include "Button.h"
#include "ChatFontDialog.h"
#include "ChatSettings.h"
#include "Comm_ChatSet.h"
#include "Dialog.h"
#include "Font.h"
#include "FontChooserAnswer.h"
#include "IniProfile.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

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
        // The override has to be in place before a dialog or a ChatSettings::Load without a path
        // runs, so that they use this folder's source/chat.htm. Only slot 0 is written below; the
        // other slots show what is used when the file has no entry.
        AppPaths::SetExeFolderOverride(run.path());
        path = run.filePath("source/chat.htm");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gbk("[Font]\r\nname0=宋体\r\nheight0=12\r\nbold0=1\r\n[Color]\r\ncolor0=255\r\n"));
    }
    void TearDown() override {
        // The hook outlives the test that set it. Left in place, it would answer in later tests
        // that need the real chooser.
        ChatFontDialog::SetHook(nullptr);
        ChatRoomTestBase::TearDown();
    }

    bool InRoom() const { return GetParam() == Via::Room; }

    // Runs the dialog with `act` answering it; its DoModal code, or kCodeNotSeen from the room.
    int Run(const std::function<void(Comm_ChatSet&)>& act) {
        // The hook must be set before the dialog opens, because both ways of opening return only
        // after it has closed. The cast fails the test if some other dialog opens in its place.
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
    // Checks the code only for the dialog opened on its own; from the room the file and the
    // settings have to show the outcome.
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
    // Slot 1 has no entry in the file, so the hook is handed the defaults: 宋体, weight 400, colour
    // 0.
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
        // Slot 0 comes from the file: color0=255 is red, and bold0=1 becomes weight 700.
        EXPECT_EQ(d.m_colors[0], 255u);
        LOGFONT lf0;
        d.m_fonts[0].GetLogFont(&lf0);
        EXPECT_EQ(lf0.lfWeight, 700);
        Click(d, 1004);  // slot 1
        EXPECT_EQ(d.m_colors[1], RGB(0, 0, 255));
        // 1059 is the check box saved as secret under Shield, and 1007 saves and closes with IDOK.
        Click(d, 1059);
        Click(d, 1007);
    });
    ExpectCode(code, IDOK);
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "name1", "", 49, path), Gbk("黑体"));
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height1", "", 20, path), "-16");
    // Bold is stored as a flag, not as a weight: the 600 set in the hook is saved as 0 and loads
    // again as 400.
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold1", "", 20, path), "0");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "underline1", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold0", "", 20, path), "1");
    // A COLORREF keeps blue in its third byte, so RGB(0, 0, 255) is 255 * 65536 = 16711680.
    EXPECT_EQ(IniProfile::GetPrivateProfileString("color", "color1", "", 20, path), "16711680");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "secret", "", 20, path), "1");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "normal", "", 20, path), "0");
    // A new object has nothing but the file to read, so these checks prove what was saved and not
    // what the dialog still held.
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
    // The line addressed to 张明, the room's own user, is dropped by the shield, so only the public
    // one is in the history. It is drawn in blue, the colour just saved for slot 1.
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
    // 1008 and 1009 both leave without saving. Each round first changes slot 0 and ticks a shield
    // box, so there is something that could wrongly reach the file.
    for (int id : {1008, 1009}) {
        ExpectCode(Run([&](Comm_ChatSet& d) {
                       Click(d, 1003);
                       Click(d, 1022);
                       Click(d, id);
                   }),
                   IDCANCEL);
    }
    ExpectCode(Run([](Comm_ChatSet& d) {
                   // The key goes straight to PreTranslateMessage, so the test needs no keyboard
                   // focus for it.
                   MSG esc{d.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
                   d.PreTranslateMessage(esc);
               }),
               IDCANCEL);
    EXPECT_EQ(File(), before);
    // Box 1022 was ticked in both rounds, yet the room's settings must not have picked it up.
    EXPECT_FALSE(settings.ShieldNormal());
}

TEST_P(Comm_ChatSetTest, FontDialogCancelKeepsTheSlotAndEnterSaves) {
    // The hook changes both values before it cancels, so the dialog must not take over what was
    // written through the references.
    ChatFontDialog::SetHook([](LOGFONT& lf, COLORREF& color) {
        lf.lfHeight = 40;
        color = 7;
        return IDCANCEL;
    });
    ExpectCode(Run([](Comm_ChatSet& d) {
                   // The font buttons run from 1003 for slot 0, so 1006 is slot 3. The file has no
                   // height3, hence the default of 12 below.
                   Click(d, 1006);
                   EXPECT_EQ(d.m_colors[3], 0u);
                   LOGFONT lf;
                   d.m_fonts[3].GetLogFont(&lf);
                   EXPECT_EQ(lf.lfHeight, 12);
                   Click(d, 1022);
                   // Enter must save even while a check box has the focus. The box was ticked once
                   // by the click, so the 1 saved for normal also shows that Enter did not toggle
                   // it back.
                   d.GetDlgItem(1022)->SetFocus();
                   // Focus may arrive late, so it is waited for. On failure the dialog is ended
                   // here, as otherwise it would stay open and the test would hang.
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
    // Saving also writes slots that were not in the file before, here slot 3 with its default
    // height.
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height3", "", 20, path), "12");
    if (InRoom()) EXPECT_TRUE(settings.ShieldNormal());
}

TEST_P(Comm_ChatSetTest, SampleTextShowsEachSlotsColour) {
    Run([this](Comm_ChatSet& d) {
        const QImage shot = d.GetWidget()->grab().toImage();
        if (!InRoom()) shot.save(QDir(testutil::ArtefactDir()).filePath("chat_settings.png"));
        // The sample is looked for in the area right of the button, of the same size. A button
        // from x 10 to 60 would give a search from 60 to 110.
        Rect b = d.GetDlgItem(1003)->GetWindowRect();
        d.ScreenToClient(&b);
        b.OffsetRect(b.Width(), 0);
        bool red = false;
        for (int y = b.top; y < b.bottom; ++y) {
            // The limits leave room for smoothed glyph edges, while a white background fails on
            // blue and black text fails on red.
            for (int x = b.left; x < b.right; ++x) red = red || (shot.pixelColor(x, y).red() > 150 && shot.pixelColor(x, y).blue() < 100);
        }
        EXPECT_TRUE(red);  // slot 0's colour 255 is red
        d.EndDialog(IDCANCEL);
    });
}

// The real chooser, one dialog with the colour in it: it opens on the slot's face, size, style
// and colour as the clerk knows them; what the clerk leaves alone is written back as it was, and
// cancelling it keeps the slot whole, font and colour.
TEST_P(Comm_ChatSetTest, TheChooserOpensOnTheSlotAndKeepsWhatWasLeftAlone) {
    const struct Case {
        const char* name;
        int button;
        const char* shownStyle;
        const char* shownSize;
        const char* shownColor;
        std::function<void(FontDialog&)> answer;
        // name, height, bold and colour of the slot in the file afterwards.
        const char* savedHeight;
        const char* savedBold;
        const char* savedColor;
    } cases[] = {
        {"size and colour in one choice", 1004, "常规", "12", "黑色",
         [](FontDialog& d) {
             testutil::TypeFontSize(d, "14");
             EXPECT_TRUE(testutil::ChooseFontColor(d, "红色"));
             testutil::PressFontChooser(d, "ok");
         },
         "14", "0", "255"},
        {"cancelled after changing both", 1004, "常规", "12", "黑色",
         [](FontDialog& d) {
             // The chooser is cancelled but the settings dialog is still saved with 1007, so the
             // file gets the slot's old values, 12 and 0.
             testutil::TypeFontSize(d, "20");
             EXPECT_TRUE(testutil::ChooseFontColor(d, "蓝色"));
             testutil::PressFontChooser(d, "cancel");
         },
         "12", "0", "0"},
        {"a bold slot's colour alone", 1003, "粗体", "12", "红色",
         [](FontDialog& d) {
             // The chooser's 绿色 is the half-bright green RGB(0, 128, 0), and 128 * 256 is 32768.
             EXPECT_TRUE(testutil::ChooseFontColor(d, "绿色"));
             testutil::PressFontChooser(d, "ok");
         },
         "12", "1", "32768"},
        {"a character height and a colour of its own left alone", 1005, "常规", "16", "自定义",
         [](FontDialog& d) {
             // A height of -16 is shown as 16. Only the style is touched, so the minus sign and
             // the colour 12345, which the list can show only as 自定义, must both survive the save.
             EXPECT_TRUE(testutil::ClickFontChoice(d, "styles", "粗体"));
             testutil::PressFontChooser(d, "ok");
         },
         "-16", "1", "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written anew for each case, so that nothing saved by the case before is
        // read. Slot 1 is left out on purpose: its cases start from the defaults.
        testutil::WriteFile(path, Gbk("[Font]\r\nname0=宋体\r\nheight0=12\r\nbold0=1\r\nname2=宋体\r\nheight2=-16\r\n"
                                      "[Color]\r\ncolor0=255\r\ncolor2=12345\r\n"));
        const int slot = c.button - 1003;
        const QByteArray k = QByteArray::number(slot);
        std::shared_ptr<testutil::FontChooserSeen> seen;
        ExpectCode(Run([&](Comm_ChatSet& d) {
                       // The answer is arranged before the click, because the chooser has to be
                       // finished by the time 1007 is clicked.
                       seen = testutil::WhenFontChooserShows(c.answer);
                       Click(d, c.button);
                       Click(d, 1007);
                   }),
                   IDOK);
        ASSERT_TRUE(seen && seen->shown) << "the font chooser did not show";
        EXPECT_EQ(seen->face, QStringLiteral("宋体"));
        EXPECT_EQ(seen->selectedFace, QStringLiteral("宋体"));
        EXPECT_EQ(seen->style, QString::fromUtf8(c.shownStyle));
        EXPECT_EQ(seen->size, QString::fromUtf8(c.shownSize));
        EXPECT_EQ(seen->color, QString::fromUtf8(c.shownColor));
        // The face is named 宋体 in the chooser and in the file, but the sample is drawn with the
        // family that Font substitutes for it.
        EXPECT_EQ(seen->sample.family(), Font::SubstituteFamily(QStringLiteral("宋体")));
        EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "name" + k, "", 49, path), Gbk("宋体"));
        EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height" + k, "", 20, path), QByteArray(c.savedHeight));
        EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold" + k, "", 20, path), QByteArray(c.savedBold));
        EXPECT_EQ(IniProfile::GetPrivateProfileString("color", "color" + k, "", 20, path), QByteArray(c.savedColor));
    }
}

// The chooser as the keyboard drives it: a mnemonic (Alt+F 字体, Alt+Y 字形, Alt+S 大小) puts the
// keyboard in the field's edit with its whole text selected, also from inside it, so that what the
// clerk types replaces the text; the arrow keys and a click choose in the field's list into the
// edit; 确定 takes a face or a style only when its list holds it, else a box names it and the
// keyboard is back in that edit, its text selected.
TEST_P(Comm_ChatSetTest, TheChoosersMnemonicsReachItsEditsAndTypingReplacesTheirText) {
    using testutil::FontChooserFocus;
    using testutil::PressInFontChooser;
    using testutil::TypeInFontChooser;
    // The keyboard in `edit` with `selected` selected.
    const auto keysIn = [](FontDialog& d, const char* edit, const QString& selected) {
        // Compared as std::string so that a failure prints readable text.
        QString shown;
        EXPECT_EQ(FontChooserFocus(d, &shown).toStdString(), edit);
        EXPECT_EQ(shown.toStdString(), selected.toStdString());
    };
    const QString noFace = QString::fromUtf8(FontDialog::kNoSuchFace);
    const QString noStyle = QString::fromUtf8(FontDialog::kNoSuchStyle);
    const struct Case {
        const char* name;
        std::function<void(FontDialog&)> answer;
        const char* savedName;
        const char* savedHeight;
        const char* savedBold;
        const char* savedItalic;
        QStringList boxes;
    } cases[] = {
        {"Alt+F, Tahoma typed",
         [&](FontDialog& d) {
             PressInFontChooser(d, Qt::Key_F, Qt::AltModifier);
             // The whole name must be selected, or typing would give a mix of 宋体 and Tahoma
             // instead of Tahoma alone.
             keysIn(d, "faceEdit", QStringLiteral("宋体"));
             TypeInFontChooser(QStringLiteral("Tahoma"));
             EXPECT_EQ(d.FaceText().toStdString(), "Tahoma");
             testutil::PressFontChooser(d, "ok");
         },
         "Tahoma", "12", "1", "0", {}},
        {"Alt+Y, 常规 typed over 粗体",
         [&](FontDialog& d) {
             PressInFontChooser(d, Qt::Key_Y, Qt::AltModifier);
             keysIn(d, "styleEdit", QStringLiteral("粗体"));
             TypeInFontChooser(QStringLiteral("常规"));
             EXPECT_EQ(d.StyleText().toStdString(), "常规");
             testutil::PressFontChooser(d, "ok");
         },
         "宋体", "12", "0", "0", {}},
        {"Alt+S, 16 typed",
         [&](FontDialog& d) {
             PressInFontChooser(d, Qt::Key_S, Qt::AltModifier);
             keysIn(d, "sizeEdit", QStringLiteral("12"));
             TypeInFontChooser(QStringLiteral("16"));
             EXPECT_EQ(d.SizeText().toStdString(), "16");
             testutil::PressFontChooser(d, "ok");
         },
         "宋体", "16", "1", "0", {}},
        {"Ta typed and 确定: the box, then arial typed over it",
         [&](FontDialog& d) {
             PressInFontChooser(d, Qt::Key_F, Qt::AltModifier);
             // Two letters select Tahoma in the list by prefix, but the edit keeps what was typed.
             // 确定 goes by the edit, so it refuses Ta.
             TypeInFontChooser(QStringLiteral("Ta"));
             EXPECT_EQ(d.FaceText().toStdString(), "Ta");
             auto* faces = d.findChild<QListWidget*>(QStringLiteral("faces"));
             EXPECT_EQ(faces->selectedItems().value(0) ? faces->selectedItems().value(0)->text().toStdString() : "",
                       "Tahoma")
                 << "the list follows the typing";
             testutil::PressFontChooser(d, "ok");
             EXPECT_TRUE(d.isVisible()) << "确定 took a face the list does not hold";
             keysIn(d, "faceEdit", QStringLiteral("Ta"));
             // Typing works at once because the refused text is selected again. The face is
             // matched without regard to case and saved in the list's spelling, Arial.
             TypeInFontChooser(QStringLiteral("arial"));
             testutil::PressFontChooser(d, "ok");
         },
         "Arial", "12", "1", "0", {noFace}},
        {"Down in the face's edit, then Alt+F from inside the edit",
         [&](FontDialog& d) {
             PressInFontChooser(d, Qt::Key_F, Qt::AltModifier);
             // Down takes the entry after 宋体 in the list. End then drops the selection, so the
             // second Alt+F has to select the text again although the edit already has the
             // keyboard.
             PressInFontChooser(d, Qt::Key_Down);
             keysIn(d, "faceEdit", QStringLiteral("新宋体"));
             PressInFontChooser(d, Qt::Key_End);
             keysIn(d, "faceEdit", QString());
             PressInFontChooser(d, Qt::Key_F, Qt::AltModifier);
             keysIn(d, "faceEdit", QStringLiteral("新宋体"));
             testutil::PressFontChooser(d, "ok");
         },
         "新宋体", "12", "1", "0", {}},
        {"a click on 斜体 in the style list",
         [&](FontDialog& d) {
             // 斜体 replaces the slot's 粗体 and does not add to it, so bold is saved as 0 and italic
             // as 1.
             EXPECT_TRUE(testutil::ClickFontChoice(d, "styles", QStringLiteral("斜体")));
             keysIn(d, "styleEdit", QStringLiteral("斜体"));
             testutil::PressFontChooser(d, "ok");
         },
         "宋体", "12", "0", "1", {}},
        {"a face no list holds: the box over the chooser, ended by Return",
         [&](FontDialog& d) {
             PressInFontChooser(d, Qt::Key_F, Qt::AltModifier);
             TypeInFontChooser(QStringLiteral("Xyz"));
             // While the hook is paused the real box appears and is not recorded, which is why
             // this case expects no boxes in its list.
             MessageBoxHook::Pause shown;
             QString text;
             QWidget* owner = nullptr;
             QTimer poll;
             // The press of 确定 below returns only after the box is closed, so the box has to be
             // answered from a timer started beforehand. If no box appears, text stays empty and
             // the comparison fails.
             QObject::connect(&poll, &QTimer::timeout, [&] {
                 for (QWidget* w : QApplication::topLevelWidgets()) {
                     auto* box = qobject_cast<QMessageBox*>(w);
                     if (!box || !box->isVisible()) continue;
                     // Stopped before the key is sent, so that a further tick cannot answer the
                     // box a second time.
                     poll.stop();
                     text = box->text();
                     owner = box->parentWidget();
                     QTest::keyClick(box, Qt::Key_Return);
                 }
             });
             poll.start(10);
             testutil::PressFontChooser(d, "ok");
             EXPECT_EQ(text.toStdString(), noFace.toStdString());
             EXPECT_EQ(owner, &d) << "the box is not the chooser's";
             EXPECT_TRUE(d.isVisible());
             keysIn(d, "faceEdit", QStringLiteral("Xyz"));
             testutil::PressFontChooser(d, "cancel");
         },
         "宋体", "12", "1", "0", {}},
        {"a style no list holds, then 取消",
         [&](FontDialog& d) {
             PressInFontChooser(d, Qt::Key_Y, Qt::AltModifier);
             TypeInFontChooser(QStringLiteral("x"));
             // The box is recorded by the hook and expected as noStyle. After 取消 the slot keeps
             // 宋体, 12 and bold, which 1007 then saves.
             testutil::PressFontChooser(d, "ok");
             EXPECT_TRUE(d.isVisible()) << "确定 took a style the list does not hold";
             keysIn(d, "styleEdit", QStringLiteral("x"));
             testutil::PressFontChooser(d, "cancel");
         },
         "宋体", "12", "1", "0", {noStyle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::WriteFile(path, Gbk("[Font]\r\nname0=宋体\r\nheight0=12\r\nbold0=1\r\n"));
        std::shared_ptr<testutil::FontChooserSeen> seen;
        // Created for each case, so the records hold only the boxes of that case.
        MessageBoxHook boxes;
        ExpectCode(Run([&](Comm_ChatSet& d) {
                       seen = testutil::WhenFontChooserShows(c.answer);
                       Click(d, 1003);
                       Click(d, 1007);
                   }),
                   IDOK);
        ASSERT_TRUE(seen && seen->shown) << "the font chooser did not show";
        QStringList shown;
        for (const MessageBoxHook::Shown& box : boxes.Records()) shown << box.Text();
        EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(), c.boxes.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "name0", "", 49, path), Gbk(c.savedName));
        EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "height0", "", 20, path), QByteArray(c.savedHeight));
        EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold0", "", 20, path), QByteArray(c.savedBold));
        EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "italy0", "", 20, path), QByteArray(c.savedItalic));
    }
}

// Runs each test of the fixture once for each way of opening, with the way as the end of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Opened, Comm_ChatSetTest, ::testing::Values(Via::Alone, Via::Room),
                         [](const ::testing::TestParamInfo<Via>& info) {
                             return std::string(info.param == Via::Alone ? "Alone" : "FromTheRoom");
                         });
