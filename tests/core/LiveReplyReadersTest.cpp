// A page of the tests' own, logged in to the stand-in server, that asks through the main
// window and reads the replies the way every page does: with the result-table readers and the
// tree functions, and the column sort of the application object.
#include "ResultReader.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "ComboBox.h"
#include "DataExchange.h"
#include "DevServer.h"
#include "Dialog.h"
#include "Gbk.h"
#include "GbkText.h"
#include "ListCtrl.h"
#include "LoggedInClient.h"
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "TreeCtrl.h"
#include "TreeFiller.h"
#include "WireProtocol.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testutil::WaitUntil;

namespace {

using testutil::Gbk;

// The tests install server handlers for the codes from 90014 to 90054. For 7051 they install none
// and use the answer the server already has.
constexpr uint32_t kListCode = 90014;
constexpr uint32_t kMoreCode = 90024;
constexpr uint32_t kTreeCode = 90034;
constexpr uint32_t kOutcomeCode = 90044;
constexpr uint32_t kPairCode = 90054;
constexpr uint32_t kEmployeeCode = 7051;

// The ids must match those in ReaderPage::DoDataExchange, which ties each control to its member.
constexpr DlgItemTemplate kPageItems[] = {
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 5, 5, 200, 80},
    {1011, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | LVS_REPORT, 5, 90, 200, 60},
    {1020, CtlKind::ComboBox, "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 210, 5, 80, 100},
    {1030, CtlKind::TreeCtrl, "", WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_CHECKBOXES, 210, 30, 120, 120},
};

// A page: it asks through the main window and reads each reply with the readers.
class ReaderPage : public Dialog {
public:
    static const DialogTemplate kTemplate;
    ReaderPage() : Dialog(kTemplate, nullptr) {}

    void DoDataExchange(DataExchange& dx) override {
        DDX_Control(dx, 1010, m_list);
        DDX_Control(dx, 1011, m_pairs);
        DDX_Control(dx, 1020, m_combo);
        DDX_Control(dx, 1030, m_tree);
    }

    // Reads each network reply with the reader that suits its code and passes other messages to
    // the base dialog. The block is a four-byte code followed by the result table, and lParam
    // counts both, so a 104-byte block holds a 100-byte table.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_NET_REPLY) return Dialog::WindowProc(msg, wParam, lParam);
        const auto* block = reinterpret_cast<const char*>(wParam);
        const uint32_t code = wire::ReadU32(reinterpret_cast<const uint8_t*>(block));
        const char* result = block + 4;
        const int length = int(lParam) - 4;
        switch (code) {
        case kEmployeeCode: ResultReader::FillComboFromResult(result, length, &m_combo, &m_scratch); break;
        case kListCode:
            ResultReader::FillListFromResult(result, length, &m_list, &m_scratch, &m_current);
            m_rows = ResultReader::CountResultRows(result, length);
            break;
        // Appending goes on with the same list and current-row variable that the first page of
        // rows filled.
        case kMoreCode: ResultReader::AppendListFromResult(result, length, &m_list, &m_scratch, &m_current); break;
        case kTreeCode: TreeFiller::FillTreeFromResult(result, length, &m_tree); break;
        case kOutcomeCode: ResultReader::GetLastRowFromResult(result, length, &m_outcome, &m_scratch); break;
        case kPairCode:
            ResultReader::FillPairListFromResult(result, length, &m_pairs, &m_scratch, &m_lastId, Gbk("项目"), 2,
                                                 ":");
            break;
        default: break;
        }
        // Recorded after the reader has run, so a test that sees the count grow can rely on the
        // controls being filled. Codes without a reader are recorded too.
        m_codes.push_back(code);
        return 0;
    }

    // Passes this page's window handle with the request, so that the reply comes back to its
    // WindowProc.
    BOOL Ask(uint32_t code) {
        return AfxGetMainWnd()->SendRequest(RequestBlock::CodeOnly(1, GetSafeHwnd(), code));
    }

    ListCtrl m_list;
    ListCtrl m_pairs;
    ComboBox m_combo;
    TreeCtrl m_tree;
    // Shared by the result-table readers as working space, so its contents do not last from one
    // reply to the next.
    NetBuffer m_scratch;
    int m_current = -1;
    // Starts at -1, which no row count can be, so a reply that was not read shows up in the test.
    int m_rows = -1;
    int m_lastId = -2;
    QList<QByteArray> m_outcome;
    std::vector<uint32_t> m_codes;
};
const DialogTemplate ReaderPage::kTemplate{9001, WS_CHILD | WS_VISIBLE, "宋体", 9, 0, 0, 340, 160, "",
                                           PackedItems<kPageItems>};

class LiveReplyReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(client.Start(&error)) << error.toStdString();
        // ReaderPage::Ask sends through AfxGetMainWnd, so that has to be this client's window.
        ASSERT_EQ(AfxGetMainWnd(), &client.MainWnd());
        ASSERT_TRUE(page.Create(&client.MainWnd()));
    }
    // Sends and waits until the page has read the reply and the client is idle again.
    void AskAndWait(uint32_t code) {
        // Taken before sending, so even a reply that arrives at once is counted as new.
        const size_t before = page.m_codes.size();
        ASSERT_TRUE(page.Ask(code));
        ASSERT_TRUE(WaitUntil([&] { return page.m_codes.size() == before + 1; }));
        ASSERT_TRUE(client.WaitIdle());
    }
    QStringList Column(ListCtrl& list, int column) {
        QStringList texts;
        for (int i = 0; i < list.GetItemCount(); ++i) texts << list.GetItemTextW(i, column);
        return texts;
    }

    // Declared before the page, so the page is destroyed first, while its parent window still
    // exists.
    LoggedInClient client;
    ReaderPage page;
};

}  // namespace

TEST_F(LiveReplyReadersTest, ListComboAndOutcomeFromServerReplies) {
    client.Server().SetHandler(kListCode, [](const ParsedRequest&) {
        // The ids 31, 17 and 52 are in no sorted order, so the checks below show that the list
        // keeps the server's order.
        return DevReply::Of(ResultSetBuilder({"id", "户名", "地址"})
                                .AddRow({"31", "乙", "河西路 2 号"})
                                .AddRow({"17", "甲", "河东路 1 号"})
                                .AddRow({"52", "丙", "中山路 9 号"}));
    });
    client.Server().SetHandler(kMoreCode, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"id", "户名", "地址"}).AddRow({"60", "丁", "北街 3 号"}));
    });
    client.Server().SetHandler(kOutcomeCode, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"r", "t", "x"}).AddRow({"0", "提示", "第一行"}).AddRow({"-1", "提示", "  已存在"}));
    });

    AskAndWait(kListCode);
    ASSERT_EQ(page.m_list.GetItemCount(), 3);
    EXPECT_EQ(page.m_rows, 3);
    EXPECT_EQ(page.m_list.GetItemData(0), 31u);
    EXPECT_EQ(Column(page.m_list, 1), QStringList({"乙", "甲", "丙"}));
    EXPECT_EQ(page.m_current, -1) << "no current row before, none after";

    AskAndWait(kMoreCode);
    EXPECT_EQ(Column(page.m_list, 1), QStringList({"乙", "甲", "丙", "丁"}));
    EXPECT_EQ(page.m_list.GetItemData(3), 60u);

    // The column click of a page: the application object sorts and flips the flag each time.
    BOOL descending = TRUE;
    AfxGetApp()->SortListByColumn(&page.m_list, 1, &descending);
    EXPECT_FALSE(descending);
    // Sorting by Unicode would give 丁, 丙, 乙, 甲 instead, so this also shows that the GBK bytes are
    // compared.
    EXPECT_EQ(Column(page.m_list, 1), QStringList({"丙", "丁", "甲", "乙"})) << "GBK order: bing, ding, jia, yi";
    EXPECT_EQ(page.m_list.GetItemData(0), 52u) << "rows keep their ids";
    AfxGetApp()->SortListByColumn(&page.m_list, 1, &descending);
    EXPECT_TRUE(descending);
    EXPECT_EQ(Column(page.m_list, 1), QStringList({"乙", "甲", "丁", "丙"}));

    // The employee lookup fills the page's person combo.
    const size_t before = page.m_codes.size();
    EXPECT_TRUE(AfxGetMainWnd()->SendSimpleRequest(kEmployeeCode, page.GetSafeHwnd(), 1));
    ASSERT_TRUE(WaitUntil([&] { return page.m_codes.size() == before + 1; }));
    ASSERT_GE(page.m_combo.GetCount(), 3);
    EXPECT_EQ(page.m_combo.GetItemData(0), 10001u);
    EXPECT_EQ(GbkText::ToUnicode(page.m_combo.GetLBText(0)), QString::fromUtf8("张明"));
    EXPECT_EQ(page.m_combo.GetCurSel(), 0);
    ASSERT_TRUE(client.WaitIdle());

    // A leftover value shows that the reader replaces the list: appending would give four entries,
    // not three.
    page.m_outcome = {"unchanged"};
    AskAndWait(kOutcomeCode);
    ASSERT_EQ(page.m_outcome.size(), 3);
    // The reply has two rows, and the values are those of the second. The leading spaces of its
    // text are kept.
    EXPECT_EQ(page.m_outcome[0], QByteArray("-1"));
    EXPECT_EQ(GbkText::ToUnicode(page.m_outcome[2]), QString::fromUtf8("  已存在"));
}

