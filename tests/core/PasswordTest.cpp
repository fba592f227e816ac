// Changing the password from the launcher bar against the stand-in server: the dialog, the
// local checks, request 93024 and its reply, and the stored password for later re-logins.
#include "Dlg_Password.h"

#include "App.h"
#include "Button.h"
#include "CKORVELDlg.h"
#include "DevServer.h"
#include "Dlg_Launcher.h"
#include "Edit.h"
#include "Gbk.h"
#include "LoggedInClient.h"
#include "MessageBoxHook.h"
#include "ResultSetBuilder.h"
#include "SkinFixture.h"
#include "SkinPainter.h"
#include "SeparatePress.h"
#include "TestUtil.h"
#include "WireProtocol.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using testutil::WaitUntil;

namespace {

using testutil::Gbk;

class PasswordTest : public SkinFixture {
protected:
    // The defaults are the account that most tests use, with "517" as its current password. A
    // failed ASSERT in here returns from Boot only, not from the test that called it.
    void Boot(const char* number = "10001", const char* password = "517") {
        LoggedInClient::Options options;
        options.number = number;
        options.password = password;
        client = std::make_unique<LoggedInClient>(options);
        QString error;
        ASSERT_TRUE(client->Start(&error)) << error.toStdString();
        ASSERT_TRUE(client->WaitIdle());
    }
    void TearDown() override {
        // The client goes first, while what the base fixture set up is still there.
        client.reset();
        SkinFixture::TearDown();
    }
    CKORVELDlg& Main() { return client->MainWnd(); }
    Dlg_Launcher& Bar() { return Main().GetLauncher(); }
    DevServer& Server() { return client->Server(); }

    // Presses the password button and fills the dialog as the user does; answers with `press`
    // (1004, 1005, 1003, or 0 for Enter in the last edit).
    void Change(const QByteArray& oldPwd, const QByteArray& newPwd, const QByteArray& again, int press = 1004) {
        // The hook has to be in place before the press, because the dialog is filled and answered
        // from inside it. It captures the arguments by reference, which holds because the modal
        // flag is already expected to be down again when the press returns, still within this
        // call.
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 285);
            EXPECT_TRUE(Main().GetModalFlag()) << "the modal flag is held while the dialog shows";
            d.GetDlgItem(1001)->SetWindowText(oldPwd);
            d.GetDlgItem(1002)->SetWindowText(newPwd);
            d.GetDlgItem(1015)->SetWindowText(again);
            // Any control id is clicked as a button. With 0 the dialog's window is activated and
            // 1015 focused first, so that the Enter key has a focus widget to go to.
            if (press) {
                d.GetDlgItemAs<Button>(press)->Click();
            } else {
                QApplication::setActiveWindow(d.GetWidget());
                d.GetDlgItem(1015)->SetFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
        });
        testutil::PressOfItsOwn(*Bar().GetButton(1012));
        EXPECT_FALSE(Main().GetModalFlag());
    }
    // No 93024 went out since `from` (the client has settled: nothing is awaited).
    bool NothingSent(int from) {
        // Waiting for idle first lets a request that is still under way arrive; only then does the
        // absence of a record within 300 ms count. `from` must be read before the action under
        // test, otherwise a request could already lie behind it.
        return client->WaitIdle() && !Server().WaitForRequest(Dlg_Launcher::MSG_CHANGE_PASSWORD, 300, from);
    }
    std::unique_ptr<LoggedInClient> client;
};

}  // namespace

TEST_F(PasswordTest, ASuccessfulChangeFromSixCharactersToTwoStoresExactlyTheNewTwo) {
    Boot("10002", "lh2024");
    ASSERT_EQ(client->app().User().Password(), QByteArray("lh2024"));
    MessageBoxHook boxes;
    // The record count serves as a starting index, so that only requests recorded from here on can
    // match.
    const int from = Server().RecordCount();
    Change("lh2024", "ab", "ab");
    auto request = Server().WaitForRequest(Dlg_Launcher::MSG_CHANGE_PASSWORD, 5000, from);
    ASSERT_TRUE(request);
    const ParsedRequest& r = *request->request;
    EXPECT_EQ(r.kind, 1u);
    EXPECT_EQ(r.handle, Bar().GetSafeHwnd()) << "the reply comes to the bar";
    // The number goes bare and the texts as quoted literals: the old password at index 1 and the
    // new one at index 2. Other tests here pick their parameters by these positions.
    const QList<QByteArray> params{"10002", "'lh2024'", "'ab'", "''", "1"};
    EXPECT_EQ(r.params, params);
    // The reply arrives asynchronously, so the box has to be waited for. The stored password is
    // compared after it, since it changes with the reply and not with the request.
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  密码修改成功!"));
    EXPECT_EQ(client->app().User().Password(), QByteArray("ab"));
    EXPECT_TRUE(Bar().PendingPassword().isEmpty()) << "the pending password is not kept after the reply";

    // A later automatic re-login sends the new password.
    const int loginFrom = Server().RecordCount();
    ASSERT_TRUE(Server().AskLogin(client->ClientId()));
    // Searching from loginFrom leaves out the login that Boot made with the old password, which
    // would otherwise match the same code.
    auto login = Server().WaitForCode(wire::MSG_LOGIN, 5000, loginFrom);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->LoginNumber(), QByteArray("10002"));
    EXPECT_EQ(login->LoginPassword(), QByteArray("ab"));
}

