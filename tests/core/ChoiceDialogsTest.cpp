/*
 * Runs three modal choice dialogs from opening to result: one picks a node of a tree, one an entry
 * of a fixed list, one an entry in each of several combo boxes. The tree and the combo boxes are
 * filled by requests to a test server through a logged-in client; the fixed list needs only the
 * skin. DoModal blocks, so a test sets up handlers, input fields and a ScopedOpenHook first, and
 * the hook then acts on the open dialog and ends it. What the hook saw is kept in captured locals
 * and checked with the dialog's result fields afterwards.
 */
#include "Dlg_Choose.h"
#include "Dlg_MultiChoose.h"
#include "Dlg_TreeChoose.h"

#include "CKORVELDlg.h"
#include "SkinLibrary.h"
#include "Edit.h"
#include "Gbk.h"
#include "GbkText.h"
#include "LoggedInClient.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using testutil::WaitUntil;

namespace {

using testutil::Gbk;

// Used both for the server's handler and for the dialog's m_requestCode; the tree loads only if
// the two agree.
constexpr uint32_t kChoiceTreeCode = 61234;

// A row's pid is the id of its parent, and -1 marks a root, of which there are two. The data
// column is what a choice returns, not the id: picking row 4 gives m_chosenId 400. Tests wait for
// a count of 6, so adding a row means changing those waits.
ResultSetBuilder DepartmentTree() {
    ResultSetBuilder b({"id", "pid", "level", "text", "data"});
    b.AddRow({"1", "-1", "0", QString::fromUtf8("自来水公司"), "100"});
    b.AddRow({"2", "1", "1", QString::fromUtf8("营业部"), "200"});
    b.AddRow({"3", "2", "2", QString::fromUtf8("抄表组"), "300"});
    b.AddRow({"4", "2", "2", QString::fromUtf8("收费组"), "400"});
    b.AddRow({"5", "1", "1", QString::fromUtf8("维修部"), "500"});
    b.AddRow({"6", "-1", "0", QString::fromUtf8("外包单位"), "600"});
    return b;
}

class ChoiceDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(client.Start(&error)) << error.toStdString();
    }
    // Clicks a client point of the tree with the cursor there, as the user would.
    static void ClickTree(TreeCtrl& tree, Point pt) {
        // ClientToScreen changes the point in place, and the click below still needs the client
        // point, so a copy is converted.
        Point screen = pt;
        tree.ClientToScreen(&screen);
        // QTest::mouseClick sends events to the widget without moving the cursor, so code that
        // asks for the cursor position would otherwise see some other point.
        QCursor::setPos(screen.x, screen.y);
        QTest::mouseClick(tree.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
    }
    // Depth-first search in display order that returns the first item with exactly this text, or
    // null if there is none. Once found is set, the loops at all levels stop. The lambda calls
    // itself, which is why it is held in a std::function and captured by reference.
    static HTREEITEM Find(TreeCtrl& tree, const char* utf8) {
        HTREEITEM found = nullptr;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM i) {
            for (; i && !found; i = tree.GetNextSiblingItem(i)) {
                if (tree.GetItemTextW(i) == QString::fromUtf8(utf8)) found = i;
                else walk(tree.GetChildItem(i));
            }
        };
        walk(tree.GetRootItem());
        return found;
    }
    static Point LabelCentre(TreeCtrl& tree, HTREEITEM item) {
        Rect r;
        // TRUE asks for the rectangle of the text alone; the centre of a whole row could lie
        // beside the label, where a click chooses nothing.
        tree.GetItemRect(item, &r, TRUE);
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    LoggedInClient client;
};

}  // namespace

