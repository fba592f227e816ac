// The customer archive's basic- and bank-information editors, opened from the information
// views with the data set's customers: who owns them, what they load and copy, what their
// saves send byte for byte, and how a refusal, an early or invalid save, an oversized text and
// a save whose answer is held or lost are handled.
#include "ArchiveEditorFixture.h"
#include "MessageBoxHook.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "SkinDialog.h"

#include <QApplication>

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

using testutil::FromGbk;
using testutil::Gbk;

namespace {

// The request kinds and forms the basic editor's dictionary chain goes with.
const QList<uint32_t> kBaseChainCodes = {7050, 7051, 7045, 7047, 7046, 7048, 7034};

// 1003's clause as the data set fills the editor: texts in doubled quotes, the codes of the
// chosen names, 户号 the customer's u_id.
const char* const kClauseOf1003 =
    " u_khh = ''K100233''  ,u_name = ''李建国''  ,u_address = ''人民路88号''  ,u_fullname = ''李建国'' "
    " ,u_phone = ''0571-8802233''  ,u_HandPhone = ''13900000003''  ,U_FPKind = 2  ,U_Status = 1 "
    " ,U_SFFS = 4  ,U_ZBWZ = ''店面东侧''  ,U_YHXZ = 3  ,U_YSRK = 2  ,U_SFZ = ''330103197803033456'' "
    " ,U_YYQY = 11  ,U_CB_BC = 12  ,U_CBY = 10002  ,U_CSY = 10005  where u_id = 1003 ";

QByteArray CarriedText(const char* utf8) { return "' " + Gbk(utf8) + " '"; }

}  // namespace

// --- ownership ---------------------------------------------------------------------------------

TEST_F(ArchiveEditorTest, EachKindIsOpenOnceKindsOpenTogetherAndThePageDestroysThem) {
    ChooseCustomer(2);
    SF_DA_BaseEdit* first = OpenBase();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTemplateId(), 150);
    EXPECT_TRUE(first->IsWindowVisible());
    QPointer<QWidget> firstWidget = first->GetWidget();
    // A second 编辑: the first editor's window goes, one editor is open.
    SF_DA_BaseEdit* second = OpenBase();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(firstWidget.isNull());
    EXPECT_EQ(Views().BaseEditor(), second);
    EXPECT_TRUE(second->IsWindowVisible());

    // A bank editor beside it; both are pop-ups of the page floating above the module.
    SF_DA_BankEdit* bank = OpenBank(false);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetTemplateId(), 151);
    EXPECT_TRUE(bank->IsWindowVisible());
    EXPECT_TRUE(second->IsWindowVisible());
    EXPECT_TRUE(second->GetWidget()->isWindow());
    EXPECT_EQ(second->GetParent(), &Views());
    EXPECT_EQ(bank->GetParent(), &Views());

    // Close hides without a request; the page keeps the editor.
    int from = Mark();
    Click(*second, SF_DA_BaseEdit::IDC_CLOSE);
    Click(*bank, SF_DA_BankEdit::IDC_CLOSE);
    EXPECT_FALSE(SentSince(from));
    EXPECT_FALSE(second->IsWindowVisible());
    EXPECT_FALSE(bank->IsWindowVisible());
    EXPECT_EQ(Views().BaseEditor(), second);

    // A page that goes takes its open editors with it (a second container with its own page).
    auto other = std::make_unique<B>();
    ASSERT_TRUE(other->Create(&Work()));
    other->SetCustomer(1003);
    other->SetNode(kBasicNode);
    ASSERT_NE(other->InfoPage(), nullptr);
    Click(*other->InfoPage(), SF_DA_InfoPage::IDC_EDIT);
    other->SetNode(kBankNode);
    Click(*other->InfoPage(), SF_DA_InfoPage::IDC_ADD);
    ASSERT_NE(other->InfoPage()->BaseEditor(), nullptr);
    ASSERT_NE(other->InfoPage()->BankEditor(), nullptr);
    QPointer<QWidget> baseWidget = other->InfoPage()->BaseEditor()->GetWidget();
    QPointer<QWidget> bankWidget = other->InfoPage()->BankEditor()->GetWidget();
    ASSERT_FALSE(baseWidget.isNull());
    ASSERT_FALSE(bankWidget.isNull());
    ASSERT_TRUE(client.WaitIdle());
    other.reset();
    EXPECT_TRUE(baseWidget.isNull());
    EXPECT_TRUE(bankWidget.isNull());
    // The module's own editors are untouched.
    EXPECT_EQ(Views().BaseEditor(), second);
    EXPECT_FALSE(second->GetWidget() == nullptr);
}

