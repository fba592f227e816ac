// The note a clerk types on the work-order step pages (录入, 审核, 派工, 处理, 复核) against the
// stand-in server's sample orders: the listing that empties it empties it, and an accepted
// action's listing empties it on every page, so it never goes with the order an action takes
// next, which the clerk chooses first; a refused action leaves it, with the order it was typed
// for, for the retry; the audit note stays over 查询 as its page keeps it.
#include "RepairFixture.h"

#include "WX_OrderAudit.h"
#include "WX_OrderDispatch.h"
#include "WX_OrderEntry.h"
#include "WX_OrderProcess.h"
#include "WX_OrderRecheck.h"

using namespace repair_test;

namespace {

struct RemarkStep {
    const char* name;
    int functionId;
    uint32_t list;
    int note;
    int button;
    uint32_t action;
    // 查询 empties the note.
    bool listingEmpties;
    // What an accepted answer says: a dispatch opens the sheet it names.
    const char* accepted;
};

const RemarkStep kRemarkSteps[] = {
    {"录入", WX_OrderEntry::kFunctionId, WX_OrderEntry::MSG_STEP_LIST, WX_OrderEntry::IDC_REMARK,
     WX_OrderEntry::IDC_SUBMIT, WX_OrderEntry::MSG_SUBMIT, true, "  已提交"},
    {"审核", WX_OrderAudit::kFunctionId, WX_OrderAudit::MSG_STEP_LIST, WX_OrderAudit::IDC_NOTE, WX_OrderAudit::IDC_PASS,
     WX_OrderAudit::MSG_PASS, false, "  审核通过!"},
    {"派工", WX_OrderDispatch::kFunctionId, WX_OrderDispatch::MSG_STEP_LIST, WX_OrderDispatch::IDC_NOTE,
     WX_OrderDispatch::IDC_DISPATCH, WX_OrderDispatch::MSG_DISPATCH, true, "http://127.0.0.1:8080/wx/dispatch.aspx"},
    {"处理", WX_OrderProcess::kFunctionId, WX_OrderProcess::MSG_STEP_LIST, WX_OrderProcess::IDC_NOTE,
     WX_OrderProcess::IDC_PROCESS, WX_OrderProcess::MSG_PROCESS, true, "  处理完成!"},
    {"复核", WX_OrderRecheck::kFunctionId, WX_OrderRecheck::MSG_STEP_LIST, WX_OrderRecheck::IDC_REMARK,
     WX_OrderRecheck::IDC_PASS, WX_OrderRecheck::MSG_PASS, true, "  复核通过!"},
};

class StepRemarkTest : public RepairTest {
protected:
    void RemarkPress(Wnd& page, int id) {
        Click(page, id);
        ASSERT_TRUE(WaitIdle());
    }
    void RemarkChoose(WX_StepPage& page, int row) {
        ClickRow(page.StepList(), row);
        ASSERT_TRUE(WaitIdle());
    }
    // The server answers the step's action with this result.
    void RemarkAnswer(const RemarkStep& s, int flag, const char* text) {
        const QString title = QStringLiteral("提示");
        const QString body = QString::fromUtf8(text);
        client.Server().SetHandler(s.action, [flag, title, body](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder::Outcome(flag, title, body));
        });
    }
    // The note of every action sent since `mark`.
    QList<QByteArray> RemarksSent(const RemarkStep& s, int mark) {
        QList<QByteArray> notes;
        for (const ParsedRequest& r : RequestsSince(mark, s.action)) notes << r.params.value(r.params.size() - 2);
        return notes;
    }
};

}  // namespace

TEST_F(StepRemarkTest, TheListingEmptiesTheNoteTypedAndARefusalLeavesItForTheRetry) {
    ASSERT_NE(OpenModule(), nullptr);
    for (const RemarkStep& s : kRemarkSteps) {
        SCOPED_TRACE(s.name);
        auto* page = ShowPage<WX_StepPage>(s.functionId);
        ASSERT_NE(page, nullptr);
        RemarkPress(*page, WX_StepPage::IDC_QUERY);
        ASSERT_GE(page->StepList().GetItemCount(), 2);
        RemarkChoose(*page, 0);

        // 查询 lists the step again: the note typed goes with the listing's emptying.
        Type(*page, s.note, "typed1");
        RemarkPress(*page, WX_StepPage::IDC_QUERY);
        EXPECT_EQ(Shown(*page, s.note), s.listingEmpties ? QString() : QStringLiteral("typed1"));

        // An accepted action: the listing after it empties the note on every page; the row it
        // highlights at the same place is no choice, and once chosen the next action does not
        // carry the note.
        RemarkAnswer(s, s.functionId == WX_OrderDispatch::kFunctionId ? 0 : 1, s.accepted);
        RemarkChoose(*page, 1);
        Type(*page, s.note, "typed2");
        int mark = Mark();
        RemarkPress(*page, s.button);
        EXPECT_EQ(RemarksSent(s, mark), QList<QByteArray>{"'typed2'"});
        EXPECT_EQ(RequestsSince(mark, s.list).size(), 1u);
        EXPECT_EQ(Shown(*page, s.note), QString());
        mark = Mark();
        RemarkPress(*page, s.button);
        EXPECT_TRUE(RequestsSince(mark).isEmpty());
        RemarkChoose(*page, 1);
        mark = Mark();
        RemarkPress(*page, s.button);
        EXPECT_EQ(RemarksSent(s, mark), QList<QByteArray>{"''"});

        // A refused action: the listing after it shows the order in hand again with the note
        // as typed, and a retry sends it for that order.
        RemarkAnswer(s, -1, "  不能办理!");
        RemarkChoose(*page, 0);
        const int order = int(LPARAM(page->StepList().GetItemData(0)));
        Type(*page, s.note, "typed3");
        mark = Mark();
        RemarkPress(*page, s.button);
        EXPECT_EQ(RemarksSent(s, mark), QList<QByteArray>{"'typed3'"});
        EXPECT_EQ(RequestsSince(mark, s.list).size(), 1u);
        EXPECT_EQ(Shown(*page, s.note), QStringLiteral("typed3"));
        EXPECT_EQ(page->ShownOrder(), order);
        EXPECT_TRUE(page->SelectedRowIsShownOrder());
        mark = Mark();
        RemarkPress(*page, s.button);
        const QList<ParsedRequest> retried = RequestsSince(mark, s.action);
        ASSERT_EQ(retried.size(), 1u);
        EXPECT_EQ(retried[0].Param(1), QString::number(order));
        EXPECT_EQ(RemarksSent(s, mark), QList<QByteArray>{"'typed3'"});
        client.Server().ClearHandler(s.action);
    }
}

// A showing runs the chain, whose end clears the pane: what was typed since the last reading of
// the fields is lost with it, as at a choice of an order.
TEST_F(StepRemarkTest, AShowingClearsTheNoteTypedWithThePane) {
    ASSERT_NE(OpenModule(), nullptr);
    for (const RemarkStep& s : kRemarkSteps) {
        SCOPED_TRACE(s.name);
        auto* page = ShowPage<WX_StepPage>(s.functionId);
        ASSERT_NE(page, nullptr);
        RemarkPress(*page, WX_StepPage::IDC_QUERY);
        RemarkChoose(*page, 0);
        Type(*page, s.note, "typed");
        Navigate(s.functionId);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Shown(*page, s.note), QString());
        EXPECT_FALSE(page->ShownOrder().has_value());
    }
}