TEST_F(ChoiceDialogsTest, TreeChooseLoadsClicksAndReturnsPathAndNote) {
    client.Server().SetHandler(kChoiceTreeCode, [](const ParsedRequest&) { return DevReply::Of(DepartmentTree()); });
    // Taken before the dialog opens, so that the wait further down looks only at requests recorded
    // from here on.
    const int from = client.Server().RecordCount();
    Dlg_TreeChoose dlg(&client.MainWnd());
    dlg.m_title = Gbk("选择部门");
    dlg.m_requestCode = int(kChoiceTreeCode);
    dlg.m_note = Gbk("原备注");
    HWND dialogHandle = 0;
    QString pathAfterLoad, pathAfterClick, pathAfterMiss;
    int idAfterClick = 0, idAfterMiss = 0;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& t = dynamic_cast<Dlg_TreeChoose&>(d);
        dialogHandle = t.GetSafeHwnd();
        ASSERT_TRUE(WaitUntil([&] { return t.Tree().GetCount() == 6; }));
        pathAfterLoad = GbkText::ToUnicode(t.GetDlgItemText(1001));
        // Selection and choice are separate: loading selects the root, yet m_chosenId stays -1
        // until a node is clicked.
        EXPECT_EQ(t.Tree().GetSelectedItem(), t.Tree().GetRootItem());
        EXPECT_EQ(t.m_chosenId, -1) << "loading chooses nothing";

        HTREEITEM group = Find(t.Tree(), "收费组");
        ASSERT_NE(group, nullptr);
        ClickTree(t.Tree(), LabelCentre(t.Tree(), group));
        pathAfterClick = GbkText::ToUnicode(t.GetDlgItemText(1001));
        // Read now, because the later clicks in this hook overwrite the choice: 400 here, -1 after
        // the miss, 500 at the end.
        idAfterClick = t.m_chosenId;
        EXPECT_EQ(t.m_chosenText, Gbk("收费组"));
        EXPECT_EQ(t.Tree().GetSelectedItem(), group);
        EXPECT_TRUE(t.GetWidget()->grab().save(testutil::ArtefactDir() + "/choose-tree.png"));

        // Beside the nodes: the choice goes, the path stays.
        Rect client = t.Tree().GetClientRect();
        ClickTree(t.Tree(), Point{client.right - 5, client.bottom - 5});
        idAfterMiss = t.m_chosenId;
        pathAfterMiss = GbkText::ToUnicode(t.GetDlgItemText(1001));
        EXPECT_TRUE(t.m_chosenText.isEmpty());

        // The note the user types stays through further clicks.
        t.GetDlgItem(1002)->SetWindowText(Gbk("调往营业部"));
        ClickTree(t.Tree(), LabelCentre(t.Tree(), Find(t.Tree(), "维修部")));
        EXPECT_EQ(t.GetDlgItemText(1002), Gbk("调往营业部"));
        // Sends the command a click on control 1004 would send; it ends the dialog with IDOK.
        t.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    auto request = client.Server().WaitForRequest(kChoiceTreeCode, 5000, from);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->request->kind, 2u);
    // The request carries the dialog's window handle, compared with the one saved in the hook
    // while the dialog was open.
    EXPECT_EQ(request->request->handle, dialogHandle);
    EXPECT_EQ(request->request->form, ParsedRequest::Form::Simple);

    EXPECT_EQ(pathAfterLoad, QString::fromUtf8("自来水公司")) << "the root's text, no backslash";
    // After a click the path lists the texts from the root down, each followed by a backslash, the
    // last one included; after loading it is the root's bare text.
    EXPECT_EQ(pathAfterClick, QString::fromUtf8("自来水公司\\营业部\\收费组\\"));
    EXPECT_EQ(idAfterClick, 400);
    EXPECT_EQ(idAfterMiss, -1);
    EXPECT_EQ(pathAfterMiss, pathAfterClick);
    EXPECT_EQ(dlg.m_chosenId, 500);
    EXPECT_EQ(dlg.m_chosenText, Gbk("维修部"));
    EXPECT_EQ(dlg.m_path, Gbk("自来水公司\\维修部\\"));
    EXPECT_EQ(dlg.m_note, Gbk("调往营业部"));
}

