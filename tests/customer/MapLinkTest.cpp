// The map link of the customer list's menu ("GPS定位"): the GPS request for the customer under
// the cursor, the map address built from the reply (keys in order, values percent-encoded, the
// address a setting), and the customer without coordinates.
#include "CKORVELDlg.h"
#include "CustomerMapLink.h"
#include "CustomerServiceFixture.h"
#include "IniProfile.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"

#include <QUrl>

namespace {

using testutil::Gbk;

// A value as the map gets it: its GBK bytes, percent-encoded.
QString Enc(const QString& text) { return QString::fromLatin1(Gbk(text).toPercentEncoding()); }

// An opened address as the desktop's URL handler gets it: fully encoded.
QString Sent(const QString& opened) { return QUrl(opened).toString(QUrl::FullyEncoded); }

// Cells go in heading order, so the address is the fifth and the area the sixth, while the map's
// keys put the area (k) before the address (a): cells 1, 2, -3, -4.125, 5, 6 are expected as hh=1,
// n=2, k=6, a=5.
ResultSetBuilder GpsRow(const QStringList& cells) {
    ResultSetBuilder t(QStringList{"户号", "用户名称", "GPSX", "GPSY", "地址", "区域"});
    t.AddRow(cells);
    return t;
}

// A test lists a customer, runs the menu command through OpenMap, then reads the fixture's opened
// list and a MessageBoxHook. The opened list keeps growing, so a test that opens the map
// repeatedly clears it between rounds.
class MapLinkTest : public CustomerServiceTest {
protected:
    // The page opened and customer 100233 (id 1003) listed.
    void ListCustomer() {
        OpenPage();
        SearchAndWait(0, "100233", false);
        ASSERT_EQ(Page().ResultList().GetItemCount(), 1);
    }

    // GPS定位 on row 0; waits for the GPS request and its answer.
    void OpenMap() {
        // The menu's answer is queued before the right click, because the click is what brings the
        // menu up.
        PopupMenuHook menu;
        menu.PushAnswer(DA_CustomerInfo::ID_MAP);
        // Taken before the click, so the wait below cannot be met by a GPS request of an earlier
        // round.
        const int from = Mark();
        ClickRow(Page().ResultList(), 0, {}, Qt::RightButton);
        ASSERT_TRUE(client.Server().WaitForRequest(CustomerMapLink::MSG_CUSTOMER_GPS, 5000, from).has_value());
        ASSERT_TRUE(client.WaitIdle());
        QCoreApplication::processEvents();
    }

    // The handler holds its own copy of the reply, so the argument may go away; it stays in force
    // until the next call replaces it.
    void AnswerGps(const DevReply& reply) {
        client.Server().SetHandler(CustomerMapLink::MSG_CUSTOMER_GPS, [reply](const ParsedRequest&) { return reply; });
    }

    // Writes into the running client's own settings; the tests expect the very next OpenMap to use
    // the new address, with no restart in between.
    void SetMapUrl(const char* url) { ASSERT_TRUE(IniProfile::WritePrivateProfileString("Map", "url", url, client.CfgPath())); }
};

}  // namespace

