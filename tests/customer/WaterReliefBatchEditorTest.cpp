// The customer archive's water-use type, quantity-relief and batch editors with the data set's
// customers: the water-use split's rows and shares, the row-by-row saves byte for byte, the
// relief record's save, the batch update of every listed customer, and the mends: a field that
// does not read, a save before the chain has finished, a refused row that ends its loop, an
// oversized value, and saves that cannot be steered while their answers are awaited.
#include "ArchiveEditorFixture.h"
#include "MessageBoxHook.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "SkinDialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <mutex>

using testutil::FromGbk;
using testutil::Gbk;

namespace {

// The 7194 of one row, as the server receives it.
QList<QByteArray> WaterRow(const char* type, const char* share, const char* id, const char* note, const char* kind,
                           const char* deleted) {
    // The order of the parameters is fixed: customer, type code, share, row id, operator, note,
    // kind, deleted flag. The kind is 0 for a water-use type and 1 for a surcharge. The note is
    // passed with its enclosing quotes and doubled inner quotes, since it is only converted to GBK
    // here.
    return {"1003", type, share, id, Gbk("'张明'"), Gbk(note), kind, deleted};
}

// Three customers with the ids the batch editor's cases name.
ResultSetBuilder ThreeCustomers() {
    // The ids 101 to 103 differ from the customer numbers 300101 to 300103, so a request that used
    // the number in place of the id would be noticed.
    ResultSetBuilder t(QStringList{"u_id", "户号", "用户姓名"});
    t.AddRow({"101", "300101", "甲"}).AddRow({"102", "300102", "乙"}).AddRow({"103", "300103", "丙"});
    return t;
}

// Reads one column from top to bottom. Comparing the result with a list checks the number of rows
// and their order along with the texts.
QStringList EditorColumnTexts(ListCtrl& list, int column) {
    QStringList cells;
    for (int row = 0; row < list.GetItemCount(); ++row) cells << list.GetItemTextW(row, column);
    return cells;
}

}  // namespace

// --- the water-use type editor ------------------------------------------------------------------

TEST_F(ArchiveEditorTest, WaterTypesLoadTheRowsThenTheTypesOnOfferInTurn) {
    ChooseCustomer(2);
    Navigate(kWaterUseNode);
    // Marked once the view is on the water-use node, so that what is counted is the editor's own
    // loading.
    const int from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    SF_DA_WaterTypeEdit* editor = Views().WaterTypeEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetTemplateId(), 152);
    ASSERT_TRUE(testutil::WaitUntil([&] { return editor->Loaded(); }));
    ASSERT_TRUE(client.WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(from);
    // Loading is a chain of four requests: the customer's types, the customer's surcharges, then
    // the types and the surcharges on offer. The first two carry the customer's id, the last two
    // the employee.
    ASSERT_EQ(sent.size(), 4);
    const HWND hwnd = editor->GetSafeHwnd();
    EXPECT_EQ(sent[0].block, RequestBlock(1, hwnd, 7156).AddParam("1003").Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(1, hwnd, 7157).AddParam("1003").Bytes());
    EXPECT_EQ(sent[2].block, RequestBlock::Simple(1, hwnd, 7053, testutil::kEmployee).Bytes());
    EXPECT_EQ(sent[3].block, RequestBlock::Simple(1, hwnd, 7054, testutil::kEmployee).Bytes());

    EXPECT_EQ(EditorColumnTexts(editor->TypeList(), 2), (QStringList{"经营服务用水", "居民生活用水"}));
    EXPECT_EQ(EditorColumnTexts(editor->TypeList(), 4), (QStringList{"0.7000", "0.3000"}));
    EXPECT_EQ(EditorColumnTexts(editor->SurchargeList(), 2), (QStringList{"污水处理费", "水资源费"}));
    EXPECT_EQ(editor->Combo(SF_DA_WaterTypeEdit::IDC_TYPE)->GetCount(), 5);
    EXPECT_EQ(editor->Combo(SF_DA_WaterTypeEdit::IDC_SURCHARGE)->GetCount(), 3);
    for (SkinListCtrl* list : {&editor->TypeList(), &editor->SurchargeList()}) {
        // A COLORREF keeps red in its lowest byte, so 0xFFE1BE is red BE, green E1, blue FF: the
        // same colour as the editor's border in the screenshot test.
        EXPECT_EQ(list->GetTextBkColor(), COLORREF(0xFFE1BE));
        EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_GRIDLINES);
        EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    }
    // A click moves ">".
    ClickRow(editor->TypeList(), 1);
    EXPECT_EQ(EditorColumnTexts(editor->TypeList(), 0), (QStringList{"", ">"}));
    ClickRow(editor->TypeList(), 0);
    EXPECT_EQ(EditorColumnTexts(editor->TypeList(), 0), (QStringList{">", ""}));
}