TEST_F(ArchiveEditorTest, BankEditNeedsAValidCurrentRowAddAlwaysOpens) {
    // 1002 has no bank record: an empty list.
    ChooseCustomer(1);
    Navigate(kBankNode);
    ASSERT_EQ(Views().CurrentList().GetItemCount(), 0);
    int from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    EXPECT_EQ(Views().BankEditor(), nullptr);
    EXPECT_FALSE(SentSince(from));

    // 1003 has one, but no row is current before a click.
    ChooseCustomer(2);
    ASSERT_EQ(Views().CurrentList().GetItemCount(), 1);
    ASSERT_EQ(Views().CurrentRow(), -1);
    from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    EXPECT_EQ(Views().BankEditor(), nullptr);
    EXPECT_FALSE(SentSince(from));

    // 增加 needs no row; 编辑 and 增加 elsewhere than on the two views open nothing.
    Click(Views(), SF_DA_InfoPage::IDC_ADD);
    ASSERT_NE(Views().BankEditor(), nullptr);
    EXPECT_EQ(Views().BankEditor()->EditMode(), SF_DA_BankEdit::kAdd);
    EXPECT_EQ(Views().BankEditor()->RecordId(), -1);
    Navigate(kBasicNode);
    Click(Views(), SF_DA_InfoPage::IDC_ADD);
    EXPECT_EQ(Views().BaseEditor(), nullptr);
}

// --- the basic-information editor ----------------------------------------------------------------

TEST_F(ArchiveEditorTest, BaseEditorAsksItsDictionariesInTurnWithKindTwoAndCopiesTheCustomer) {
    ChooseCustomer(2);
    Navigate(kBasicNode);
    const int from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    SF_DA_BaseEdit* editor = Views().BaseEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(testutil::WaitUntil([&] { return editor->Copied(); }));
    ASSERT_TRUE(client.WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), kBaseChainCodes.size());
    for (int i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].code, kBaseChainCodes[i]) << i;
        EXPECT_EQ(sent[i].block, RequestBlock::Simple(2, editor->GetSafeHwnd(), kBaseChainCodes[i], testutil::kEmployee).Bytes())
            << i;
    }

    // Every field of the data set's record: the texts, and the names chosen in the eight combos.
    const struct {
        int id;
        const char* text;
    } edits[] = {
        {SF_DA_BaseEdit::IDC_NUMBER, "1003"},        {SF_DA_BaseEdit::IDC_CUSTOMER_NO, "K100233"},
        {SF_DA_BaseEdit::IDC_USER_NAME, "李建国"},   {SF_DA_BaseEdit::IDC_ADDRESS, "人民路88号"},
        {SF_DA_BaseEdit::IDC_FULL_NAME, "李建国"},   {SF_DA_BaseEdit::IDC_PHONE, "0571-8802233"},
        {SF_DA_BaseEdit::IDC_MOBILE, "13900000003"}, {SF_DA_BaseEdit::IDC_METER_PLACE, "店面东侧"},
        {SF_DA_BaseEdit::IDC_PEOPLE, "2"},           {SF_DA_BaseEdit::IDC_IDENTITY, "330103197803033456"},
        {SF_DA_BaseEdit::IDC_INVOICE_TYPE, "增值税专用发票"}, {SF_DA_BaseEdit::IDC_STATUS, "正常"},
        {SF_DA_BaseEdit::IDC_CHARGE_METHOD, "银行托收"},    {SF_DA_BaseEdit::IDC_CATEGORY, "工商业"},
        {SF_DA_BaseEdit::IDC_AREA, "城东营业所"},            {SF_DA_BaseEdit::IDC_BOOK, "0102 城东二册"},
        {SF_DA_BaseEdit::IDC_READER, "李华"},                {SF_DA_BaseEdit::IDC_COLLECTOR, "陈静"},
    };
    for (const auto& e : edits) {
        const SkinComboBox* combo = editor->Combo(e.id);
        EXPECT_EQ(combo ? Chosen(combo) : Text(*editor, e.id), QString::fromUtf8(e.text)) << e.id;
    }
    EXPECT_EQ(editor->Combo(SF_DA_BaseEdit::IDC_READER)->GetCount(), 5);
    EXPECT_EQ(editor->Combo(SF_DA_BaseEdit::IDC_COLLECTOR)->GetCount(), 5);
}

