// The shared dictionary lookups, sent by a page of the tests' own through the logged-in main
// window to the stand-in server with its sample data set.
#include "DictRequests.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "ComboBox.h"
#include "DataExchange.h"
#include "DevServer.h"
#include "Dialog.h"
#include "GbkText.h"
#include "LoggedInClient.h"
#include "NetBuffer.h"
#include "ResultReader.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "TestWireBytes.h"
#include "WireProtocol.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using testutil::WaitUntil;

namespace {

using testutil::U32;

// The page needs this one control. Its id 1020 is the one DoDataExchange binds to m_person, so the
// two must change together.
constexpr DlgItemTemplate kPersonItems[] = {
    {1020, CtlKind::ComboBox, "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 5, 5, 90, 120},
};

// A page with a person combo, loaded from the employee list as the invoice pages load theirs.
class PersonPage : public Dialog {
public:
    static const DialogTemplate kTemplate;
    PersonPage() : Dialog(kTemplate, nullptr) {}

    void DoDataExchange(DataExchange& dx) override { DDX_Control(dx, 1020, m_person); }

    // Handles only WM_NET_REPLY and leaves other messages to Dialog. wParam points at the reply
    // block and lParam gives its length in bytes. The first four bytes are the request code, so
    // the result set starts at block + 4 and is lParam - 4 bytes long.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_NET_REPLY) return Dialog::WindowProc(msg, wParam, lParam);
        const auto* block = reinterpret_cast<const char*>(wParam);
        const uint32_t code = wire::ReadU32(reinterpret_cast<const uint8_t*>(block));
        m_replies.push_back(code);
        // Read while the reply is being handled and stored once per reply, so m_reloads and
        // m_replies stay parallel.
        m_reloads.push_back(IsTakingReload());
        // Other replies are recorded but not parsed, so the combo changes only with the employee
        // list.
        if (code == DictRequests::MSG_EMPLOYEE_LIST) {
            ResultReader::FillComboFromResult(block + 4, int(lParam) - 4, &m_person, &m_scratch);
        }
        return 0;
    }

    ComboBox m_person;
    NetBuffer m_scratch;
    std::vector<uint32_t> m_replies;
    std::vector<bool> m_reloads;  // per reply: asked to keep the page's typing
};
const DialogTemplate PersonPage::kTemplate{9101, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 120, 140, "",
                                           PackedItems<kPersonItems>};

class DictRequestsTest : public ::testing::Test {
protected:
    // The client must start first, because the page is created as a child of its main window.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(client.Start(&error)) << error.toStdString();
        ASSERT_TRUE(page.Create(&client.MainWnd()));
    }
    // The combo holds GBK bytes; they are converted so that they compare with the Unicode literals
    // of the tests.
    QStringList People() const {
        QStringList names;
        for (int i = 0; i < page.m_person.GetCount(); ++i) names << GbkText::ToUnicode(page.m_person.GetLBText(i));
        return names;
    }

    LoggedInClient client;
    // Declared after the client and so destroyed before it: the page goes while the main window
    // still exists.
    PersonPage page;
};

}  // namespace

TEST_F(DictRequestsTest, EmployeeListReachesThePageAndFillsItsPersonCombo) {
    // Taken before asking, so that the wait below starts behind the requests already recorded
    // during login.
    const int from = client.Server().RecordCount();
    EXPECT_TRUE(DictRequests::RequestEmployeeList(&page));
    auto rec = client.Server().WaitForRequest(DictRequests::MSG_EMPLOYEE_LIST, 5000, from);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->request->form, ParsedRequest::Form::Simple);
    // Six 4-byte words. The window handle in the second word is the address the reply comes back
    // to.
    EXPECT_EQ(rec->request->block, U32(1) + U32(page.GetSafeHwnd()) + U32(0) + U32(0) + U32(7051) + U32(10001))
        << "kind 1, the page's window, the code and the logged-in employee number";

    // The recorded request only proves that the server got it. The reply reaches the page later,
    // so it needs a wait of its own.
    ASSERT_TRUE(WaitUntil([&] { return page.m_replies.size() == 1; }));
    EXPECT_EQ(page.m_replies[0], 7051u);
    EXPECT_EQ(People(), QStringList({"张明", "李华", "王芳", "赵强", "陈静"}));
    // The item data carries the employee number of the row, from 10001 for the first name to 10005
    // for the fifth.
    EXPECT_EQ(page.m_person.GetItemData(0), 10001u);
    EXPECT_EQ(page.m_person.GetItemData(4), 10005u);
    EXPECT_EQ(page.m_person.GetCurSel(), 0);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(client.MainWnd().IsWindowEnabled());
}