TEST_F(ArchiveEditorTest, WaterTypeSharesMustSumToOneAndDeletedRowsDoNotCount) {
    // 1002: one stored type at 1.0000, no surcharges.
    ChooseCustomer(1);
    SF_DA_WaterTypeEdit* editor = OpenWaterTypes();
    ASSERT_NE(editor, nullptr);
    SkinListCtrl& types = editor->TypeList();
    ASSERT_EQ(types.GetItemCount(), 1);
    // The stored row marked 删除: the sum is 0, as for an empty list.
    ClickRow(types, 0);
    // A stored row is only marked, because the server has to be told of the deletion when the
    // editor is saved; the row therefore stays in the list but adds nothing to the sum.
    Click(*editor, SF_DA_WaterTypeEdit::IDC_TOGGLE_TYPE);
    EXPECT_EQ(types.GetItemTextW(0, 5), "删除");
    MessageBoxHook boxes;
    // This mark covers both refused saves, the one with sum 0 here and the one with sum 0.9
    // further down.
    int from = Mark();
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), "比例之和必须为 1 .");
    EXPECT_EQ(boxes.Last().Caption(), "比例");
    // The mask picks the icon out of the flags, so the buttons of the box do not matter to the
    // comparison.
    EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, UINT(MB_ICONWARNING));

    // Adds a row the way a user does: choose the type, type the share, press the button. The sum
    // is left unchecked at this point and counts when the editor is saved.
    auto add = [&](const char* name, const char* share) {
        ChooseNamed(*editor->Combo(SF_DA_WaterTypeEdit::IDC_TYPE), QString::fromUtf8(name));
        Type(*editor, SF_DA_WaterTypeEdit::IDC_SHARE, share);
        Click(*editor, SF_DA_WaterTypeEdit::IDC_ADD_TYPE);
    };
    add("居民生活用水", "0.5");
    add("工业用水", "0.4");
    // The marked row's 1.0000 is left out, which gives 0.5 + 0.4 = 0.9 and the same warning again.
    // With the marked row counted, the sum would be 1.9.
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_FALSE(SentSince(from));

    // The 0.4 row goes again (added here: the toggle removes it); 0.3 and 0.2 make the sum 1.
    ClickRow(types, 2);
    Click(*editor, SF_DA_WaterTypeEdit::IDC_TOGGLE_TYPE);
    ASSERT_EQ(types.GetItemCount(), 2);
    // Now 0.5 + 0.3 + 0.2 = 1 without the marked row. The same type may stand in the list more
    // than once, as the second row of 居民生活用水 shows.
    add("工业用水", "0.3");
    add("居民生活用水", "0.2");
    EXPECT_EQ(EditorColumnTexts(types, 4), (QStringList{"1.0000", "0.5000", "0.3000", "0.2000"}));
    from = Mark();
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    ASSERT_TRUE(testutil::WaitUntil([&] { return !editor->Saving(); }));
    const QList<ParsedRequest> rows = Saves(from, 7194);
    EXPECT_EQ(boxes.Count(), 2);
    // Four rows go out although three make up the sum: the marked row is sent too, or the server
    // would keep it.
    ASSERT_EQ(rows.size(), 4);
    // The deleted stored row goes with its flag; the added rows with id 0.
    EXPECT_EQ(rows[0].params.value(3), "2");
    // Parameter 7 is the deleted flag and parameter 3 the row's id, where 0 tells a new row from a
    // stored one.
    EXPECT_EQ(rows[0].params.value(7), "1");
    EXPECT_EQ(rows[1].params.value(3), "0");
    EXPECT_EQ(rows[1].params.value(2), "0.5000");
    EXPECT_EQ(rows[3].params.value(1), "11");
    EXPECT_FALSE(editor->IsWindowVisible());

    // A list without rows cannot be saved either.
    client.Server().SetHandler(7156, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "户号", "用水类型", "水价", "比例", "状态"})); });
    // The save closed the previous editor, so it is opened again and loads its types from the
    // handler that now returns headings without rows.
    editor = OpenWaterTypes();
    ASSERT_EQ(editor->TypeList().GetItemCount(), 0);
    from = Mark();
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    EXPECT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Last().Text(), "比例之和必须为 1 .");
    EXPECT_FALSE(SentSince(from));
}