TEST_F(ArchiveEditorTest, TheCopyTakesNamesUpToTheColonExactComboNamesAndEndsARowAtABadName) {
    ChooseCustomer(0);
    Navigate(kBasicNode);
    // The business areas are held while the views' pairs are set as the test wants them.
    Hold(7034);
    const int from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    SF_DA_BaseEdit* editor = Views().BaseEditor();
    ASSERT_NE(editor, nullptr);
    auto held = Held(7034, from);
    ASSERT_TRUE(held.has_value());
    SkinListCtrl& pairs = Views().CurrentList();
    ASSERT_GE(pairs.GetItemCount(), 4);
    const QStringList rows[] = {
        {"客户号:", "K-9", "用户姓名", "甲"},           // a name without ":" ends its row
        {"未知项:", "x", "地址:", "新地址"},            // an unknown name is skipped
        {"", "", "电话:", "123"},                       // an empty name ends its row
        {"营业区域:", "城东营业所", "用户性质:", "居民"},  // exact names only
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) pairs.SetItemText(r, c, Gbk(rows[r][c]));
    }
    for (int r = 4; r < pairs.GetItemCount(); ++r) {
        for (int c = 0; c < 4; ++c) pairs.SetItemText(r, c, QByteArray());
    }
    editor->SetDlgItemText(SF_DA_BaseEdit::IDC_USER_NAME, Gbk("原名"));
    ResultSetBuilder areas(QStringList{"id", "名称"});
    areas.AddRow({"21", "城东营业所二部"}).AddRow({"11", "城东营业所"});
    ASSERT_TRUE(SendHeld(*held, areas));
    ASSERT_TRUE(testutil::WaitUntil([&] { return editor->Copied(); }));

    EXPECT_EQ(Text(*editor, SF_DA_BaseEdit::IDC_CUSTOMER_NO), "K-9");
    EXPECT_EQ(Text(*editor, SF_DA_BaseEdit::IDC_USER_NAME), "原名");
    EXPECT_EQ(Text(*editor, SF_DA_BaseEdit::IDC_ADDRESS), "新地址");
    EXPECT_EQ(Text(*editor, SF_DA_BaseEdit::IDC_PHONE), "");
    EXPECT_EQ(editor->Combo(SF_DA_BaseEdit::IDC_AREA)->GetCurSel(), 1);
    EXPECT_EQ(Chosen(editor->Combo(SF_DA_BaseEdit::IDC_AREA)), "城东营业所");
    // "居民" is only the start of 居民生活: nothing chosen.
    EXPECT_EQ(editor->Combo(SF_DA_BaseEdit::IDC_CATEGORY)->GetCurSel(), -1);
}