TEST_F(ChoiceDialogsTest, TreeChooseOkRightAfterLoadingAndOtherReplies) {
    // The first answer is held back; a reply with another echoed code comes first and is not
    // taken for the tree.
    std::optional<ParsedRequest> held;
    // Keeps the request and sends nothing, so the hook decides when and with which code the answer
    // goes out.
    client.Server().SetHandler(kChoiceTreeCode, [&](const ParsedRequest& r) {
        held = r;
        return DevReply::NoReply();
    });
    Dlg_TreeChoose dlg(&client.MainWnd());
    dlg.m_requestCode = int(kChoiceTreeCode);
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& t = dynamic_cast<Dlg_TreeChoose&>(d);
        ASSERT_TRUE(WaitUntil([&] { return held.has_value(); }));
        ParsedRequest other = *held;
        // Only the echoed code differs; the rows are the same valid tree, so an empty tree below
        // can only mean that the code was compared.
        other.code = kChoiceTreeCode + 10;
        ASSERT_TRUE(client.Server().SendReply(client.ClientId(), other, DevReply::Of(DepartmentTree())));
        // Its delivery pops the loading entry of the request.
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(t.Tree().GetCount(), 0u) << "a reply to another code is ignored";
        ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *held, DevReply::Of(DepartmentTree())));
        ASSERT_TRUE(WaitUntil([&] { return t.Tree().GetCount() == 6; }));
        t.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // OK without a click still returns IDOK, so a caller has to look at m_chosenId: -1 means no
    // node was chosen, although m_path already holds the root's text.
    EXPECT_EQ(dlg.m_chosenId, -1);
    EXPECT_TRUE(dlg.m_chosenText.isEmpty());
    EXPECT_EQ(dlg.m_path, Gbk("自来水公司"));
}

TEST_F(ChoiceDialogsTest, TreeChooseCancels) {
    client.Server().SetHandler(kChoiceTreeCode, [](const ParsedRequest&) { return DevReply::Of(DepartmentTree()); });
    // Three different commands must all cancel. Typed text is then dropped, and m_note keeps what
    // the caller put in.
    for (int how : {1005, 1003, int(IDCANCEL)}) {
        Dlg_TreeChoose dlg(&client.MainWnd());
        dlg.m_requestCode = int(kChoiceTreeCode);
        dlg.m_note = "kept";
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& t = dynamic_cast<Dlg_TreeChoose&>(d);
            ASSERT_TRUE(WaitUntil([&] { return t.Tree().GetCount() == 6; }));
            t.GetDlgItem(1002)->SetWindowText("typed");
            // MAKEWPARAM packs the control id into the low word and the notification code into the
            // high word, hence the 16-bit cast.
            t.SendMessage(WM_COMMAND, MAKEWPARAM(uint16_t(how), BN_CLICKED), 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << how;
        EXPECT_EQ(dlg.m_note, QByteArray("kept")) << how;
    }
}

namespace {

// Builds a two-column reply for a combo box: the name is what it lists, the id is what the dialog
// returns for it. Ids are sent as text.
ResultSetBuilder Pairs(std::initializer_list<std::pair<int, const char*>> rows) {
    ResultSetBuilder b({"id", "name"});
    for (const auto& [id, name] : rows) b.AddRow({QString::number(id), QString::fromUtf8(name)});
    return b;
}

// Needs no server or login, because the choices come from SetChoice rather than from a request.
class ChooseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc"))); }
    // The ids run on from 11 in list order, so entry i has id 11 + i. PresetByIdOrTextAndOk
    // computes its expected ids that way.
    static void Fill(Dlg_Choose& dlg) {
        dlg.SetChoice(Gbk("营业厅"), 11);
        dlg.SetChoice(Gbk("银行代收"), 12);
        dlg.SetChoice(Gbk("自助终端"), 13);
    }
};

}  // namespace