// With a null page the handle word is 0. The request still has to go out and the main window still
// has to become enabled again.
TEST_F(DictRequestsTest, APageWithoutAWindowAsksWithNoReplyWindow) {
    const int from = client.Server().RecordCount();
    EXPECT_TRUE(DictRequests::RequestEmployeeList(nullptr));
    auto rec = client.Server().WaitForRequest(DictRequests::MSG_EMPLOYEE_LIST, 5000, from);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->request->handle, 0u);
    // The reply has no window to go to; it still ends the busy state.
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(client.MainWnd().IsWindowEnabled());
    // The fixture's page does exist here, so this shows that a reply without a window is not
    // handed to it instead.
    EXPECT_TRUE(page.m_replies.empty());
}

TEST_F(DictRequestsTest, EachLookupSendsItsCodeForThePageWithTheKindAsked) {
    struct Case {
        // A default argument is not part of a function pointer's type, so calls through this
        // pointer must name the kind. The default is checked after the loop by a direct call.
        BOOL (*ask)(Wnd*, uint32_t);
        uint32_t code;
    };
    const Case cases[] = {
        {DictRequests::RequestBusinessAreaList, 7034},     {DictRequests::RequestInvoiceTypeList, 7045},
        {DictRequests::RequestChargeMethodList, 7047},     {DictRequests::RequestCustomerCategoryList, 7048},
        {DictRequests::RequestMeterBookList, 7050},        {DictRequests::RequestEmployeeList, 7051},
        {DictRequests::RequestBankList, 7052},             {DictRequests::RequestChargeCategoryList, 8744},
        {DictRequests::RequestTierTypeList, 8944},         {DictRequests::RequestMeterTypeList, 10024},
        {DictRequests::RequestMeterModelList, 10034},      {DictRequests::RequestReadingCycleList, 16104},
        {DictRequests::RequestBookManagerList, 19044},     {DictRequests::RequestInvoiceCodeList, 11754},
        {DictRequests::RequestCabinetTree, 64054},
    };
    for (const Case& c : cases) {
        for (uint32_t kind : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << c.code << " kind " << kind);
            const int from = client.Server().RecordCount();
            // The page lives through all rounds and its list keeps growing, so each round waits
            // for one more entry than it found.
            const size_t replies = page.m_replies.size();
            EXPECT_TRUE(c.ask(&page, kind));
            auto rec = client.Server().WaitForRequest(c.code, 5000, from);
            ASSERT_TRUE(rec);
            // {kind, the page's window, 0, 0, code, employee number}: 24 bytes.
            EXPECT_EQ(rec->request->block,
                      U32(kind) + U32(page.GetSafeHwnd()) + U32(0) + U32(0) + U32(c.code) + U32(10001));
            ASSERT_TRUE(WaitUntil([&] { return page.m_replies.size() == replies + 1; }));
            EXPECT_EQ(page.m_replies.back(), c.code);
            // Each round ends idle, so the next lookup does not start within the busy time of the
            // previous one.
            ASSERT_TRUE(client.WaitIdle());
        }
    }
    // Without a kind, kind 1.
    const int from = client.Server().RecordCount();
    EXPECT_TRUE(DictRequests::RequestBankList(&page));
    auto rec = client.Server().WaitForRequest(7052, 5000, from);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->request->kind, 1u);
    ASSERT_TRUE(client.WaitIdle());
}