TEST_F(ArchiveEditorTest, BaseSaveSendsTheClauseTheUserAndTheNoteThenRefreshesAndHides) {
    ChooseCustomer(2);
    SF_DA_BaseEdit* editor = OpenBase();
    ASSERT_NE(editor, nullptr);
    int from = Mark();
    Click(*editor, SF_DA_BaseEdit::IDC_SAVE);
    QList<ParsedRequest> saves = Saves(from, 7174);
    ASSERT_EQ(saves.size(), 1);
    RequestBlock expected(1, editor->GetSafeHwnd(), 7174);
    expected.AddParam(CarriedText(kClauseOf1003)).AddParam(CarriedText("张明")).AddParam("'  '").AddParam("1003");
    EXPECT_EQ(saves[0].block, expected.Bytes());
    // The answer: the views asked again, the editor hidden (the page keeps it).
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7174, 7124, 7125}));
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(Views().BaseEditor(), editor);
    EXPECT_EQ(editor->GetResult(), IDOK);

    // Without an invoice type chosen its part is left out; the clause still begins with u_khh.
    editor = OpenBase();
    editor->Combo(SF_DA_BaseEdit::IDC_INVOICE_TYPE)->SetCurSel(-1);
    from = Mark();
    Click(*editor, SF_DA_BaseEdit::IDC_SAVE);
    saves = Saves(from, 7174);
    ASSERT_EQ(saves.size(), 1);
    QByteArray clause = Gbk(kClauseOf1003);
    clause.replace(" ,U_FPKind = 2 ", "");
    EXPECT_EQ(saves[0].params.value(0), "' " + clause + " '");
    EXPECT_TRUE(saves[0].params.value(0).startsWith("'  u_khh = ''"));
}

TEST_F(ArchiveEditorTest, PopulationReadsLeadingDigitsAndQuotesAreWrittenFourTimesInTheClauseTwiceInTheNote) {
    ChooseCustomer(2);
    const struct {
        const char* typed;
        const char* part;
    } people[] = {{"12a", " ,U_YSRK = 12 "}, {"12汉", " ,U_YSRK = 12 "}, {"", " ,U_YSRK = 0 "}};
    for (const auto& p : people) {
        SF_DA_BaseEdit* editor = OpenBase();
        ASSERT_NE(editor, nullptr);
        Type(*editor, SF_DA_BaseEdit::IDC_PEOPLE, QString::fromUtf8(p.typed));
        const int from = Mark();
        Click(*editor, SF_DA_BaseEdit::IDC_SAVE);
        const QList<ParsedRequest> saves = Saves(from, 7174);
        ASSERT_EQ(saves.size(), 1) << p.typed;
        EXPECT_TRUE(saves[0].params.value(0).contains(Gbk(p.part))) << p.typed;
    }

    SF_DA_BaseEdit* editor = OpenBase();
    Type(*editor, SF_DA_BaseEdit::IDC_ADDRESS, "O'Brien路");
    Type(*editor, SF_DA_BaseEdit::IDC_NOTE, "it's");
    const int from = Mark();
    Click(*editor, SF_DA_BaseEdit::IDC_SAVE);
    const QList<ParsedRequest> saves = Saves(from, 7174);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(saves[0].params.value(0).contains(Gbk(" ,u_address = ''O''''Brien路'' ")));
    EXPECT_EQ(saves[0].params.value(2), QByteArray("' it''s '"));
}

// --- the bank-information editor -----------------------------------------------------------------