TEST_F(ArchiveEditorTest, WaterTypeAddNeedsAShareAboveOneTenThousandthUpToOneAndTogglesFlip) {
    ChooseCustomer(0);
    SF_DA_WaterTypeEdit* editor = OpenWaterTypes();
    ASSERT_NE(editor, nullptr);
    SkinListCtrl& types = editor->TypeList();
    const int stored = types.GetItemCount();
    ASSERT_EQ(stored, 1);
    ChooseNamed(*editor->Combo(SF_DA_WaterTypeEdit::IDC_TYPE), "工业用水");
    MessageBoxHook boxes;
    // The lower limit itself is refused and the upper one accepted: 0.0001 adds nothing, 0.00011
    // and 1.0 do. The typed value is tested before it is shortened to four decimals, so 0.00011
    // passes and is then shown as 0.0001.
    const struct {
        const char* share;
        bool added;
    } cases[] = {{"0.0001", false}, {"1.5", false}, {"0", false}, {"1.0", true}, {"0.00011", true}};
    for (const auto& c : cases) {
        const int before = types.GetItemCount();
        Type(*editor, SF_DA_WaterTypeEdit::IDC_SHARE, c.share);
        Click(*editor, SF_DA_WaterTypeEdit::IDC_ADD_TYPE);
        EXPECT_EQ(types.GetItemCount(), before + (c.added ? 1 : 0)) << c.share;
    }
    // A share outside the range is turned down without a word, unlike text that is no number,
    // which gets a prompt below.
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_EQ(types.GetItemCount(), 3);
    EXPECT_EQ(types.GetItemTextW(1, 4), "1.0000");
    EXPECT_EQ(types.GetItemTextW(1, 2), "工业用水");
    // Item data 0 marks a row that was added here. The toggle removes such a row outright, and a
    // save sends it with id 0.
    EXPECT_EQ(types.GetItemData(1), DWORD_PTR(0));
    EXPECT_EQ(types.GetItemTextW(1, 5), "");
    EXPECT_EQ(types.GetItemTextW(2, 4), "0.0001");

    // A share that is no number: the exchange's prompt, nothing added.
    Type(*editor, SF_DA_WaterTypeEdit::IDC_SHARE, "abc");
    Click(*editor, SF_DA_WaterTypeEdit::IDC_ADD_TYPE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), "请输入一个数字。");
    EXPECT_EQ(types.GetItemCount(), 3);

    // Toggles: an added row goes; a stored row goes to 删除 and comes back 正常.
    ClickRow(types, 2);
    Click(*editor, SF_DA_WaterTypeEdit::IDC_TOGGLE_TYPE);
    EXPECT_EQ(types.GetItemCount(), 2);
    ClickRow(types, 0);
    Click(*editor, SF_DA_WaterTypeEdit::IDC_TOGGLE_TYPE);
    EXPECT_EQ(types.GetItemTextW(0, 5), "删除");
    // The row stays selected after the first toggle, so pressing the button again turns the same
    // row back.
    Click(*editor, SF_DA_WaterTypeEdit::IDC_TOGGLE_TYPE);
    EXPECT_EQ(types.GetItemTextW(0, 5), "正常");
    // A surcharge is added by its name; nothing selected toggles nothing.
    SkinListCtrl& surcharges = editor->SurchargeList();
    ChooseNamed(*editor->Combo(SF_DA_WaterTypeEdit::IDC_SURCHARGE), "垃圾处理费");
    Click(*editor, SF_DA_WaterTypeEdit::IDC_ADD_SURCHARGE);
    EXPECT_EQ(EditorColumnTexts(surcharges, 2), (QStringList{"污水处理费", "垃圾处理费"}));
    // The surcharge list has had no row selected, so the button leaves both rows alone, the stored
    // one and the one just added.
    Click(*editor, SF_DA_WaterTypeEdit::IDC_TOGGLE_SURCHARGE);
    EXPECT_EQ(surcharges.GetItemCount(), 2);
    // Closing discards the changes: nothing is sent.
    const int from = Mark();
    Click(*editor, SF_DA_WaterTypeEdit::IDC_CLOSE);
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_FALSE(SentSince(from));
}

TEST_F(ArchiveEditorTest, WaterTypeSaveSendsEveryRowInOrderByteForByteThenRefreshes) {
    // Cuts the surcharges down to one row, so that the save consists of exactly two types and one
    // surcharge and can be compared in full.
    client.Server().SetHandler(7157, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "户号", "附加费类型", "单价", "状态"});
        t.AddRow({"22", "1003", "污水处理费", "0.95", "正常"});
        return DevReply::Of(t);
    });
    ChooseCustomer(2);
    SF_DA_WaterTypeEdit* editor = OpenWaterTypes();
    ASSERT_NE(editor, nullptr);
    // The quote in the note must come out doubled in each row's request, because the one note is
    // sent along with every row.
    Type(*editor, SF_DA_WaterTypeEdit::IDC_NOTE, "改'类型");
    const int from = Mark();
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    ASSERT_TRUE(testutil::WaitUntil([&] { return !editor->IsWindowVisible(); }));
    ASSERT_TRUE(client.WaitIdle());
    // Types go first and surcharges after them, in list order. The two view requests follow the
    // last row, so the views are read again once the rows have been stored.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7194, 7194, 7194, 7154, 7155}));
    const QList<ParsedRequest> rows = RequestsSince(from, 7194);
    ASSERT_EQ(rows.size(), 3);
    const QList<QByteArray> expected[] = {
        WaterRow("12", "0.7000", "3", "'改''类型'", "0", "0"),
        WaterRow("11", "0.3000", "4", "'改''类型'", "0", "0"),
        WaterRow("21", "0", "22", "'改''类型'", "1", "0"),
    };
    for (int i = 0; i < 3; ++i) {
        RequestBlock block(1, editor->GetSafeHwnd(), 7194);
        for (const QByteArray& p : expected[i]) block.AddParam(p);
        EXPECT_EQ(rows[i].block, block.Bytes()) << i;
    }
    // A closed editor is hidden, not destroyed, so its result can still be read here.
    EXPECT_EQ(editor->GetResult(), IDOK);
}