TEST_F(ChooseTest, PresetByIdOrTextAndOk) {
    struct Case {
        int mode;
        int presetId;
        const char* presetText;
        int selected;         // expected selection when the dialog opens
        int presetIdAfter;    // what the preset fields hold after opening
        const char* presetTextAfter;
    };
    // Mode 1 looks the preset up by id, mode 0 by text. A match fills in the other field: id 12
    // brings its text, and the text at index 2 brings id 13. Without a match both fields stay as
    // given.
    const Case cases[] = {
        {1, 12, "", 1, 12, "银行代收"},
        {1, 99, "旧", -1, 99, "旧"},          // not among the choices: nothing selected, text unchanged
        {0, -1, "自助终端", 2, 13, "自助终端"},
        {0, -1, "自助", -1, -1, "自助"},       // the text must be equal, not a prefix
    };
    for (const Case& c : cases) {
        Dlg_Choose dlg;
        Fill(dlg);
        dlg.m_mode = c.mode;
        dlg.m_presetId = c.presetId;
        dlg.m_presetText = Gbk(c.presetText);
        dlg.m_prompt = Gbk("请选择收费方式");
        // No selection reads as -1, so -2 tells a hook that never ran from a combo box with
        // nothing selected.
        int selected = -2;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& ch = dynamic_cast<Dlg_Choose&>(d);
            selected = ch.Combo().GetCurSel();
            EXPECT_EQ(ch.Combo().GetCount(), 3);
            ch.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(selected, c.selected) << c.mode << c.presetText;
        EXPECT_EQ(dlg.m_presetId, c.presetIdAfter);
        EXPECT_EQ(dlg.m_presetText, Gbk(c.presetTextAfter));
        // OK is accepted with nothing selected, and the chosen fields then say so. The preset
        // fields are not a fallback: id 99 does not come back as the choice.
        if (c.selected < 0) {
            EXPECT_EQ(dlg.m_chosenId, -1) << "OK without a selection";
            EXPECT_TRUE(dlg.m_chosenText.isEmpty());
        } else {
            EXPECT_EQ(dlg.m_chosenId, 11 + c.selected);
            EXPECT_EQ(dlg.m_chosenText, dlg.Choices()[size_t(c.selected)].first);
        }
    }
}

TEST_F(ChooseTest, UserPicksCancelsAndRepeatedTexts) {
    Dlg_Choose dlg;
    Fill(dlg);
    dlg.SetChoice(Gbk("营业厅"), 21);  // the same text again: one entry, the new id
    ASSERT_EQ(dlg.Choices().size(), 3u);
    // The mode is left as constructed, and the preset is found by id. Index 0 in the hook shows
    // that the repeated text kept its place in the list and only its id changed from 11 to 21.
    dlg.m_presetId = 21;
    dlg.m_prompt = Gbk("请选择收费方式");
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& ch = dynamic_cast<Dlg_Choose&>(d);
        EXPECT_EQ(ch.Combo().GetCurSel(), 0);
        ch.Combo().SetCurSel(2);
        EXPECT_TRUE(ch.GetWidget()->grab().save(testutil::ArtefactDir() + "/choose.png"));
        // Enter confirms as "确定" does.
        QTest::keyClick(ch.Combo().GetWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_chosenId, 13);
    EXPECT_EQ(dlg.m_chosenText, Gbk("自助终端"));

    // The hook moves the selection to entry 1 before cancelling, so the checks prove that a
    // changed selection is not written to the chosen fields.
    for (int how : {1005, 1003, int(IDCANCEL)}) {
        Dlg_Choose other;
        Fill(other);
        other.m_presetId = 11;
        Dialog::ScopedOpenHook cancel([&](Dialog& d) {
            dynamic_cast<Dlg_Choose&>(d).Combo().SetCurSel(1);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(uint16_t(how), BN_CLICKED), 0);
        });
        EXPECT_EQ(other.DoModal(), IDCANCEL) << how;
        EXPECT_EQ(other.m_chosenId, -1) << how;
        EXPECT_TRUE(other.m_chosenText.isEmpty()) << how;
    }
}

