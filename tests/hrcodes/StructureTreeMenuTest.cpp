// The right-click menus of the two structure trees (departments, cabinets) against the sample
// data: each command's request as the server receives it, the choosers, what sends nothing,
// and the answers applied to the node selected when they arrive.
#include "CodeTableFixture.h"

#include "Dlg_Choose.h"
#include "Dlg_MultiChoose.h"
#include "MessageBoxHook.h"
#include "RequestBlock.h"

using namespace codes_test;
using testutil::U32;
using testutil::WaitUntil;

namespace {

// What a chooser showed.
struct ChooserSeen {
    // Empty for a dialog of neither chooser class, which still gets an entry of its own, so an
    // unexpected dialog shows up in the count of `seen`.
    QString title;      // Dlg_MultiChoose's title, or Dlg_Choose's prompt
    QStringList labels;
    QStringList codes;  // as the dialog was given them
    // Dlg_MultiChoose only; a Dlg_Choose entry keeps 0.
    int kind = 0;
    int mode = -1;        // Dlg_Choose only
    QString preselected;  // Dlg_Choose only: the entry selected when it opened
    // The combo's texts in list order, read before the selection is changed; empty when the dialog
    // has no combo.
    QStringList entries;
};

// Answers every chooser: picks the entry whose item data is `pick` (-1: none) and presses OK,
// or cancels; keeps what each one showed.
class StructureChoosers {
public:
    // Compared with the item data, not with the row: in the department list id 6 is the entry at
    // index 4.
    int pick = -1;
    bool cancel = false;
    QList<ChooserSeen> seen;

    // The hook calls the lambda for each dialog opened while this object lives. The lambda holds
    // `this`, so the object has to stay in place until the last dialog is closed.
    StructureChoosers()
        : m_hook([this](Dialog& d) {
              ChooserSeen s;
              ComboBox* combo = nullptr;
              int ok = IDOK;
              if (auto* multi = dynamic_cast<Dlg_MultiChoose*>(&d)) {
                  s.title = FromGbk(multi->m_title);
                  for (const QByteArray& l : multi->m_labels) s.labels << FromGbk(l);
                  for (const QByteArray& c : multi->m_codes) s.codes << QString::fromLatin1(c);
                  s.kind = multi->m_kind;
                  if (multi->ComboCount() > 0) {
                      combo = multi->Combo(0);
                      // The list is requested from the server and may arrive after the dialog
                      // opens. Without the wait the search below could run over an empty combo and
                      // pick nothing. A timeout is recorded as a failure, but the dialog is still
                      // answered and closed.
                      EXPECT_TRUE(WaitUntil([combo] { return combo->GetCount() > 0; }));
                  }
              } else if (auto* choose = dynamic_cast<Dlg_Choose*>(&d)) {
                  s.title = FromGbk(choose->m_prompt);
                  s.mode = choose->m_mode;
                  combo = &choose->Combo();
                  // Has to be read before SetCurSel below replaces the dialog's own selection.
                  if (combo->GetCurSel() >= 0) s.preselected = FromGbk(combo->GetLBText(combo->GetCurSel()));
                  // Dlg_Choose is accepted with command 1004 here, not with IDOK.
                  ok = 1004;
              }
              if (combo) {
                  // Stays -1 when no entry matches, and SetCurSel(-1) then clears the selection, a
                  // preselected entry included. That is how the "without a choice" rows press OK
                  // with nothing chosen.
                  int index = -1;
                  for (int i = 0; i < combo->GetCount(); ++i) {
                      s.entries << FromGbk(combo->GetLBText(i));
                      if (int(combo->GetItemData(i)) == pick) index = i;
                  }
                  combo->SetCurSel(index);
              }
              // Stored before the command goes out, because that command ends the dialog and its
              // controls can't be read afterwards.
              seen << s;
              d.SendMessage(WM_COMMAND, MAKEWPARAM(cancel ? IDCANCEL : ok, BN_CLICKED), 0);
          }) {}

private:
    Dialog::ScopedOpenHook m_hook;
};

// Keeps the page and tree of the last Open. The other helpers read them, so a test has to call
// Open, and check that it didn't return null, before it uses NodeRequest or Command.
class StructureTreeMenuTest : public CodeTableTest {
protected:
    // Shows the department or the cabinet page with its tree loaded.
    ModulePage* Open(bool cabinet) {
        // Both branches leave `tree` null when the page can't be shown, and return the page
        // pointer that they also store.
        if (cabinet) {
            RSDA_CabinetSet* p = ShowCabinets();
            tree = p ? &p->Tree() : nullptr;
            return page = p;
        }
        RSDA_DeptTree* p = ShowDeptTree();
        tree = p ? &p->Tree() : nullptr;
        return page = p;
    }
    // Builds the expected bytes of a node command with the handle of the page open now, so it has
    // to be called before another page is opened. The parameters are added in the order given, and
    // that order is part of the comparison.
    QByteArray NodeRequest(uint32_t code, std::initializer_list<const char*> params) const {
        RequestBlock b(1, page->GetSafeHwnd(), code);
        for (const char* p : params) b.AddParam(p);
        return b.Bytes();
    }
    // A right click on `node` answered with `command`; waits until everything it sent is answered.
    void Command(const QString& node, UINT command, PopupMenuHook& menus) {
        NodeMenu(*tree, node, command, menus);
        // The callers read the request log and the tree straight after this, so the replies, and
        // any reloads they start, must be finished. The assertion only leaves this helper: the
        // test is marked failed, but its body goes on.
        ASSERT_TRUE(WaitIdle());
    }