TEST_F(ArchiveEditorTest, BankEditSendsTheRowIdAndModeZeroAddSendsMinusOneAndOne) {
    ChooseCustomer(2);
    SF_DA_BankEdit* editor = OpenBank(false);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EditMode(), SF_DA_BankEdit::kEdit);
    EXPECT_EQ(editor->RecordId(), 2);
    ASSERT_TRUE(editor->Copied());
    // The row's texts; its bank name (中国建设银行) is not in the bank list: no bank chosen.
    EXPECT_EQ(Text(*editor, SF_DA_BankEdit::IDC_BRANCH), "人民路支行");
    EXPECT_EQ(Text(*editor, SF_DA_BankEdit::IDC_ACCOUNT), "6227000000000003233");
    EXPECT_EQ(Text(*editor, SF_DA_BankEdit::IDC_HOLDER), "李建国");
    EXPECT_EQ(editor->Combo(SF_DA_BankEdit::IDC_BANK)->GetCount(), 3);
    EXPECT_EQ(editor->Combo(SF_DA_BankEdit::IDC_BANK)->GetCurSel(), -1);
    Choose(*editor->Combo(SF_DA_BankEdit::IDC_BANK), 2);  // 建设银行, id 3
    Type(*editor, SF_DA_BankEdit::IDC_BRANCH_PHONE, "88001234");
    Type(*editor, SF_DA_BankEdit::IDC_NOTE, "换卡");
    int from = Mark();
    Click(*editor, SF_DA_BankEdit::IDC_SAVE);
    QList<ParsedRequest> saves = Saves(from, 7184);
    ASSERT_EQ(saves.size(), 1);
    RequestBlock edit(1, editor->GetSafeHwnd(), 7184);
    edit.AddParam(CarriedText(" u_hh = 1003  ,U_BankID = 3  ,u_FLC = ''人民路支行''  ,u_KHM = ''李建国'' "
                              " ,u_ZH = ''6227000000000003233''  ,u_FLCPhone = ''88001234''  ,u_FLCHandPhone = '''' "
                              " ,u_Remark = ''换卡''  where u_id = 2 "))
        .AddParam(CarriedText("张明"))
        .AddParam(CarriedText("换卡"))
        .AddParam("2")
        .AddParam("0");
    EXPECT_EQ(saves[0].block, edit.Bytes());
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7184, 7144, 7145}));
    EXPECT_FALSE(editor->IsWindowVisible());

    // Add mode: the value list, each item led by a comma, ending ",1".
    editor = OpenBank(true);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(*editor, SF_DA_BankEdit::IDC_ACCOUNT), "");
    Choose(*editor->Combo(SF_DA_BankEdit::IDC_BANK), 0);  // 工商银行, id 1
    Type(*editor, SF_DA_BankEdit::IDC_ACCOUNT, "6222000011112222");
    Type(*editor, SF_DA_BankEdit::IDC_HOLDER, "李建国");
    Type(*editor, SF_DA_BankEdit::IDC_BRANCH, "城东支行");
    from = Mark();
    Click(*editor, SF_DA_BankEdit::IDC_SAVE);
    saves = Saves(from, 7184);
    ASSERT_EQ(saves.size(), 1);
    RequestBlock add(1, editor->GetSafeHwnd(), 7184);
    add.AddParam(CarriedText(" ,1003  ,1  ,''6222000011112222''  ,''李建国''  ,''城东支行''  ,''''  ,''''  ,''''  ,1"))
        .AddParam(CarriedText("张明"))
        .AddParam("'  '")
        .AddParam("-1")
        .AddParam("1");
    EXPECT_EQ(saves[0].block, add.Bytes());
}

TEST_F(ArchiveEditorTest, BankCopyTrimsTheTitlesAndSkipsUnknownAndEmptyOnes) {
    client.Server().SetHandler(kBankNode, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", " 开户名 ", "开户行", "  ", "银行帐号", "银行名称"});
        t.AddRow({"41", "王芳", "某行", "x", "6200001", "农业银行"});
        t.AddRow({"42", "别人", "", "", "6200002", "工商银行"});
        return DevReply::Of(t);
    });
    ChooseCustomer(3);
    Navigate(kBankNode);
    ClickRow(Views().CurrentList(), 1);
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    SF_DA_BankEdit* editor = Views().BankEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->RecordId(), 42);
    ASSERT_TRUE(testutil::WaitUntil([&] { return editor->Copied(); }));
    EXPECT_EQ(Text(*editor, SF_DA_BankEdit::IDC_HOLDER), "别人");
    EXPECT_EQ(Text(*editor, SF_DA_BankEdit::IDC_ACCOUNT), "6200002");
    EXPECT_EQ(Chosen(editor->Combo(SF_DA_BankEdit::IDC_BANK)), "工商银行");
    EXPECT_EQ(Text(*editor, SF_DA_BankEdit::IDC_BRANCH), "");
}

// --- refusals and guards ------------------------------------------------------------------------