TEST_F(PasswordTest, RefusedByTheServerTheStoredPasswordStays) {
    Boot();
    MessageBoxHook boxes;
    // The new password and its repetition pass the local checks, so the refusal can come only from
    // the server, to which "wrong" is not this account's "517". The 0 answers the dialog with
    // Enter.
    Change("wrong", "abc123", "abc123", 0);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  原密码错误,请重新输入!"));
    EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
    EXPECT_EQ(client->app().User().Password(), QByteArray("517"));
}

TEST_F(PasswordTest, LocalChecksShowTheirMessageAndSendNothing) {
    Boot();
    struct Case {
        const char* name;
        QByteArray newPwd;
        QByteArray again;
        const char* message;
    } cases[] = {
        {"the repetition differs in its last character", "abc1", "abc2", "   新密码必须相同."},
        {"the repetition is empty", "abc1", "", "   新密码必须相同."},
        {"a Chinese character", Gbk("密码1"), Gbk("密码1"), "   密码只能包含：0~9、字母A(a)~Z(a)."},
        {"a blank", "ab 12", "ab 12", "   密码只能包含：0~9、字母A(a)~Z(a)."},
        {"a sign", "ab-12", "ab-12", "   密码只能包含：0~9、字母A(a)~Z(a)."},
        {"a quote", "ab'1", "ab'1", "   密码只能包含：0~9、字母A(a)~Z(a)."},
    };
    // A new hook for each row starts the box count at zero, so exactly one box is expected each
    // time. The rows with a forbidden character repeat it identically, which means that only the
    // character check can stop them.
    for (const Case& c : cases) {
        MessageBoxHook boxes;
        const int from = Server().RecordCount();
        Change("517", c.newPwd, c.again);
        // There is no waiting here, unlike after a server reply: the local checks show their
        // message before the press returns.
        ASSERT_EQ(boxes.Count(), 1) << c.name;
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示")) << c.name;
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_TRUE(NothingSent(from)) << c.name;
        EXPECT_EQ(client->app().User().Password(), QByteArray("517")) << c.name;
    }
}

TEST_F(PasswordTest, CancellingSendsNothingAndShowsNothing) {
    Boot();
    for (int press : {1005, 1003}) {
        MessageBoxHook boxes;
        const int from = Server().RecordCount();
        // "x1" and "x2" differ, so a dialog taken as confirmed would show the message about the
        // repetition. No box at all proves that the checks are skipped.
        Change("517", "x1", "x2", press);
        EXPECT_EQ(boxes.Count(), 0) << press;
        EXPECT_TRUE(NothingSent(from)) << press;
    }
    // Esc too.
    MessageBoxHook boxes;
    const int from = Server().RecordCount();
    // Esc needs a focus widget inside the dialog, hence the activation and the focus on 1001
    // before the key.
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        QApplication::setActiveWindow(d.GetWidget());
        d.GetDlgItem(1001)->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Bar().GetButton(1012)->Click();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(NothingSent(from));
}

TEST_F(PasswordTest, AnEmptyNewPasswordPassesTheChecks) {
    Boot();
    MessageBoxHook boxes;
    const int from = Server().RecordCount();
    // Two empty fields are equal and contain no forbidden character, so neither local check
    // objects.
    Change("517", "", "");
    auto request = Server().WaitForRequest(Dlg_Launcher::MSG_CHANGE_PASSWORD, 5000, from);
    ASSERT_TRUE(request);
    // The literal is just the two quotes. Once the server accepts it, the stored password becomes
    // empty too.
    EXPECT_EQ(request->request->params.value(2), QByteArray("''"));
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(client->app().User().Password(), QByteArray());
}

