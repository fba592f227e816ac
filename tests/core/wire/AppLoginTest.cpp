// The application object's login: the block it sends to the stand-in server over loopback TCP,
// and the user record it takes from the server's reply.
#include "App.h"

#include "AppFolder.h"
#include "DevServer.h"
#include "Gbk.h"
#include "LoggedInClient.h"
#include "LoginBlock.h"
#include "ServerWire.h"
#include "TestUtil.h"
#include "TestWireBytes.h"
#include "WireProtocol.h"
#include "Wnd.h"

#include <gtest/gtest.h>

using testutil::Gbk;
using testutil::U32;

TEST(AppLogin, SendLoginScramblesCodeAndBlock) {
    DataSet data;
    QString error;
    ASSERT_TRUE(DataSet::Load(testutil::SampleDataDir(), &data, &error)) << error.toStdString();
    DevServer server(data);
    ASSERT_TRUE(server.Start());
    AppFolder folder;
    // The client takes the port from this file, so the server has to be started and the file
    // written before the connection is made.
    folder.WriteCfg(QString("[Svr]\r\nport=%1\r\n").arg(server.Port()));
    App app;
    Wnd frames;  // the server's ask arrives here; these tests look at what the server got
    ASSERT_TRUE(app.ConnectServer(frames.GetSafeHwnd()));
    {
        LoginBlock block("10001", "517");
        EXPECT_TRUE(app.SendLogin(block));
    }
    auto rec = server.WaitForCode(wire::MSG_LOGIN);
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->payload.size(), 104);
    EXPECT_EQ(rec->LoginNumber(), QByteArray("10001"));
    EXPECT_EQ(rec->LoginPassword(), QByteArray("517"));
    // 104 bytes: the code in 4, then two text fields of 50 each, filled up with zeros (5 + 45 and
    // 3 + 47).
    QByteArray expected = U32(wire::MSG_LOGIN) + QByteArray("10001") + QByteArray(45, '\0') + QByteArray("517") +
                          QByteArray(47, '\0');
    EXPECT_EQ(rec->payload, expected);
    EXPECT_EQ(rec->disposition, DevServer::Disposition::LoginAccepted);
    EXPECT_TRUE(app.Net().IsConnected());
    app.Net().Close();
    // The same block is refused once the connection is closed: SendLogin returns false.
    LoginBlock block("10001", "517");
    EXPECT_FALSE(app.SendLogin(block)) << "nothing to send on";
}

TEST(AppLogin, StoreUserRecordTakesOnlyWholeGoodReplies) {
    App app;
    // The record as the server sends it: the number in the first 4 bytes, the name from byte 4 and
    // the password from byte 54. Both replacements put in as many bytes as they take out, so the
    // size stays 208.
    QByteArray record(208, '\0');
    wire::WriteU32(reinterpret_cast<uint8_t*>(record.data()), 10001);
    const QByteArray name = Gbk(QStringLiteral("张明"));
    record.replace(4, name.size(), name);
    record.replace(54, 3, "517");
    const QByteArray good = ServerWire::LoginAccepted(record);

    EXPECT_FALSE(app.StoreUserRecord(nullptr, 0));
    EXPECT_FALSE(app.StoreUserRecord(reinterpret_cast<const uint8_t*>(good.constData()), 7));
    const QByteArray refused = ServerWire::LoginRefused("no");
    EXPECT_FALSE(app.StoreUserRecord(reinterpret_cast<const uint8_t*>(refused.constData()), int(refused.size())));
    // ok set but one byte of the record missing: a failed login, nothing taken.
    EXPECT_FALSE(app.StoreUserRecord(reinterpret_cast<const uint8_t*>(good.constData()), int(good.size()) - 1));
    // -1 and an empty name are the values of a user not logged in; four rejected replies in a row
    // must leave them untouched.
    EXPECT_EQ(app.User().number, -1);
    EXPECT_TRUE(app.User().Name().isEmpty());

    ASSERT_TRUE(app.StoreUserRecord(reinterpret_cast<const uint8_t*>(good.constData()), int(good.size())));
    EXPECT_EQ(app.User().number, 10001);
    EXPECT_EQ(app.User().Name(), name);
    EXPECT_EQ(app.User().Password(), QByteArray("517"));
}

TEST(AppLogin, UserRecordTextsAreReadBounded) {
    QByteArray record(208, 'N');  // no terminating zero in any text field
    wire::WriteU32(reinterpret_cast<uint8_t*>(record.data()), 10002);
    const UserRecord r = UserRecord::FromWire(reinterpret_cast<const uint8_t*>(record.constData()));
    EXPECT_EQ(r.number, 10002);
    // With no zero to stop at, reading must end with the field: 50 characters, and none from the
    // field behind it.
    EXPECT_EQ(r.Name(), QByteArray(50, 'N'));
    EXPECT_EQ(r.Password(), QByteArray(50, 'N'));

    UserRecord copy = r;
    // 30 characters are 60 bytes in GBK. 49 bytes have room for 24 whole ones, 48 bytes; the odd
    // byte is not filled with half a character.
    copy.SetPassword(Gbk(QString(30, QChar(u'密'))));
    EXPECT_EQ(copy.Password(), Gbk(QString(24, QChar(u'密')))) << "cut at a whole character within 49 bytes";
    // Wiping clears the texts and puts the number back to -1, the same values as before a login.
    copy.Wipe();
    EXPECT_EQ(copy.number, -1);
    EXPECT_TRUE(copy.Password().isEmpty());
    EXPECT_TRUE(copy.Name().isEmpty());
}

// A login alone would not show that later traffic uses the mask too, so a request is sent as well
// and its reply awaited.
TEST(AppLogin, AnotherMaskOnBothSidesLogsInAndExchangesRequests) {
    LoggedInClient::Options options;
    options.mask = 0x33;
    LoggedInClient client(options);
    QString error;
    ASSERT_TRUE(client.Start(&error)) << error.toStdString();
    EXPECT_EQ(client.app().Net().ScrambleMask(), 0x33);
    // Taken after the login, so that only requests sent from here on are looked at.
    const int from = client.Server().RecordCount();
    EXPECT_TRUE(client.MainWnd().SendSimpleRequest(7051, 0, 1));
    auto rec = client.Server().WaitForRequest(7051, 5000, from);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->disposition, DevServer::Disposition::Answered);
    // The server read the employee number correctly, so the request was unscrambled with the mask
    // it had been scrambled with.
    EXPECT_EQ(rec->request->employee, 10001);
    EXPECT_TRUE(client.WaitIdle()) << "the reply came back";
}