    ModulePage* page = nullptr;
    TreeCtrl* tree = nullptr;
};

constexpr UINT kInsert = TreeNodeEditor::ID_INSERT;
constexpr UINT kDelete = TreeNodeEditor::ID_DELETE;
constexpr UINT kModify = TreeNodeEditor::ID_MODIFY;
constexpr UINT kUp = TreeNodeEditor::ID_UP;
constexpr UINT kDown = TreeNodeEditor::ID_DOWN;

}  // namespace

// Each row opens its page again, runs one command and checks the full sequence of requests as well
// as the bytes of the command's own request. In the parameters the first value belongs to the
// clicked node; inserts and modifies put the chosen id second. For example, 营业所 with pick 6 sends
// " 3", " 6", " 1".
TEST_F(StructureTreeMenuTest, EachCommandSendsItsNodeRequestByteForByteOnBothTrees) {
    const struct {
        bool cabinet;
        const char* node;
        UINT command;
        int pick;  // the chooser's entry, by id
        uint32_t code;
        // Each list's backing array lives as long as `cases`, because it is written directly in
        // the row's braces. A list built elsewhere and copied in would dangle.
        std::initializer_list<const char*> params;
        // The order counts: a chooser loads its list before the command goes out, and a move
        // reloads after its answer. A department move is followed by one request, a cabinet move
        // by two.
        QList<uint32_t> sent;  // every request, the chooser's and the reloads included
        // One for a delete, which asks first, and one for a move, which shows the answer's
        // message. Inserts and modifies that succeed stay silent.
        int boxes;
    } cases[] = {
        {false, "营业所", kInsert, 6, 61114, {" 3", " 6", " 1"}, {61094, 61114}, 0},
        {false, "营业所", kModify, 7, 61104, {" 3", " 7", " 1"}, {61094, 61104}, 0},
        {false, "办公室", kDelete, -1, 61124, {" 5", " 1"}, {61124}, 1},
        {false, "办公室", kUp, -1, 61134, {" 5", " 1"}, {61134, 61084}, 1},
        {false, "供水管理处", kDown, -1, 61144, {" 2", " 1"}, {61144, 61084}, 1},
        {true, "二号库房", kInsert, 7, 64074, {" 5", " 7", " 1"}, {64084, 64074}, 0},
        {true, "科技档案柜", kModify, 8, 64064, {" 6", " 8", " 1"}, {64084, 64064}, 0},
        {true, "科技档案柜", kDelete, -1, 64114, {" 6", " 1"}, {64114}, 1},
        {true, "人事档案柜", kUp, -1, 64094, {" 4", " 1"}, {64094, 64054, 64034}, 1},
        {true, "文书档案柜", kDown, -1, 64104, {" 3", " 1"}, {64104, 64054, 64034}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " " << c.command);
        ASSERT_NE(Open(c.cabinet), nullptr);
        StructureChoosers choosers;
        choosers.pick = c.pick;
        MessageBoxHook boxes;
        boxes.PushAnswer(IDOK);  // the delete question
        PopupMenuHook menus;
        // Taken after Open, so that the requests which loaded the page aren't counted as the
        // command's.
        const int mark = Mark();
        Command(QString::fromUtf8(c.node), c.command, menus);
        // Also guards Last() below, which needs a recorded menu.
        ASSERT_EQ(menus.Count(), 1);
        EXPECT_EQ(menus.Last().menuId, c.cabinet ? 281 : 276);
        EXPECT_EQ(MenuCommands(menus.Last()), (std::vector<UINT>{32802, 32803, 32804, 0, 32856, 32857}));
        EXPECT_EQ(menus.Last().owner, page->GetSafeHwnd());
        EXPECT_EQ(CodesSince(mark), c.sent);
        // Filtered by code, since the chooser's list request or the reloads may stand beside the
        // command itself.
        const QList<ParsedRequest> sent = RequestsSince(mark, c.code);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].block, NodeRequest(c.code, c.params));
        EXPECT_EQ(boxes.Count(), c.boxes);
        // Neither a chooser nor a message box may leave the main window marked as modal once it
        // has closed.
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }
}