TEST_F(ArchiveEditorTest, WaterTypeSaveWaitsForTheChainAndARefusedRowEndsTheLoop) {
    ChooseCustomer(2);
    MessageBoxHook boxes;
    // The surcharge types on offer still on their way.
    Navigate(kWaterUseNode);
    // Held before 编辑 is pressed, because the last request of the loading chain follows on its own
    // once the three before it are answered.
    Hold(7054);
    int from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    SF_DA_WaterTypeEdit* editor = Views().WaterTypeEditor();
    ASSERT_NE(editor, nullptr);
    auto held = Held(7054, from);
    ASSERT_TRUE(held.has_value());
    from = Mark();
    // The lists already hold their rows at this point, yet the save is refused until the whole
    // chain has been answered.
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), "提示");
    EXPECT_EQ(boxes.Last().Text(), "  资料尚未读完,请稍后保存.");
    // An answer without rows completes the loading just as well; the editor then has no surcharge
    // to offer.
    ASSERT_TRUE(SendHeld(*held, ResultSetBuilder(QStringList{"id", "名称"})));
    ASSERT_TRUE(testutil::WaitUntil([&] { return editor->Loaded(); }));
    // The refused save is not kept for later: finishing the chain does not send it.
    EXPECT_TRUE(Saves(from, 7194).isEmpty());
    // Ends the special treatment of 7054, so that the next editor can load without help from the
    // test.
    client.Server().ClearHandler(7054);

    // The second of four rows refused: no more rows, the count of those stored before, the views
    // asked again and the editor closed.
    client.Server().SetHandler(7194, [](const ParsedRequest& r) {
        // Customer 1003's rows go in the order 3, 4, 22, 23, so refusing id 4 stops the save at
        // the second row with one row stored.
        if (r.params.value(3) == "4") return DevReply::Of(ResultSetBuilder::Outcome(-1, "提示", "  类型已停用"));
        return DevReply::Of(ResultSetBuilder::Outcome(1, "提示", "  成功"));
    });
    editor = OpenWaterTypes();
    ASSERT_NE(editor, nullptr);
    from = Mark();
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 2; }));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(boxes.Last().Caption(), "提示");
    // The box joins the server's own text with the number of rows stored before the refusal, here
    // the single row 3.
    EXPECT_EQ(boxes.Last().Text(), "  类型已停用\n  此前已保存1条记录,其余未保存.");
    // Two saves and not four: rows 22 and 23 are not sent. The views are still asked again, since
    // row 3 has changed on the server.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7194, 7194, 7154, 7155}));
    EXPECT_FALSE(editor->IsWindowVisible());
}