TEST_F(ArchiveEditorTest, ARefusedSaveIsShownAndKeepsTheEditorWithItsEdits) {
    // The data set refuses customer 1005's basic information and its bank record 3.
    ChooseCustomer(4);
    SF_DA_BaseEdit* base = OpenBase();
    ASSERT_NE(base, nullptr);
    Type(*base, SF_DA_BaseEdit::IDC_PHONE, "0571-1111");
    MessageBoxHook boxes;
    int from = Mark();
    Click(*base, SF_DA_BaseEdit::IDC_SAVE);
    ASSERT_EQ(Saves(from, 7174).size(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), "提示");
    EXPECT_EQ(boxes.Last().Text(), "  该户有未审核的档案变更,不能修改!");
    EXPECT_TRUE(base->IsWindowVisible());
    EXPECT_EQ(Text(*base, SF_DA_BaseEdit::IDC_PHONE), "0571-1111");
    EXPECT_TRUE(base->GetDlgItem(SF_DA_BaseEdit::IDC_SAVE)->IsWindowEnabled());
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7174})) << "the views are not asked again";

    SF_DA_BankEdit* bank = OpenBank(false);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->RecordId(), 3);
    from = Mark();
    Click(*bank, SF_DA_BankEdit::IDC_SAVE);
    ASSERT_EQ(Saves(from, 7184).size(), 1);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text(), "  该银行帐号正在托收,不能修改!");
    EXPECT_TRUE(bank->IsWindowVisible());
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7184}));
}

TEST_F(ArchiveEditorTest, EarlyInvalidBanklessAndOversizedSavesSendNothingAndSayWhy) {
    ChooseCustomer(2);
    MessageBoxHook boxes;
    // Before the copy (the business areas still on their way).
    Navigate(kBasicNode);
    Hold(7034);
    int from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    SF_DA_BaseEdit* base = Views().BaseEditor();
    ASSERT_NE(base, nullptr);
    auto held = Held(7034, from);
    ASSERT_TRUE(held.has_value());
    from = Mark();
    Click(*base, SF_DA_BaseEdit::IDC_SAVE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), "提示");
    EXPECT_EQ(boxes.Last().Text(), "  资料尚未读完,请稍后保存.");
    ASSERT_TRUE(SendHeld(*held, ResultSetBuilder(QStringList{"id", "名称"})));
    ASSERT_TRUE(testutil::WaitUntil([&] { return base->Copied(); }));
    EXPECT_TRUE(RequestsSince(from, 7174).isEmpty());
    client.Server().ClearHandler(7034);

    // A 户号 that reads 0.
    base->SetDlgItemText(SF_DA_BaseEdit::IDC_NUMBER, "0");
    from = Mark();
    Click(*base, SF_DA_BaseEdit::IDC_SAVE);
    EXPECT_EQ(boxes.Last().Text(), "  户号无效,不能保存.");

    // A text too long for one request: the message, the text kept.
    const QString longAddress(3500, QChar(0x8DEF));  // 路, two bytes each
    base->SetDlgItemText(SF_DA_BaseEdit::IDC_NUMBER, "1003");
    base->SetDlgItemText(SF_DA_BaseEdit::IDC_ADDRESS, Gbk(longAddress));
    Click(*base, SF_DA_BaseEdit::IDC_SAVE);
    EXPECT_EQ(boxes.Last().Text(), "  内容太长,不能保存.");
    EXPECT_EQ(Text(*base, SF_DA_BaseEdit::IDC_ADDRESS), longAddress);
    EXPECT_TRUE(base->GetDlgItem(SF_DA_BaseEdit::IDC_SAVE)->IsWindowEnabled());
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(boxes.Count(), 3);

    // The bank editor in edit mode before its row is copied.
    Navigate(kBankNode);
    ClickRow(Views().CurrentList(), 0);
    Hold(7052);
    from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_EDIT);
    SF_DA_BankEdit* bank = Views().BankEditor();
    ASSERT_NE(bank, nullptr);
    held = Held(7052, from);
    ASSERT_TRUE(held.has_value());
    Click(*bank, SF_DA_BankEdit::IDC_SAVE);
    EXPECT_EQ(boxes.Last().Text(), "  资料尚未读完,请稍后保存.");
    ASSERT_TRUE(SendHeld(*held, ResultSetBuilder(QStringList{"id", "银行"})));
    ASSERT_TRUE(client.WaitIdle());
    client.Server().ClearHandler(7052);

    // Add mode without a bank chosen (the bank list came empty).
    client.Server().SetHandler(7052, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "银行"})); });
    bank = OpenBank(true);
    ASSERT_NE(bank, nullptr);
    Type(*bank, SF_DA_BankEdit::IDC_ACCOUNT, "6222000011112222");
    Click(*bank, SF_DA_BankEdit::IDC_SAVE);
    EXPECT_EQ(boxes.Last().Text(), "  请选择银行名称.");
    EXPECT_EQ(Text(*bank, SF_DA_BankEdit::IDC_ACCOUNT), "6222000011112222");
    EXPECT_EQ(boxes.Count(), 5);
    EXPECT_TRUE(RequestsSince(from, 7174).isEmpty());
    EXPECT_TRUE(RequestsSince(from, 7184).isEmpty());
}