TEST_F(ChoiceDialogsTest, MultiChooseWalksItsRequestsInOrder) {
    client.Server().SetHandler(7034, [](const ParsedRequest&) {
        return DevReply::Of(Pairs({{1, "城区"}, {2, "郊区"}, {3, "开发区"}}));
    });
    client.Server().SetHandler(7045, [](const ParsedRequest&) {
        return DevReply::Of(Pairs({{31, "普通发票"}, {32, "增值税发票"}}));
    });
    client.Server().SetHandler(7047, [](const ParsedRequest&) { return DevReply::Of(Pairs({{41, "现金"}})); });
    const int from = client.Server().RecordCount();
    Dlg_MultiChoose dlg(&client.MainWnd());
    dlg.m_title = Gbk("请选择查询条件");
    dlg.m_labels = {Gbk("营业区域："), Gbk("发票类型："), Gbk("收费方式：")};
    // Goes in as request codes, one per label, and comes out after OK as the chosen ids in the
    // same positions. A dialog that is to be shown again needs its codes set anew.
    dlg.m_codes = {"7034", "7045", "7047"};
    HWND handle = 0;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& m = dynamic_cast<Dlg_MultiChoose&>(d);
        handle = m.GetSafeHwnd();
        ASSERT_EQ(m.ComboCount(), 3);
        // Waiting for the last combo box is enough: each request goes out after the previous
        // reply, so the first two are filled by then.
        ASSERT_TRUE(WaitUntil([&] { return m.Combo(2)->GetCount() == 1; }));
        EXPECT_EQ(m.Combo(0)->GetCount(), 3);
        EXPECT_EQ(m.Combo(0)->GetCurSel(), 0) << "the first row is selected";
        EXPECT_EQ(m.Combo(1)->GetCount(), 2);
        // Geometry: 30 pixels a row, the template's height for the first.
        Dialog plain(Dlg_MultiChoose::kTemplate);
        ASSERT_TRUE(plain.Create());
        EXPECT_EQ(m.GetWindowRect().Height(), plain.GetWindowRect().Height() + 60);
        for (int i = 0; i < 3; ++i) {
            Rect r = m.Combo(i)->GetWindowRect();
            m.ScreenToClient(&r);
            EXPECT_EQ(r.left, 120);
            // Rows start at 50, 80 and 110.
            EXPECT_EQ(r.top, 50 + 30 * i);
            EXPECT_EQ(r.Width(), 270);
            // The ids are the indexes 0, 1 and 2, and the last two equal IDOK and IDCANCEL. The
            // position checks below therefore also show that GetDlgItem still finds the two push
            // buttons under those values.
            EXPECT_EQ(m.Combo(i)->GetDlgCtrlID(), i);
        }
        const Rect client = m.GetClientRect();
        Rect ok = m.GetDlgItem(IDOK)->GetWindowRect(), cancel = m.GetDlgItem(IDCANCEL)->GetWindowRect();
        m.ScreenToClient(&ok);
        m.ScreenToClient(&cancel);
        // The buttons are measured from the bottom right corner of the client area, so they move
        // down as rows are added.
        EXPECT_EQ(ok.left, client.right - 200);
        EXPECT_EQ(ok.top, client.bottom - 38);
        EXPECT_EQ(cancel.left, ok.left + 100);
        EXPECT_EQ(cancel.Width(), ok.Width());
        // Covers three outcomes at once: index 2 returns id 3, a cleared selection returns -1, and
        // the untouched third box returns 41 from the row selected on loading.
        m.Combo(0)->SetCurSel(2);
        m.Combo(1)->SetCurSel(-1);
        EXPECT_TRUE(m.GetWidget()->grab().save(testutil::ArtefactDir() + "/choose-multi.png"));
        m.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_codes, (QList<QByteArray>{"3", "-1", "41"}));
    EXPECT_EQ(dlg.m_firstText, Gbk("开发区"));

    // One simple request of kind 2 per combo box, in order, each after the previous reply.
    QList<uint32_t> codes;
    for (const auto& r : client.Server().Records()) {
        // Skips what was recorded before the dialog opened and records that hold no parsed
        // request.
        if (r.index < from || !r.request) continue;
        EXPECT_EQ(r.request->kind, 2u);
        EXPECT_EQ(r.request->handle, handle);
        EXPECT_EQ(r.request->form, ParsedRequest::Form::Simple);
        codes << r.request->code;
    }
    EXPECT_EQ(codes, (QList<uint32_t>{7034, 7045, 7047}));
}