TEST_F(MapLinkTest, SampleCustomerOpensTheMapWithItsRowInTheKeysOrder) {
    ListCustomer();
    MessageBoxHook boxes;
    const int from = Mark();
    OpenMap();
    const QList<ParsedRequest> gps = RequestsSince(from, CustomerMapLink::MSG_CUSTOMER_GPS);
    ASSERT_EQ(gps.size(), 1);
    // The request names the customer by the internal id 1003, not by the number 100233 that was
    // searched for and that the map gets as hh.
    RequestBlock expected(1, Page().GetSafeHwnd(), CustomerMapLink::MSG_CUSTOMER_GPS);
    expected.AddParam("1003");
    EXPECT_EQ(gps[0].block, expected.Bytes());
    ASSERT_EQ(opened.size(), 1);
    // The delivered address: no [Map] url in cfg.htm.
    EXPECT_EQ(Sent(opened[0]), "http://127.0.0.1:8081/xxx/map2.html?hh=100233&n=" + Enc("李建国") + "&k=" + Enc("城东营业所") +
                             "&a=" + Enc("人民路88号") + "&x=120.183456&y=30.263456");
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(MapLinkTest, RepliesGiveTheMapTheMessageOrNothing) {
    ListCustomer();
    const QString base = "http://127.0.0.1:8081/xxx/map2.html?";
    // A reply without the address and area columns: k and a must still appear in the map address,
    // with nothing after the equals sign.
    ResultSetBuilder fourColumns(QStringList{"户号", "用户名称", "GPSX", "GPSY"});
    fourColumns.AddRow({"7", "n", "1", "2"});
    // An empty address with message set expects the box; without it, it expects silence, as for
    // the reply with no row. A pair with one coordinate at zero, or one that does not read as a
    // finite number, counts as no coordinates.
    const struct {
        const char* name;
        DevReply reply;
        QString address;  // empty: no map
        bool message;
    } cases[] = {
        {"x only", DevReply::Of(GpsRow({"9", "n", "112.5", "0"})), {}, true},
        {"y only", DevReply::Of(GpsRow({"9", "n", "0", "30.5"})), {}, true},
        {"no number", DevReply::Of(GpsRow({"9", "n", "东经", "30.5"})), {}, true},
        {"not finite", DevReply::Of(GpsRow({"9", "n", "inf", "30.5"})), {}, true},
        {"below six decimals", DevReply::Of(GpsRow({"9", "n", "0.0000001", "30.5"})), {}, true},
        {"both", DevReply::Of(GpsRow({"100233", "abc", "112.5", "30.25", "a1", "k1"})),
         base + "hh=100233&n=abc&k=k1&a=a1&x=112.500000&y=30.250000", false},
        {"negative", DevReply::Of(GpsRow({"1", "2", "-3", "-4.125", "5", "6"})), base + "hh=1&n=2&k=6&a=5&x=-3.000000&y=-4.125000",
         false},
        {"cells that would change the address",
         DevReply::Of(GpsRow({"1&x=0", "A B#c", "1", "2", "?a=b", "中区/3"})),
         base + "hh=1%26x%3D0&n=A%20B%23c&k=" + Enc("中区/3") + "&a=%3Fa%3Db&x=1.000000&y=2.000000", false},
        {"GBK texts byte for byte, with the characters of an address",
         DevReply::Of(GpsRow({"100233", "张三&x=0", "1", "2", "人民路#8?a=b", "城东"})),
         base + "hh=100233&n=%D5%C5%C8%FD%26x%3D0&k=%B3%C7%B6%AB&a=%C8%CB%C3%F1%C2%B7%238%3Fa%3Db&x=1.000000&y=2.000000",
         false},
        {"fewer cells", DevReply::Of(fourColumns), base + "hh=7&n=n&k=&a=&x=1.000000&y=2.000000", false},
        {"no row", DevReply::Of(ResultSetBuilder(QStringList{"户号", "用户名称", "GPSX", "GPSY", "地址", "区域"})), {}, false},
    };
    for (const auto& c : cases) {
        AnswerGps(c.reply);
        // Cleared for each reply, since addresses from earlier rounds would otherwise be counted
        // too.
        opened.clear();
        MessageBoxHook boxes;
        OpenMap();
        if (c.address.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(opened.size(), 1) << c.name;
            // The exact comparison also shows that a cell cannot add a key of its own: 1&x=0 has
            // to arrive as 1%26x%3D0.
            EXPECT_EQ(Sent(opened[0]), c.address) << c.name;
        }
        ASSERT_EQ(boxes.Count(), c.message ? 1 : 0) << c.name;
        if (c.message) {
            EXPECT_EQ(boxes.Last().Caption(), "提示") << c.name;
            EXPECT_EQ(boxes.Last().Text(), "  该户号没有GPS信息!") << c.name;
        }
    }
}

TEST_F(MapLinkTest, TheMapAddressIsASettingAndOnlyAWebAddressOpens) {
    ListCustomer();
    AnswerGps(DevReply::Of(GpsRow({"1", "2", "3", "4", "5", "6"})));

    SetMapUrl("https://map.example.com:8443/gis/map2.html");
    OpenMap();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(Sent(opened[0]), "https://map.example.com:8443/gis/map2.html?hh=1&n=2&k=6&a=5&x=3.000000&y=4.000000");

    // OpenMap still asserts that the GPS request goes out, so these settings are turned down at
    // the opening, with a box that quotes the setting. A name without a scheme counts as no web
    // address either.
    for (const char* setting : {"file:///usr/bin/xterm", "ftp://127.0.0.1/map2.html", "map2.html", "javascript:alert(1)"}) {
        SetMapUrl(setting);
        opened.clear();
        MessageBoxHook boxes;
        OpenMap();
        EXPECT_TRUE(opened.isEmpty()) << setting;
        ASSERT_EQ(boxes.Count(), 1) << setting;
        EXPECT_EQ(boxes.Last().Caption(), "提示");
        EXPECT_EQ(boxes.Last().Text(), "  此地址不是网页地址,未打开:" + QString::fromUtf8(setting));
    }
}

TEST_F(MapLinkTest, SampleCustomersWithoutCoordinatesGetTheMessage) {
    OpenPage();
    // 1006 has no y, 1008 neither coordinate.
    for (const char* number : {"300001", "100234"}) {
        SearchAndWait(0, number, false);
        ASSERT_EQ(Page().ResultList().GetItemCount(), 1);
        MessageBoxHook boxes;
        opened.clear();
        OpenMap();
        EXPECT_TRUE(opened.isEmpty()) << number;
        ASSERT_EQ(boxes.Count(), 1) << number;
        EXPECT_EQ(boxes.Last().Text(), "  该户号没有GPS信息!");
    }
}

// Leading blanks and trailing letters are passed over (" 7abc" gives 7.000000) and further
// decimals are rounded (30.2512346 gives 30.251235). A value that rounds to nothing counts as
// zero: 1e-9 gives 0.000000 and FALSE.
TEST(MapCoordinate, SixDecimalsAndZeroForWhatIsNoNumber) {
    const struct {
        const char* cell;
        const char* text;
        bool nonZero;
    } cases[] = {
        {"112.5", "112.500000", true},  {"30.2512346", "30.251235", true}, {"-3", "-3.000000", true},
        {" 7abc", "7.000000", true},    {"0", "0.000000", false},          {"", "0.000000", false},
        {"abc", "0.000000", false},     {"inf", "0.000000", false},        {"nan", "0.000000", false},
        {"1e-9", "0.000000", false},
    };
    for (const auto& c : cases) {
        // Starts empty for each cell, so a FALSE result must still write 0.000000 into it.
        QByteArray text;
        EXPECT_EQ(CustomerMapLink::MapCoordinate(c.cell, &text), c.nonZero ? TRUE : FALSE) << c.cell;
        EXPECT_EQ(text, QByteArray(c.text)) << c.cell;
    }
}