TEST_F(ArchiveEditorTest, WhileASaveIsUnansweredTheEditorWorksButCannotSaveAgain) {
    ChooseCustomer(2);
    SF_DA_BaseEdit* base = OpenBase();
    ASSERT_NE(base, nullptr);
    SF_DA_BankEdit* bank = OpenBank(true);
    ASSERT_NE(bank, nullptr);
    Choose(*bank->Combo(SF_DA_BankEdit::IDC_BANK), 1);
    Hold(7184);
    int from = Mark();
    Click(*bank, SF_DA_BankEdit::IDC_SAVE);
    auto held = Held(7184, from);
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(bank->SaveHeld());
    EXPECT_FALSE(bank->GetDlgItem(SF_DA_BankEdit::IDC_SAVE)->IsWindowEnabled());
    // Typing works; a second click adds no second record.
    Type(*bank, SF_DA_BankEdit::IDC_NOTE, "再试");
    EXPECT_EQ(Text(*bank, SF_DA_BankEdit::IDC_NOTE), "再试");
    EXPECT_TRUE(bank->GetDlgItem(SF_DA_BankEdit::IDC_NOTE)->IsWindowEnabled());
    Click(*bank, SF_DA_BankEdit::IDC_SAVE);
    ::SendMessage(bank->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(SF_DA_BankEdit::IDC_SAVE, BN_CLICKED), 0);
    // The answer: a refusal here, so the editor stays and its button works again.
    ASSERT_TRUE(SendHeld(*held, ResultSetBuilder::Outcome(-1, "提示", "  稍后再试")));
    MessageBoxHook boxes;
    ASSERT_TRUE(testutil::WaitUntil([&] { return !bank->SaveHeld(); }));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestsSince(from, 7184).size(), 1);
    EXPECT_TRUE(bank->GetDlgItem(SF_DA_BankEdit::IDC_SAVE)->IsWindowEnabled());
    EXPECT_EQ(boxes.Count(), 1);

    // The answer lost: when the main window goes idle without it, the button is enabled again.
    from = Mark();
    Click(*bank, SF_DA_BankEdit::IDC_SAVE);
    ASSERT_TRUE(Held(7184, from).has_value());
    EXPECT_FALSE(bank->GetDlgItem(SF_DA_BankEdit::IDC_SAVE)->IsWindowEnabled());
    ::SendMessage(Archive().GetSafeHwnd(), WM_BUSY, 0, 1);
    EXPECT_FALSE(bank->GetDlgItem(SF_DA_BankEdit::IDC_SAVE)->IsWindowEnabled());
    ::SendMessage(Archive().GetSafeHwnd(), WM_BUSY, 0, 0);
    EXPECT_TRUE(bank->GetDlgItem(SF_DA_BankEdit::IDC_SAVE)->IsWindowEnabled());
    EXPECT_FALSE(bank->SaveHeld());
    EXPECT_TRUE(base->GetDlgItem(SF_DA_BaseEdit::IDC_SAVE)->IsWindowEnabled());
}

// --- the look ---------------------------------------------------------------------------------