TEST_F(PasswordTest, LiteralsQuoteTheOldPasswordAndCutLongOnesAt48Bytes) {
    Boot();
    // 60 bytes, 12 more than the limit of 48, and made of a letter the character check accepts.
    const QByteArray longPwd(60, 'a');
    // The handler reports success whatever the parameters are, since "it's" is not the account's
    // old password and the test needs an accepted change.
    Server().SetHandler(Dlg_Launcher::MSG_CHANGE_PASSWORD, [](const ParsedRequest&) {
        ResultSetBuilder t({"结果", "标题", "内容"});
        t.AddRow({"1", "提示", "  密码修改成功!"});
        return DevReply::Of(t);
    });
    MessageBoxHook boxes;
    const int from = Server().RecordCount();
    Change("it's", longPwd, longPwd);
    auto request = Server().WaitForRequest(Dlg_Launcher::MSG_CHANGE_PASSWORD, 5000, from);
    ASSERT_TRUE(request);
    // The quote inside the password is doubled, so four characters become a literal of seven:
    // it''s and the two outer quotes.
    EXPECT_EQ(request->request->params.value(1), QByteArray("'it''s'"));
    // The limit counts the content and not the quotes: 48 letters make a literal of 50 bytes.
    EXPECT_EQ(request->request->params.value(2), "'" + QByteArray(48, 'a') + "'");
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(client->app().User().Password(), QByteArray(48, 'a')) << "the pending password was cut to 48 bytes";
}

TEST_F(PasswordTest, AReplyWithoutARowIsAnUnknownError) {
    Boot();
    // The columns are there but no row is, so the client has no result to read. It reports an
    // unknown error and keeps the old password.
    Server().SetHandler(Dlg_Launcher::MSG_CHANGE_PASSWORD, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"结果", "标题", "内容"}));
    });
    MessageBoxHook boxes;
    Change("517", "new1", "new1");
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  未知错误类型!"));
    EXPECT_EQ(client->app().User().Password(), QByteArray("517"));

    // The last of several rows counts.
    Server().SetHandler(Dlg_Launcher::MSG_CHANGE_PASSWORD, [](const ParsedRequest&) {
        // The first row would refuse and the last one accepts. The client takes caption, text and
        // result from the last, and a result of 2 stores the new password just as 1 does.
        ResultSetBuilder t({"结果", "标题", "内容"});
        t.AddRow({"-1", "甲", "乙"});
        t.AddRow({"2", "修改", "  已修改"});
        return DevReply::Of(t);
    });
    // "517" is still the right old password because the first change was not stored. The same box
    // hook goes on counting, so the second message makes 2.
    Change("517", "new2", "new2");
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("修改"));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  已修改"));
    EXPECT_EQ(client->app().User().Password(), QByteArray("new2"));
}

TEST_F(PasswordTest, TheDialogIsSkinnedMaskedAndTakesItsFieldsOnOk) {
    Boot();
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        for (int id : {1001, 1002, 1015}) {
            auto* edit = d.GetDlgItemAs<Edit>(id);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->LineEdit()->echoMode(), QLineEdit::Password) << id << " masked";
        }
        d.GetDlgItem(1001)->SetWindowText("517");
        d.GetDlgItem(1002)->SetWindowText("abc");
        d.GetDlgItem(1015)->SetWindowText("abc");
        // The picture is taken with the fields filled and before the click on 1004 that ends the
        // dialog.
        const QImage img = SkinFixture::Grab(d.GetWidget());
        d.GetWidget()->grab().save(QDir(testutil::ArtefactDir()).filePath("Dlg_Password.png"));
        EXPECT_TRUE(SkinFixture::Uniform(img, QRect(0, 0, img.width(), 10), 0xCBCBCB));
        for (int id : {1001, 1002, 1015}) {
            // The strips tested are the pixel rows just outside the edit, at top - 1 and at
            // bottom, which is exclusive. They start one pixel to the left and are two wider than
            // the edit, so the frame's corners are covered.
            const Rect e = SkinDialog::ChildRect(d, id);
            EXPECT_TRUE(SkinFixture::Uniform(img, QRect(e.left - 1, e.top - 1, e.Width() + 2, 1), 0xAAAAAA)) << id;
            EXPECT_TRUE(SkinFixture::Uniform(img, QRect(e.left - 1, e.bottom, e.Width() + 2, 1), 0xAAAAAA)) << id;
        }
        // The frame's title "修改密码:" at (31, 21).
        bool titleInk = false;
        for (int y = 21; y < 35; ++y) {
            // One pixel darker than grey 100 is enough as proof of text. The dialog's background
            // 0xCBCBCB has a grey of 203 and cannot be mistaken for ink.
            for (int x = 31; x < 100; ++x) titleInk |= qGray(img.pixel(x, y)) < 100;
        }
        EXPECT_TRUE(titleInk);
        d.GetDlgItemAs<Button>(1004)->Click();
    });
    // Run without the launcher bar, so only the dialog's own work is tested: the hook clicks 1004,
    // DoModal returns IDOK, and the typed texts are then found in the members.
    Dlg_Password dlg(&Main());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_oldPassword, QByteArray("517"));
    EXPECT_EQ(dlg.m_newPassword, QByteArray("abc"));
    EXPECT_EQ(dlg.m_newPassword2, QByteArray("abc"));
}