TEST_F(StructureTreeMenuTest, TheChoosersLoadTheirListsWithKindTwo) {
    // 插入 on both trees and 修改 on the cabinet tree: the multiple chooser with its one list.
    const struct {
        bool cabinet;
        UINT command;
        const char* node;
        const char* title;
        const char* label;
        const char* code;
        QStringList entries;
    } cases[] = {
        {false, kInsert, "水质科", "选择插入的部门名称：", "部门列表：", "61094",
         {"供水管理处", "营业所", "水质科", "办公室", "财务科", "调度中心"}},
        {true, kInsert, "二号库房", "插入 请选择插入的库柜名称", "库柜列表：", "64084",
         {"文书档案柜", "人事档案柜", "科技档案柜", "会计档案柜", "声像档案柜"}},
        {true, kModify, "二号库房", "修改 请选择新的库柜名称", "库柜列表：", "64084",
         {"文书档案柜", "人事档案柜", "科技档案柜", "会计档案柜", "声像档案柜"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(Open(c.cabinet), nullptr);
        StructureChoosers choosers;
        // With every chooser cancelled, the list request is the only traffic left to check.
        choosers.cancel = true;
        PopupMenuHook menus;
        const int mark = Mark();
        Command(QString::fromUtf8(c.node), c.command, menus);
        ASSERT_EQ(choosers.seen.size(), 1);
        const ChooserSeen& s = choosers.seen[0];
        EXPECT_EQ(s.title, QString::fromUtf8(c.title));
        EXPECT_EQ(s.labels, QStringList{QString::fromUtf8(c.label)});
        EXPECT_EQ(s.codes, QStringList{QString::fromLatin1(c.code)});
        // The kind held by the dialog; the request's own kind field is checked separately below.
        EXPECT_EQ(s.kind, 2);
        EXPECT_EQ(s.entries, c.entries);
        const QList<ParsedRequest> asked = RequestsSince(mark);
        ASSERT_EQ(asked.size(), 1) << "the list, and nothing after the cancel";
        EXPECT_EQ(asked[0].kind, 2u);
        EXPECT_EQ(asked[0].form, ParsedRequest::Form::Simple);
    }

    // 修改 on the department tree: the department list for the page itself (kind 2), then the
    // one-choice dialog over it, preselected by the node's text; the choice goes out as 61104.
    ASSERT_NE(Open(false), nullptr);
    StructureChoosers choosers;
    // Id 6 is 财务科, a different department from the clicked 水质科, so the rename at the end is
    // visible.
    choosers.pick = 6;
    PopupMenuHook menus;
    const int mark = Mark();
    Command("水质科", kModify, menus);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    // Six 32-bit values, 24 bytes in all. The second is the page's own handle: on this path the
    // page asks for the list, and the chooser opens over it afterwards.
    EXPECT_EQ(sent[0].block, U32(2) + U32(uint32_t(page->GetSafeHwnd())) + U32(0) + U32(0) + U32(61094) + U32(10001));
    // " 4" belongs to the clicked node and " 6" is the choice.
    EXPECT_EQ(sent[1].block, NodeRequest(61104, {" 4", " 6", " 1"}));
    ASSERT_EQ(choosers.seen.size(), 1);
    EXPECT_EQ(choosers.seen[0].title, QStringLiteral("选择新的部门名称"));
    EXPECT_EQ(choosers.seen[0].mode, 0);
    EXPECT_EQ(choosers.seen[0].preselected, QStringLiteral("水质科"));
    EXPECT_EQ(choosers.seen[0].entries, (QStringList{"供水管理处", "营业所", "水质科", "办公室", "财务科", "调度中心"}));
    EXPECT_EQ(FromGbk(dynamic_cast<RSDA_DeptTree*>(page)->Choices().GetLBText(4)), QStringLiteral("财务科"))
        << "the hidden list holds the choices";
    EXPECT_EQ(tree->GetItemTextW(tree->GetSelectedItem()), QStringLiteral("财务科")) << "the answer renamed the node";
}

// Each row stops its command at a different point: the menu, the chooser, an empty selection, the
// delete question, or a node that has children. Only the list a chooser loads for itself may reach
// the server, and the tree must look the same afterwards.
TEST_F(StructureTreeMenuTest, CancelsNothingChosenAndDeclinedDeletesSendNothing) {
    const struct {
        const char* what;
        bool cabinet;
        const char* node;
        // 0 stands for a menu closed without a command.
        UINT command;
        bool cancel;
        // Matters only where `boxes` is 1. A node with children is turned down before the question
        // appears, so the answer prepared for it stays unused.
        int boxAnswer;        // the delete question's answer
        QList<uint32_t> sent;  // the choosers' own lists only
        int boxes;
    } cases[] = {
        {"insert cancelled", false, "营业所", kInsert, true, IDOK, {61094}, 0},
        {"insert without a choice", false, "营业所", kInsert, false, IDOK, {61094}, 0},
        {"modify cancelled", false, "营业所", kModify, true, IDOK, {61094}, 0},
        {"modify without a choice", false, "营业所", kModify, false, IDOK, {61094}, 0},
        {"delete a node with children", false, "供水管理处", kDelete, false, IDOK, {}, 0},
        {"delete closed", false, "办公室", kDelete, false, IDCANCEL, {}, 1},
        {"menu dismissed", false, "办公室", 0, false, IDOK, {}, 0},
        {"cabinet insert cancelled", true, "二号库房", kInsert, true, IDOK, {64084}, 0},
        {"cabinet modify without a choice", true, "二号库房", kModify, false, IDOK, {64084}, 0},
        {"cabinet delete of a node with children", true, "一号库房", kDelete, false, IDOK, {}, 0},
        {"cabinet delete closed", true, "科技档案柜", kDelete, false, IDCANCEL, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Open(c.cabinet), nullptr);
        const QStringList before = Outline(*tree);
        // `pick` keeps its -1, so the rows that don't cancel accept the chooser with no entry
        // selected.
        StructureChoosers choosers;
        choosers.cancel = c.cancel;
        MessageBoxHook boxes;
        boxes.PushAnswer(c.boxAnswer);
        PopupMenuHook menus;
        const int mark = Mark();
        Command(QString::fromUtf8(c.node), c.command, menus);
        EXPECT_EQ(CodesSince(mark), c.sent);
        ASSERT_EQ(boxes.Count(), c.boxes);
        // Last() needs a recorded box, so the texts are checked only in the rows that ask.
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("确定"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  你确定要删除?"));
        }
        EXPECT_EQ(Outline(*tree), before);
    }
}

// All stages share one open page, and the order matters: later ones work on the tree and the
// server answers left by earlier ones. The tree isn't reloaded in between, so the item handles
// taken here stay usable.
TEST_F(StructureTreeMenuTest, AnswersChangeTheSelectedNodeOrShowTheRefusal) {
    ASSERT_NE(Open(false), nullptr);
    HTREEITEM office = FindTreeItem(*tree, "办公室");
    ASSERT_NE(office, nullptr);
    StructureChoosers choosers;
    // Sent with each insert and modify, but the node's text comes from the answer: id 6 is 财务科,
    // yet the added node is called 新部门.
    choosers.pick = 6;

    // 插入 answered 17: a last child with item data 17, images 2 and 3, neither selected nor
    // expanded to (the selection stays); no message.
    HTREEITEM sales = FindTreeItem(*tree, "营业所");
    {
        // The cells are status, title and text. A status above zero is the new node's id, and the
        // third cell becomes its name instead of a message.
        AnswerRow(61114, {"17", "提示", "新部门"});
        MessageBoxHook boxes;
        PopupMenuHook menus;
        Command("营业所", kInsert, menus);
        EXPECT_EQ(boxes.Count(), 0);
        HTREEITEM added = tree->GetChildItem(sales);
        ASSERT_NE(added, nullptr);
        // First child without a next sibling: 营业所 had no children before, so the added node is its
        // only one.
        EXPECT_EQ(tree->GetNextSiblingItem(added), nullptr);
        EXPECT_EQ(tree->GetItemTextW(added), QStringLiteral("新部门"));
        EXPECT_EQ(tree->GetItemData(added), DWORD_PTR(17));
        // Starts at -1 so that a call which doesn't fill the values in can't match by chance.
        int image = -1;
        int selected = -1;
        ASSERT_TRUE(tree->GetItemImage(added, image, selected));
        EXPECT_EQ(image, 2);
        EXPECT_EQ(selected, 3);
        EXPECT_EQ(tree->GetSelectedItem(), sales);
    }

    // Refusals (and a row of two cells) show the server's title and text; the tree stays.
    const struct {
        UINT command;
        uint32_t code;
        QStringList row;
        const char* text;
    } refusals[] = {
        {kInsert, 61114, {"-1", "提示", "  该部门已在结构中!"}, "  该部门已在结构中!"},
        {kModify, 61104, {"-2", "错误", "  不能修改!"}, "  不能修改!"},
        {kDelete, 61124, {"-1", "提示"}, ""},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.code);
        AnswerRow(r.code, r.row);
        // Taken anew for each row, after the insert above has already changed the tree.
        const QStringList before = Outline(*tree);
        MessageBoxHook boxes;
        boxes.PushAnswer(IDOK);  // the delete question
        PopupMenuHook menus;
        Command("办公室", r.command, menus);
        // At least one, because a delete shows its question before the refusal. Last() is then the
        // refusal: if only the question had appeared, its caption 确定 would not match.
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), r.row[1]);
        // The two-cell row has no third cell, and the message is then shown with an empty text.
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(r.text));
        EXPECT_EQ(Outline(*tree), before);
    }

    // An answer without a row does nothing.
    client.Server().SetHandler(61104, [](const ParsedRequest&) { return DevReply::Of(Rows({"结果", "标题", "内容"}, {})); });
    {
        MessageBoxHook boxes;
        PopupMenuHook menus;
        const QStringList before = Outline(*tree);
        Command("办公室", kModify, menus);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(Outline(*tree), before);
    }

    // 修改 and 删除 succeed on the node selected: renamed to cell 2, then gone.
    AnswerRow(61104, {"0", "", "综合办公室"});
    // Status 0 already counts as success for a modify or a delete, while an insert's success above
    // carries the new id. The text 删除成功! is never shown, as the box count below proves.
    AnswerRow(61124, {"0", "提示", "  删除成功!"});
    {
        MessageBoxHook boxes;
        boxes.PushAnswer(IDOK);
        PopupMenuHook menus;
        Command("办公室", kModify, menus);
        // Checked through the handle taken at the start, since the old text no longer finds the
        // node.
        EXPECT_EQ(tree->GetItemTextW(office), QStringLiteral("综合办公室"));
        // The node is looked up by its text, so the second command has to use the new name.
        Command("综合办公室", kDelete, menus);
        EXPECT_EQ(FindTreeItem(*tree, "综合办公室"), nullptr);
        EXPECT_EQ(boxes.Count(), 1) << "the question only";
    }
}