// Asked for the form already on screen, a dictionary goes out byte for byte as ever and its
// reply keeps the page's typing; asked plainly, its reply is a load.
TEST_F(DictRequestsTest, ADictionaryAskedForTheFormOnScreenKeepsTheTypingTheSameBytesGoOut) {
    using Ask = BOOL (*)(Wnd*, uint32_t, DictRequests::Reply);
    // The type Ask picks the overload with the Reply argument; the table in the test before picks
    // the one with two arguments for the same names.
    for (auto [ask, code] : {std::pair<Ask, uint32_t>{DictRequests::RequestInvoiceCodeList, 11754u},
                             std::pair<Ask, uint32_t>{DictRequests::RequestCabinetTree, 64054u}}) {
        // The keeping request goes first. If its mark stayed behind, the plain load that follows
        // would be reported as a reload and fail.
        for (DictRequests::Reply reply : {DictRequests::Reply::kKeepsTyping, DictRequests::Reply::kLoad}) {
            const bool keeps = reply == DictRequests::Reply::kKeepsTyping;
            SCOPED_TRACE(testing::Message() << code << (keeps ? " keeping the typing" : " as a load"));
            const int from = client.Server().RecordCount();
            const size_t replies = page.m_replies.size();
            EXPECT_TRUE(ask(&page, 2, reply));
            auto rec = client.Server().WaitForRequest(code, 5000, from);
            ASSERT_TRUE(rec);
            // The expected block is the same for both values of reply: the wish to keep the typing
            // is held on the client's side and is not sent.
            EXPECT_EQ(rec->request->block, U32(2) + U32(page.GetSafeHwnd()) + U32(0) + U32(0) + U32(code) + U32(10001));
            ASSERT_TRUE(WaitUntil([&] { return page.m_replies.size() == replies + 1; }));
            EXPECT_EQ(page.m_reloads.back(), keeps);
            ASSERT_TRUE(client.WaitIdle());
        }
    }
}

// These two lookups leave out the employee number that ends the other blocks, so their block is
// one word shorter. Kinds 1 and 3 show that the argument is passed on and not fixed.
TEST_F(DictRequestsTest, TheTypeCataloguesAreCodeOnlyWithTheKindAsked) {
    using Ask = BOOL (*)(Wnd*, uint32_t);
    for (auto [ask, code] : {std::pair<Ask, uint32_t>{DictRequests::RequestWaterTypeCatalogue, 8604u},
                             std::pair<Ask, uint32_t>{DictRequests::RequestPriceItemCatalogue, 8614u}}) {
        for (uint32_t kind : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << code << " kind " << kind);
            const int from = client.Server().RecordCount();
            const size_t replies = page.m_replies.size();
            EXPECT_TRUE(ask(&page, kind));
            // The request is looked up by its code, so a lookup that sent the wrong one would run
            // into the 5000 limit here.
            auto rec = client.Server().WaitForRequest(code, 5000, from);
            ASSERT_TRUE(rec);
            // {kind, the page's window, 0, 0, code}: 20 bytes, no employee number.
            EXPECT_EQ(rec->request->block, U32(kind) + U32(page.GetSafeHwnd()) + U32(0) + U32(0) + U32(code));
            ASSERT_TRUE(WaitUntil([&] { return page.m_replies.size() == replies + 1; }));
            EXPECT_EQ(page.m_replies.back(), code);
            ASSERT_TRUE(client.WaitIdle());
        }
    }
}

// A plain TEST without the fixture, so no client is started. The first check guards the
// precondition: a main window left by another test would let the request go out and make the
// result meaningless.
TEST(DictRequestsNoMainWindow, NothingIsSentWithoutAMainWindow) {
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_FALSE(DictRequests::RequestEmployeeList(nullptr));
}