TEST_F(ArchiveEditorTest, ScreenshotOfTheBasicEditorWithACustomersValues) {
    ChooseCustomer(2);
    SF_DA_BaseEdit* editor = OpenBase();
    ASSERT_NE(editor, nullptr);
    QApplication::processEvents();
    const QImage shot = editor->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("customer_archive_basic_editor.png")));

    // What the user sees: the copied texts and the names chosen in the eight combos...
    EXPECT_EQ(Text(*editor, SF_DA_BaseEdit::IDC_USER_NAME), "李建国");
    EXPECT_EQ(Text(*editor, SF_DA_BaseEdit::IDC_ADDRESS), "人民路88号");
    const struct {
        int id;
        const char* name;
    } combos[] = {
        {SF_DA_BaseEdit::IDC_INVOICE_TYPE, "增值税专用发票"}, {SF_DA_BaseEdit::IDC_STATUS, "正常"},
        {SF_DA_BaseEdit::IDC_CHARGE_METHOD, "银行托收"},    {SF_DA_BaseEdit::IDC_CATEGORY, "工商业"},
        {SF_DA_BaseEdit::IDC_AREA, "城东营业所"},            {SF_DA_BaseEdit::IDC_BOOK, "0102 城东二册"},
        {SF_DA_BaseEdit::IDC_READER, "李华"},                {SF_DA_BaseEdit::IDC_COLLECTOR, "陈静"},
    };
    for (const auto& c : combos) {
        SkinComboBox* combo = editor->Combo(c.id);
        ASSERT_NE(combo, nullptr) << c.id;
        EXPECT_EQ(Chosen(combo), QString::fromUtf8(c.name)) << c.id;
        EXPECT_EQ(FromGbk(combo->GetWindowText()), QString::fromUtf8(c.name)) << c.id;
        EXPECT_TRUE(shot.rect().contains(QRect(combo->GetWidget()->geometry()))) << c.id;
    }
    // ...the template's captions on the buttons, the white area inset by 5 pixels in the border
    // colour, and a grey outline one pixel outside an edit.
    EXPECT_EQ(FromGbk(editor->GetDlgItemText(SF_DA_BaseEdit::IDC_SAVE)), "Button1");
    EXPECT_EQ(FromGbk(editor->GetDlgItemText(SF_DA_BaseEdit::IDC_CLOSE)), "Button2");
    const QColor border(0xBE, 0xE1, 0xFF);
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), border);
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, 2)), border);
    EXPECT_EQ(QColor(shot.pixel(6, shot.height() / 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() - 6)), QColor(Qt::white));
    const Rect phone = SkinDialog::ChildRect(*editor, SF_DA_BaseEdit::IDC_PHONE);
    EXPECT_EQ(QColor(shot.pixel(phone.left - 1, phone.top + 4)), QColor(0xAA, 0xAA, 0xAA));
}

// A short heartbeat: with the link down it empties the loading stack and the client goes idle.
class ArchiveEditorLinkTest : public ArchiveEditorTest {
protected:
    static LoggedInClient::Options QuickHeartbeat() {
        LoggedInClient::Options options;
        options.heartbeatMs = 50;
        return options;
    }
    ArchiveEditorLinkTest() : ArchiveEditorTest(QuickHeartbeat()) {}
};

TEST_F(ArchiveEditorLinkTest, ASaveWhoseLinkDropsCanBeSentAgain) {
    ChooseCustomer(2);
    SF_DA_BaseEdit* base = OpenBase();
    ASSERT_NE(base, nullptr);
    Hold(7174);
    const int from = Mark();
    Click(*base, SF_DA_BaseEdit::IDC_SAVE);
    ASSERT_TRUE(Held(7174, from).has_value());
    ASSERT_FALSE(base->GetDlgItem(SF_DA_BaseEdit::IDC_SAVE)->IsWindowEnabled());
    ASSERT_TRUE(client.Server().CloseClient(client.ClientId()));
    ASSERT_TRUE(testutil::WaitUntil([&] { return base->GetDlgItem(SF_DA_BaseEdit::IDC_SAVE)->IsWindowEnabled(); }));
    EXPECT_FALSE(base->SaveHeld());
    EXPECT_TRUE(base->IsWindowVisible());
}