TEST_F(ArchiveEditorTest, WhileRowsAreUnansweredTheListsWorkAndEachRowGoesOnce) {
    ChooseCustomer(2);
    SF_DA_WaterTypeEdit* editor = OpenWaterTypes();
    ASSERT_NE(editor, nullptr);
    Hold(7194);
    const int from = Mark();
    Click(*editor, SF_DA_WaterTypeEdit::IDC_SAVE);
    SkinListCtrl& types = editor->TypeList();
    SkinListCtrl& surcharges = editor->SurchargeList();
    // The row ids in the order of sending, the two types before the two surcharges.
    const QList<QByteArray> order = {"3", "4", "22", "23"};
    int mark = from;
    for (int i = 0; i < order.size(); ++i) {
        auto held = Held(7194, mark);
        ASSERT_TRUE(held.has_value()) << i;
        // Moved past the request just held. The next row is sent after this one has been answered,
        // so the next round's Held finds that row and not this one.
        mark = client.Server().RecordCount();
        EXPECT_EQ(held->request->params.value(3), order[i]) << i;
        // Meanwhile the lists answer clicks; the save, 加入 and the toggles do nothing.
        ClickRow(types, i % 2);
        // Row i % 2 is clicked, so the selection and the marker move between both types while a
        // save is under way; the order of the rows sent must not follow them.
        EXPECT_EQ(types.GetNextItem(-1, LVNI_SELECTED), i % 2);
        EXPECT_EQ(types.GetItemText(i % 2, 0), QByteArray(">"));
        for (int id : {SF_DA_WaterTypeEdit::IDC_SAVE, SF_DA_WaterTypeEdit::IDC_ADD_TYPE, SF_DA_WaterTypeEdit::IDC_ADD_SURCHARGE,
                       SF_DA_WaterTypeEdit::IDC_TOGGLE_TYPE, SF_DA_WaterTypeEdit::IDC_TOGGLE_SURCHARGE}) {
            // Each command is also sent straight to the editor's window, which a disabled button
            // does not prevent. The editor has to ignore it there as well, or a row would be
            // added, removed or sent twice.
            EXPECT_FALSE(editor->GetDlgItem(id)->IsWindowEnabled()) << id;
            ::SendMessage(editor->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        }
        EXPECT_EQ(types.GetItemCount(), 2);
        EXPECT_EQ(surcharges.GetItemCount(), 2);
        // The note stays open for typing while the buttons are shut.
        EXPECT_TRUE(editor->GetDlgItem(SF_DA_WaterTypeEdit::IDC_NOTE)->IsWindowEnabled());
        // Releasing the answer is what lets the save go on to the next row.
        ASSERT_TRUE(SendHeld(*held, ResultSetBuilder::Outcome(1, "提示", "  成功")));
    }
    ASSERT_TRUE(testutil::WaitUntil([&] { return !editor->IsWindowVisible(); }));
    ASSERT_TRUE(client.WaitIdle());
    // Counted over the whole save: four rows, four requests, in spite of the save commands sent in
    // each round.
    EXPECT_EQ(RequestsSince(from, 7194).size(), 4);
}

TEST_F(ArchiveEditorTest, ScreenshotOfTheWaterTypeEditorWithBothLists) {
    ChooseCustomer(2);
    SF_DA_WaterTypeEdit* editor = OpenWaterTypes();
    ASSERT_NE(editor, nullptr);
    ClickRow(editor->TypeList(), 1);
    QApplication::processEvents();
    const QImage shot = editor->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("customer_archive_water_types.png")));

    // The types with their shares, ">" on the current row, the surcharges below.
    EXPECT_EQ(EditorColumnTexts(editor->TypeList(), 2), (QStringList{"经营服务用水", "居民生活用水"}));
    EXPECT_EQ(EditorColumnTexts(editor->TypeList(), 4), (QStringList{"0.7000", "0.3000"}));
    EXPECT_EQ(EditorColumnTexts(editor->TypeList(), 0), (QStringList{"", ">"}));
    EXPECT_EQ(EditorColumnTexts(editor->SurchargeList(), 2), (QStringList{"污水处理费", "水资源费"}));
    // Both lists must lie wholly inside the picture, so neither is cut off by the editor's edge.
    for (int id : {SF_DA_WaterTypeEdit::IDC_TYPES, SF_DA_WaterTypeEdit::IDC_SURCHARGES}) {
        const Rect r = SkinDialog::ChildRect(*editor, id);
        EXPECT_TRUE(shot.rect().contains(QRect(r.left, r.top, r.Width(), r.Height()))) << id;
    }
    // These are the texts the two buttons really carry, and the test holds them as they are.
    EXPECT_EQ(FromGbk(editor->GetDlgItemText(SF_DA_WaterTypeEdit::IDC_SAVE)), "Button5");
    EXPECT_EQ(FromGbk(editor->GetDlgItemText(SF_DA_WaterTypeEdit::IDC_CLOSE)), "Button6");
    const QColor border(0xBE, 0xE1, 0xFF);
    // Halfway down the left side, pixel 2 lies in the coloured border and pixel 6 already on the
    // white inside, so the border is at least three and at most six pixels wide there.
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), border);
    EXPECT_EQ(QColor(shot.pixel(6, shot.height() / 2)), QColor(Qt::white));
    const Rect share = SkinDialog::ChildRect(*editor, SF_DA_WaterTypeEdit::IDC_SHARE);
    // One pixel to the left of the share field: the grey outline lies outside the control.
    EXPECT_EQ(QColor(shot.pixel(share.left - 1, share.top + 4)), QColor(0xAA, 0xAA, 0xAA));
}

// --- the quantity-relief editor -----------------------------------------------------------------

TEST_F(ArchiveEditorTest, ReliefEditSendsTheFirstRowsKeyAndZeroAddTheCustomerAndOne) {
    // 1002 has no relief: 编辑 opens nothing, 增加 does.
    ChooseCustomer(1);
    Navigate(kReliefNode);
    ASSERT_EQ(Views().CurrentList().GetItemCount(), 0);
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    // Editing starts from the first row of the list; without a row no editor comes into being, so
    // the pointer stays null.
    EXPECT_EQ(Views().ReductionEditor(), nullptr);

    ChooseCustomer(2);
    // The argument picks the way in: false presses 编辑 and loads the stored quantity, true presses
    // 增加 and starts from 0.
    SF_DA_ReductionEdit* editor = OpenRelief(false);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetTemplateId(), 153);
    EXPECT_EQ(Text(*editor, SF_DA_ReductionEdit::IDC_QUANTITY), "12");
    Type(*editor, SF_DA_ReductionEdit::IDC_QUANTITY, "15");
    Type(*editor, SF_DA_ReductionEdit::IDC_NOTE, "漏损'复核");
    int from = Mark();
    Click(*editor, SF_DA_ReductionEdit::IDC_SAVE);
    QList<ParsedRequest> saves = Saves(from, 7204);
    ASSERT_EQ(saves.size(), 1);
    RequestBlock edit(1, editor->GetSafeHwnd(), 7204);
    // The parameters are the key, the quantity, the operator, the note and a last figure that
    // tells the two ways apart: 0 for an edited relief, 1 for an added one.
    edit.AddParam("1003").AddParam("15").AddParam(Gbk("'张明'")).AddParam(Gbk("'漏损''复核'")).AddParam("0");
    EXPECT_EQ(saves[0].block, edit.Bytes());
    // A stored relief leads to both view requests, and the editor closes.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7204, 7164, 7165}));
    EXPECT_FALSE(editor->IsWindowVisible());

    editor = OpenRelief(true);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(*editor, SF_DA_ReductionEdit::IDC_QUANTITY), "0");
    from = Mark();
    Click(*editor, SF_DA_ReductionEdit::IDC_SAVE);
    saves = Saves(from, 7204);
    ASSERT_EQ(saves.size(), 1);
    // Saved just as it opened, so a quantity of 0 is accepted and an untouched note goes as two
    // quotes.
    EXPECT_EQ(saves[0].params, (QList<QByteArray>{"1003", "0", Gbk("'张明'"), "''", "1"}));
}