TEST_F(ChoiceDialogsTest, MultiChooseOkBeforeTheSecondReply) {
    client.Server().SetHandler(7034, [](const ParsedRequest&) { return DevReply::Of(Pairs({{5, "城区"}})); });
    client.Server().SetHandler(7045, [](const ParsedRequest&) { return DevReply::NoReply(); });
    Dlg_MultiChoose dlg(&client.MainWnd());
    dlg.m_labels = {Gbk("区域："), Gbk("类型：")};
    dlg.m_codes = {"7034", "7045"};
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& m = dynamic_cast<Dlg_MultiChoose&>(d);
        // The second request is sent only after the first reply, so once it arrives the first
        // combo box is filled and its first row selected.
        ASSERT_TRUE(client.Server().WaitForRequest(7045).has_value());
        EXPECT_EQ(m.Combo(0)->GetCurSel(), 0);
        EXPECT_EQ(m.Combo(1)->GetCount(), 0);
        m.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // A combo box still waiting for its rows counts as having no selection and does not hold up
    // OK.
    EXPECT_EQ(dlg.m_codes, (QList<QByteArray>{"5", "-1"}));
    EXPECT_EQ(dlg.m_firstText, Gbk("城区"));
}

TEST_F(ChoiceDialogsTest, MultiChooseOneComboAndRefusals) {
    client.Server().SetHandler(7034, [](const ParsedRequest&) { return DevReply::Of(Pairs({{5, "城区"}})); });
    {
        Dlg_MultiChoose dlg(&client.MainWnd());
        dlg.m_labels = {Gbk("区域：")};
        dlg.m_codes = {"7034"};
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& m = dynamic_cast<Dlg_MultiChoose&>(d);
            Dialog plain(Dlg_MultiChoose::kTemplate);
            ASSERT_TRUE(plain.Create());
            EXPECT_EQ(m.GetWindowRect().Height(), plain.GetWindowRect().Height()) << "the template's height";
            EXPECT_EQ(m.ComboCount(), 1);
            ASSERT_TRUE(WaitUntil([&] { return m.Combo(0)->GetCount() == 1; }));
            // Esc cancels; the arrays stay.
            m.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Cancelling leaves the request codes in place; only OK replaces them with ids.
        EXPECT_EQ(dlg.m_codes, QList<QByteArray>{"7034"});
        EXPECT_TRUE(dlg.m_firstText.isEmpty());
    }
    // Sizes that differ, none at all, more than 256: the dialog cancels as it opens and asks
    // the server for nothing.
    QList<QByteArray> many;
    // 257 is one more than the largest accepted count. The list serves as labels and as codes, so
    // the sizes agree and only the count can be refused.
    for (int i = 0; i < 257; ++i) many << "7034";
    const struct {
        QList<QByteArray> labels, codes;
    } refused[] = {
        {{"a", "b"}, {"7034"}},
        {{}, {}},
        {many, many},
    };
    for (const auto& c : refused) {
        const int before = client.Server().RecordCount();
        Dlg_MultiChoose dlg(&client.MainWnd());
        dlg.m_labels = c.labels;
        dlg.m_codes = c.codes;
        bool opened = false;
        // The hook runs only for a dialog that gets as far as opening, so the flag staying false
        // shows that it ended earlier.
        Dialog::ScopedOpenHook hook([&](Dialog&) { opened = true; });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(opened) << "it closes before it shows";
        EXPECT_EQ(dlg.m_codes, c.codes);
        // An unchanged record count shows that the refusal comes before the first request.
        EXPECT_EQ(client.Server().RecordCount(), before);
    }
}