TEST_F(LiveReplyReadersTest, PairListFromAServerReply) {
    client.Server().SetHandler(kPairCode, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"id", "户名", "水表"}).AddRow({"7", "甲", "A1"}).AddRow({"9", "乙", "B2"}));
    });
    AskAndWait(kPairCode);
    // Two rows of three fields make six name and value pairs. At two pairs to a list row that is
    // three rows, the first reading "id:", "7", "户名:", "甲".
    EXPECT_EQ(page.m_pairs.GetItemCount(), 3) << "six fields, two pairs per row";
    // The id comes from the last row of the reply.
    EXPECT_EQ(page.m_lastId, 9);
    EXPECT_EQ(page.m_pairs.GetItemTextW(0, 0), QString::fromUtf8("id:"));
    EXPECT_EQ(page.m_pairs.GetItemTextW(0, 3), QString::fromUtf8("甲"));
}

TEST_F(LiveReplyReadersTest, TreeFunctionsOnATreeFromAServerReply) {
    client.Server().SetHandler(kTreeCode, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"id", "parent", "level", "text", "data"})
                                .AddRow({"1", "-1", "0", "部门", "10"})
                                .AddRow({"2", "1", "1", "收费科", "5"})
                                .AddRow({"3", "1", "1", "营业科", "12"})
                                .AddRow({"4", "8", "1", "孤儿", "40"}));
    });
    AskAndWait(kTreeCode);
    TreeCtrl& tree = page.m_tree;
    EXPECT_EQ(tree.GetCount(), 3u) << "the row whose parent names no node is not shown";
    const HTREEITEM root = tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    // The search goes by the data column, not the node id: 12 belongs to 营业科, whose id is 3.
    const HTREEITEM second = TreeFiller::FindTreeItemByData(&tree, root, 12);
    ASSERT_NE(second, nullptr);
    QByteArray path;
    TreeFiller::GetTreeItemPath(&tree, second, path);
    // The path runs from the root down and ends with a separator after the last name as well.
    EXPECT_EQ(GbkText::ToUnicode(path), QString::fromUtf8("部门\\营业科\\"));

    // A permission set round trip as a permission page ticks a node's children: the first
    // child itself, then everything after it (the call leaves its start item alone).
    const HTREEITEM first = tree.GetChildItem(root);
    TreeFiller::SetSubtreeCheck(&tree, first, TRUE);
    EXPECT_FALSE(tree.GetCheck(first));
    EXPECT_TRUE(tree.GetCheck(second));
    tree.SetCheck(first, TRUE);
    QByteArray set;
    TreeFiller::CollectCheckedIds(&tree, root, set, TRUE);
    // Each ticked node adds its data between B and E, so 5 and 12 give B5E and B12E. The root is
    // not ticked, so its 10 is missing.
    EXPECT_EQ(set, QByteArray("B5EB12E"));
    // The ticks are cleared and the empty set checked first, so that the ticks found afterwards
    // can come only from ApplyCheckedIds.
    TreeFiller::SetSubtreeCheck(&tree, root, FALSE);
    QByteArray none;
    TreeFiller::CollectCheckedIds(&tree, root, none, TRUE);
    EXPECT_TRUE(none.isEmpty());
    TreeFiller::ApplyCheckedIds(set, &tree, TRUE);
    QByteArray again;
    TreeFiller::CollectCheckedIds(&tree, root, again, TRUE);
    EXPECT_EQ(again, set);
    // Ticking both children does not tick their parent.
    EXPECT_FALSE(tree.GetCheck(root));
}