TEST_F(ArchiveEditorTest, ReliefQuantityThatIsNoNumberOrARefusalKeepsTheEditor) {
    ChooseCustomer(4);  // 1005: its relief is refused
    SF_DA_ReductionEdit* editor = OpenRelief(false);
    ASSERT_NE(editor, nullptr);
    MessageBoxHook boxes;
    // The whole field has to read as an integer: the leading 12 is not taken on its own, and the
    // save stops before a request is made.
    Type(*editor, SF_DA_ReductionEdit::IDC_QUANTITY, "12x");
    int from = Mark();
    Click(*editor, SF_DA_ReductionEdit::IDC_SAVE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), "请输入一个整数。");
    EXPECT_FALSE(SentSince(from));

    Type(*editor, SF_DA_ReductionEdit::IDC_QUANTITY, "40");
    from = Mark();
    Click(*editor, SF_DA_ReductionEdit::IDC_SAVE);
    ASSERT_EQ(Saves(from, 7204).size(), 1);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text(), "  减免水量超过限额,不能保存!");
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(Text(*editor, SF_DA_ReductionEdit::IDC_QUANTITY), "40");
    EXPECT_TRUE(editor->GetDlgItem(SF_DA_ReductionEdit::IDC_SAVE)->IsWindowEnabled());
    // A refusal stores nothing, so no view is asked again. The editor stays open with the quantity
    // and an enabled save button, ready for another try.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7204}));
}

// --- the batch editor -----------------------------------------------------------------------------

TEST_F(ArchiveEditorTest, BatchUpdatesEveryListedCustomerInTurnThenRefreshes) {
    // Set before the customers are listed, because the batch editor takes over the rows of that
    // list.
    client.Server().SetHandler(SF_DA_QueryBar::MSG_CUSTOMER_QUERY, [](const ParsedRequest&) { return DevReply::Of(ThreeCustomers()); });
    ChooseCustomer(1);  // whatever row is chosen, all three are updated
    SF_DA_BatchEdit* batch = OpenBatch();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetTemplateId(), 148);
    ASSERT_EQ(batch->List().GetItemCount(), 3);
    // The item data is the customer's id from the first column; it goes into the update's
    // condition and into its last parameter.
    EXPECT_EQ(batch->List().GetItemData(2), DWORD_PTR(103));
    EXPECT_EQ(batch->List().GetTextBkColor(), Customers().List().GetTextBkColor());
    ASSERT_EQ(batch->FieldCombo().GetCount(), 17);
    EXPECT_EQ(FromGbk(batch->FieldCombo().GetLBText(0)), "客户号");
    EXPECT_EQ(FromGbk(batch->FieldCombo().GetLBText(16)), "催收员");

    int from = Mark();
    ChooseNamed(batch->FieldCombo(), "用户姓名");
    EXPECT_FALSE(SentSince(from)) << "a typed field asks for nothing";
    // The blanks around the value are to be dropped, and the quote inside it is to be doubled
    // twice over, as the expected block below shows.
    TypeInCombo(batch->ValueCombo(), " 王'五 ");
    Type(*batch, SF_DA_BatchEdit::IDC_NOTE, "更名");
    from = Mark();
    Click(*batch, SF_DA_BatchEdit::IDC_CONFIRM);
    ASSERT_TRUE(testutil::WaitUntil([&] { return !batch->IsWindowVisible(); }));
    ASSERT_TRUE(client.WaitIdle());
    const QList<ParsedRequest> updates = RequestsSince(from, 7174);
    ASSERT_EQ(updates.size(), 3);
    const char* ids[] = {"101", "102", "103"};
    for (int i = 0; i < 3; ++i) {
        // The block's first figure is 2 here, where the water-use and relief editors send 1.
        RequestBlock block(2, batch->GetSafeHwnd(), 7174);
        // The value is quoted in two steps. As text in the assignment its inner quote becomes two;
        // then the whole assignment is quoted as a parameter, which doubles those to four and the
        // enclosing quotes to two. The blanks around the column, the equals sign and the condition
        // are part of the expected bytes.
        block.AddParam(Gbk(QString("'   u_name  =  ''王''''五''  where u_id = %1  '").arg(ids[i])))
            .AddParam(Gbk("' 张明 '"))
            .AddParam(Gbk("' 更名 '"))
            .AddParam(ids[i]);
        EXPECT_EQ(updates[i].block, block.Bytes()) << i;
    }
    // One update per customer in list order, and a single refresh after the last instead of one
    // after each.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7174, 7174, 7174, 7124, 7125}));
}