// The message box appears whatever the status is; only the reload depends on it. Status "0" or
// "-1" leaves the move request alone in the log, while "1" or "3" adds the tree's reload requests.
TEST_F(StructureTreeMenuTest, AMoveAnswerShowsItsMessageAndReloadsOnlyWhenAboveZero) {
    const struct {
        bool cabinet;
        UINT command;
        uint32_t code;
        // A string, because the cells of an answer row are text.
        const char* status;
        QList<uint32_t> sent;
    } cases[] = {
        {false, kUp, 61134, "0", {61134}},
        {false, kUp, 61134, "1", {61134, 61084}},
        {false, kDown, 61144, "-1", {61144}},
        {true, kDown, 64104, "0", {64104}},
        {true, kDown, 64104, "1", {64104, 64054, 64034}},
        {true, kUp, 64094, "3", {64094, 64054, 64034}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " status " << c.status);
        ASSERT_NE(Open(c.cabinet), nullptr);
        // Set again in each row, because rows with the same code need different statuses.
        AnswerRow(c.code, {c.status, "移动", "  已移动!"});
        MessageBoxHook boxes;
        PopupMenuHook menus;
        const int mark = Mark();
        Command(c.cabinet ? "人事档案柜" : "水质科", c.command, menus);
        // The reload requests must come after the move, so the whole sequence is compared and not
        // just its codes.
        EXPECT_EQ(CodesSince(mark), c.sent);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("移动"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  已移动!"));
    }
}