TEST_F(ArchiveEditorTest, BatchCodedValuesMustBeOnOfferAndGoAsTheirCode) {
    // Gives the areas codes that cannot be taken for their places in the list: 城南营业所 is the second
    // entry and has the code 4.
    client.Server().SetHandler(7034, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "名称"});
        t.AddRow({"11", "城东营业所"}).AddRow({"4", "城南营业所"});
        return DevReply::Of(t);
    });
    ChooseCustomer(0);
    SF_DA_BatchEdit* batch = OpenBatch();
    ASSERT_NE(batch, nullptr);
    MessageBoxHook boxes;
    // A status that is not one of the statuses: "输入错误", nothing sent.
    int from = Mark();
    // Choosing a field with coded values asks the server for those values, unlike the typed field
    // of the previous test.
    ChooseNamed(batch->FieldCombo(), "状态");
    ASSERT_TRUE(client.Server().WaitForRequest(7046, 5000, from).has_value());
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestsSince(from, 7046).value(0).block, RequestBlock::Simple(2, batch->GetSafeHwnd(), 7046, testutil::kEmployee).Bytes());
    ASSERT_EQ(batch->ValueCombo().GetCount(), 3);
    TypeInCombo(batch->ValueCombo(), "冻结");
    // Marked again after the values have arrived, so the request for them does not count as
    // something sent by the confirmation.
    from = Mark();
    Click(*batch, SF_DA_BatchEdit::IDC_CONFIRM);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), "输入错误");
    EXPECT_EQ(boxes.Last().Caption(), "提示");
    EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, UINT(MB_ICONWARNING));
    EXPECT_FALSE(SentSince(from));

    // A business area goes as its code in doubled quotes, to all five customers (the data set
    // refuses the last, 1005, after four were stored).
    from = Mark();
    ChooseNamed(batch->FieldCombo(), "营业区域");
    // The statuses filled three entries, so a count of two means that the areas have replaced
    // them; choosing an entry earlier could still meet the old list.
    ASSERT_TRUE(testutil::WaitUntil([&] { return batch->ValueCombo().GetCount() == 2; }))
        << batch->ValueCombo().GetCount() << " " << CodesSince(from).size();
    ASSERT_TRUE(client.WaitIdle());
    ChooseNamed(batch->ValueCombo(), "城南营业所");
    from = Mark();
    Click(*batch, SF_DA_BatchEdit::IDC_CONFIRM);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Last().Text(), "  该户有未审核的档案变更,不能修改!\n  此前已保存4条记录,其余未保存.");
    const QList<ParsedRequest> updates = Saves(from, 7174);
    // The refused customer's request is among the five, which fits the message: four stored, and
    // the fifth, 1005, turned down.
    ASSERT_EQ(updates.size(), 5);
    // The code 4 stands in the assignment, not the name that was chosen. Its quotes are doubled
    // because the assignment is itself a quoted parameter.
    EXPECT_EQ(updates[0].params.value(0), QByteArray("'   u_yyqy  =  ''4''  where u_id = 1001  '"));
    EXPECT_EQ(updates[4].params.value(3), QByteArray("1005"));
}

TEST_F(ArchiveEditorTest, BatchWithoutFieldOrValueSendsNothingAndShowsNothing) {
    ChooseCustomer(0);
    SF_DA_BatchEdit* batch = OpenBatch();
    ASSERT_NE(batch, nullptr);
    MessageBoxHook boxes;
    // Set once for the whole test, so the last check covers the missing field, the blank value and
    // the long value together.
    int from = Mark();
    TypeInCombo(batch->ValueCombo(), "王五");
    Click(*batch, SF_DA_BatchEdit::IDC_CONFIRM);
    ChooseNamed(batch->FieldCombo(), "地址");
    EXPECT_EQ(FromGbk(batch->ValueCombo().GetWindowText()), "") << "a new field empties the value";
    // A value of blanks alone counts as no value, so confirming does not empty the address of the
    // listed customers.
    TypeInCombo(batch->ValueCombo(), "   ");
    Click(*batch, SF_DA_BatchEdit::IDC_CONFIRM);
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(batch->IsWindowVisible());

    // Too long a value for one request: the message, nothing sent.
    TypeInCombo(batch->ValueCombo(), QString(3500, QChar(0x8DEF)));
    // The value has 3500 characters of two GBK bytes each, 7000 bytes before the note and the rest
    // are added. It is refused before the first customer, so no part of the list is updated.
    Click(*batch, SF_DA_BatchEdit::IDC_CONFIRM);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), "  内容太长,不能保存.");
    EXPECT_FALSE(SentSince(from));
}

TEST_F(ArchiveEditorTest, BatchARefusedCustomerEndsTheUpdatesAndTheEditorStays) {
    client.Server().SetHandler(SF_DA_QueryBar::MSG_CUSTOMER_QUERY, [](const ParsedRequest&) { return DevReply::Of(ThreeCustomers()); });
    // Parameter 3 is the customer's id. The first customer is stored, the second refused, and the
    // third must not be reached.
    client.Server().SetHandler(7174, [](const ParsedRequest& r) {
        if (r.params.value(3) == "102") return DevReply::Of(ResultSetBuilder::Outcome(-1, "提示", "  该户已销户"));
        return DevReply::Of(ResultSetBuilder::Outcome(1, "提示", "  成功"));
    });
    ChooseCustomer(0);
    SF_DA_BatchEdit* batch = OpenBatch();
    ASSERT_NE(batch, nullptr);
    ChooseNamed(batch->FieldCombo(), "电话");
    TypeInCombo(batch->ValueCombo(), "0571-1234");
    MessageBoxHook boxes;
    const int from = Mark();
    Click(*batch, SF_DA_BatchEdit::IDC_CONFIRM);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; }));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(boxes.Last().Text(), "  该户已销户\n  此前已保存1条记录,其余未保存.");
    // Customer 103 gets no request. The views are asked again all the same, because customer 101
    // was changed before the refusal.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7174, 7174, 7124, 7125}));
    // The batch editor remains after a refusal that followed a stored customer, whereas the
    // water-use editor closes in that case. The typed value is still there for another attempt.
    EXPECT_TRUE(batch->IsWindowVisible());
    EXPECT_FALSE(batch->Updating());
    EXPECT_EQ(FromGbk(batch->ValueCombo().GetWindowText()), "0571-1234");
}

TEST_F(ArchiveEditorTest, TheToolButtonKeepsOneBatchEditorDisabledWhileBusy) {
    ChooseCustomer(0);
    SF_DA_BatchEdit* first = OpenBatch();
    ASSERT_NE(first, nullptr);
    // A QPointer becomes null when its widget is destroyed, so it can be tested below without
    // touching a dead window; the first editor must be gone, not just hidden.
    QPointer<QWidget> firstWidget = first->GetWidget();
    SF_DA_BatchEdit* second = OpenBatch();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(firstWidget.isNull());
    EXPECT_EQ(Archive().BatchEditor(), second);

    // Disabled while a request is pending, enabled after.
    Hold(7124);
    const int from = Mark();
    // Choosing another customer sends 7124; with its answer held, the client stays busy for as
    // long as the test needs.
    ClickRow(Customers().List(), 1);
    auto held = Held(7124, from);
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(second->IsWindowEnabled());
    // An answer without rows is enough to end the busy state.
    ASSERT_TRUE(SendHeld(*held, ResultSetBuilder(QStringList{"id"})));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(second->IsWindowEnabled());
    client.Server().ClearHandler(7124);

    // A batch editor that cannot be created shows nothing; busy and idle, and another press,
    // touch nothing.
    {
        // Makes creation fail for template 148, the batch editor, and for no other dialog. The
        // failure ends with the enclosing block, which is why the last OpenBatch stands outside
        // it.
        Dialog::ScopedCreateFailure failing([](const Dialog& d) { return d.GetTemplateId() == 148; });
        EXPECT_EQ(OpenBatch(), nullptr);
        // After a failure the editor object is there but has no window. Code that reaches it must
        // therefore ask IsCreated and not only compare the pointer with null, as the busy messages
        // below put to the test.
        ASSERT_NE(Archive().BatchEditor(), nullptr);
        EXPECT_FALSE(Archive().BatchEditor()->IsCreated());
        ::SendMessage(Archive().GetSafeHwnd(), WM_BUSY, 0, 1);
        ::SendMessage(Archive().GetSafeHwnd(), WM_BUSY, 0, 0);
        EXPECT_EQ(OpenBatch(), nullptr);
        EXPECT_FALSE(Archive().BatchEditor()->IsCreated());
    }
    // The failed attempts leave nothing in the way: the next press creates an editor with the five
    // customers of the data set.
    SF_DA_BatchEdit* third = OpenBatch();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->List().GetItemCount(), 5);
}

TEST_F(ArchiveEditorTest, EnterAndEscInTheEditorsPressNothingAndCloseNothing) {
    ChooseCustomer(2);
    SF_DA_BaseEdit* base = OpenBase();
    ASSERT_NE(base, nullptr);
    SF_DA_BatchEdit* batch = OpenBatch();
    ASSERT_NE(batch, nullptr);
    ChooseNamed(batch->FieldCombo(), "电话");
    TypeInCombo(batch->ValueCombo(), "0571-1234");
    const int from = Mark();
    for (Wnd* editor : std::initializer_list<Wnd*>{base, batch}) {
        const int note = editor == base ? SF_DA_BaseEdit::IDC_NOTE : SF_DA_BatchEdit::IDC_NOTE;
        // The editor's window is made active first, because QApplication::focusWidget returns a
        // widget of the active window, and the keys below go to whatever it returns.
        QApplication::setActiveWindow(editor->GetWidget());
        editor->GetDlgItem(note)->SetFocus();
        // Ordinary letters come first: their arrival in the note proves that the keys reach the
        // editor, so Enter and Esc having no effect means something.
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(editor->IsWindowVisible());
        EXPECT_EQ(editor->GetDlgItemText(note), QByteArray("ab")) << "other keys still type";
    }
    // A single mark covers both editors. The batch editor has a field and a value filled in, so
    // Enter would have something to send if it pressed the confirm button.
    EXPECT_FALSE(SentSince(from));
}
