// The staff roster's action menus: the two menus with their nesting, the one-row edits and
// their answers, the chains over the selected rows, the internal transfer, the photo upload,
// death registration, locking, the details page and the contacts.
#include "DesktopShell.h"
#include "Dlg_Transfer.h"
#include "FileDialog.h"
#include "HrActionsFixture.h"
#include "HrFtpTicket.h"
#include "FtpTestServer.h"

#include <QCursor>
#include <QTemporaryDir>

using namespace hr_test;
using testutil::FtpTestServer;

namespace {

// Entry texts of a recorded menu, a submenu's in brackets after its own, "-" a separator.
QString StaffMenuShape(const std::vector<Menu::Entry>& entries) {
    // Works depth first, one part per entry in menu order. A separator gives "-", a plain entry
    // gives "详情=32807", and a submenu gives "政治履历[编辑=32899]".
    QStringList parts;
    for (const Menu::Entry& e : entries) {
        QString part = e.separator ? QStringLiteral("-") : e.text;
        // A submenu's own id is left out, so the expected strings pin ids for entries that can be
        // chosen. An entry with no children counts as a plain one and shows its id.
        if (!e.separator && e.children.empty()) part += QLatin1Char('=') + QString::number(e.id);
        if (!e.children.empty()) part += QStringLiteral("[") + StaffMenuShape(e.children) + QStringLiteral("]");
        parts << part;
    }
    // One space parts the entries at each level, so an expected string must have exactly one
    // between neighbours, also where its literals are split over source lines.
    return parts.join(QLatin1Char(' '));
}

// A one-row outcome table.
ResultSetBuilder Outcome(const QString& result, const QString& title, const QString& text) {
    // The client reads this row by meaning: the tests below find the second column as the message
    // box's caption and the third as its text, leading spaces included.
    return ResultSetBuilder(QStringList{"结果", "标题", "内容"}).AddRow({result, title, text});
}

}  // namespace

// The number of selected rows decides which menu comes up. Both menus are dismissed (choice 0), so
// the test sees their recorded entries and no command runs.
TEST_F(HrActionsTest, OneSelectedRowGetsMenu279AndSeveralGetMenu280) {
    Select({1});
    int mark = Mark();
    RightClickChoosing(1, 0);
    EXPECT_FALSE(SentSince(mark));
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Last().menuId, 279);
    EXPECT_EQ(menus.Last().owner, roster->GetSafeHwnd());
    // The cursor is read after the click, so this holds as long as nothing moves the mouse between
    // the menu and the check.
    EXPECT_EQ(menus.Last().at, (Point{QCursor::pos().x(), QCursor::pos().y()}));
    EXPECT_EQ(StaffMenuShape(menus.Last().entries),
              QStringLiteral(
                  "详情=32807 - 基本信息修改[变更姓名=32809 变更性别=32810 变更电话=32812 变更手机=32811 变更ICQ=32813 "
                  "变更EMAIL=32814 - 变更身份证=32849 变更身份=32859 变更婚姻状况=32851 变更国籍=32844 变更民族=32845 "
                  "变更生日=32843 变更籍贯=32846 变更家庭住址=32852 - 变更照片=32864] 政治履历[编辑=32899] "
                  "工作管理[变更岗位=32906 内部调动=32840 向外调动=32835 - 状态管理=32904 - 工作履历=32891] "
                  "薪酬管理[变更薪酬标准=32907 编辑薪酬标准=32911 本月薪酬调整=32910 - 生成薪酬=32976 删除薪酬=32977 "
                  "编辑薪酬=32978] 日常考核[考核所在部门=32974 考核个人=32975] 劳动保障[编辑=32908] 合同管理[编辑=32905] "
                  "职务管理[任职履历=32889] 职称管理[职称履历=32897] 学历管理[教育背景=32895] 奖惩管理[奖惩履历=32842] "
                  "培训管理[编辑=32892] 离退履历[编辑=32900] 过世管理[过世登记=32901] 家庭成员[编辑=32898] "
                  "锁定管理[锁定=32902 解锁=32903] - 通讯[ICQ通信=32883 发送电子邮件=32884]"));
    Select({0, 2});
    // A new mark limits the later check for sent requests to the second right-click.
    mark = Mark();
    // The click lands on row 2, which is part of the selection. Both rows stay selected, which is
    // why the menu for several rows appears.
    RightClickChoosing(2, 0);
    ASSERT_EQ(menus.Count(), 2);
    EXPECT_EQ(menus.Last().menuId, 280);
    EXPECT_EQ(StaffMenuShape(menus.Last().entries),
              QStringLiteral("基本信息修改[变更性别=32810 - 变更身份=32859 变更婚姻状况=32851 变更国籍=32844 变更民族=32845] "
                             "工作管理[变更岗位=32906 内部调动=32840 - 状态管理=32904] "
                             "薪酬管理[变更薪酬标准=32907 - 生成薪酬=32976 删除薪酬=32977] 锁定管理[锁定=32902 解锁=32903]"));
    // Dismissed menus send nothing and give the modal flag back.
    EXPECT_FALSE(SentSince(mark));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
    // No row under the cursor: no menu.
    ClickBelowRows(roster->List(), Qt::RightButton);
    // The count is still the two menus from above, so the click below the rows added none.
    EXPECT_EQ(menus.Count(), 2);
}

// The rows hold employees numbered from 301, so rows 0, 2 and 3 are 301, 303 and 304. Each gets a
// request of its own, in list order, and one dictionary request serves all three.
TEST_F(HrActionsTest, AChainOverThreeRowsEchoesTheServersValuesAndReloadsAtTheEnd) {
    Select({0, 2, 3});
    MessageBoxHook boxes;
    QByteArray title, label;
    QList<QByteArray> codes;
    // The hook answers the dialog with id 5 and stores its title, label and dictionary codes on
    // the way, since the dialog is over by the time they are checked.
    Dialog::ScopedOpenHook dialog(MultiChooseAndOk(5, &title, &label, &codes));
    const int mark = Mark();
    RightClickChoosing(0, SL::ID_NATION);
    EXPECT_EQ(FromGbk(title), QStringLiteral("变更民族 请选择新的民族"));
    EXPECT_EQ(FromGbk(label), QStringLiteral("民族列表："));
    const QList<ParsedRequest> dictionary = RequestsSince(mark, 63064);
    ASSERT_EQ(dictionary.size(), 1);
    EXPECT_EQ(dictionary[0].kind, 2u);
    // The parameters are the employee, a quoted text literal, a number and the field. Nationality
    // is sent as the number 5 in field 13, so its text is an empty literal.
    EXPECT_EQ(Sent(mark, SL::MSG_CHAIN),
              (QList<QList<QByteArray>>{EditParams(301, "''", 5, 13), EditParams(303, "''", 5, 13),
                                        EditParams(304, "''", 5, 13)}));
    const QList<ParsedRequest> first = RequestsSince(mark, SL::MSG_CHAIN);
    // The first request is also rebuilt by hand and compared byte for byte, header and window
    // handle included, which the parsed parameters alone would not cover.
    RequestBlock expected(1, roster->GetSafeHwnd(), SL::MSG_CHAIN);
    for (const QByteArray& p : EditParams(301, "''", 5, 13)) expected.AddParam(p);
    EXPECT_EQ(first[0].block, expected.Bytes());
    // After the third answer the first page is asked for; no success message.
    EXPECT_EQ(CodesSince(mark).last(), SL::MSG_STAFF_PAGE);
    // Parameters are compared as sent: the numbers carry a leading space, so " 3" and "3" would
    // not match.
    EXPECT_EQ(PageRequests(mark), (QList<QStringList>{{" 3", "'  '", " -1", " 1"}}));
    EXPECT_EQ(boxes.Count(), 0);
}

// Rows 0 to 2 are 301, 302 and 303. The server accepts 301 and refuses 302, so two requests go out
// and 303 is never asked about.
TEST_F(HrActionsTest, ARefusalMidChainIsShownReloadsAndStops) {
    client.Server().SetHandler(SL::MSG_CHAIN, [](const ParsedRequest& r) {
        // The comparison needs the leading space, because the raw parameter is " 302". Without it
        // no row would be refused and the chain would run to its end.
        if (r.params.value(0) == " 302") return DevReply::Of(Outcome("-1", "提示", "  该员工已锁定!"));
        // An accepting answer has other columns than a refusal: it returns field 13, an empty text
        // and the number 5, which the next row's request carries.
        return DevReply::Of(ResultSetBuilder(QStringList{"字段", "文本", "数值"}).AddRow({"13", "", "5"}));
    });
    Select({0, 1, 2});
    MessageBoxHook boxes;
    Dialog::ScopedOpenHook dialog(MultiChooseAndOk(5));
    const int mark = Mark();
    RightClickChoosing(0, SL::ID_NATION);
    EXPECT_EQ(Sent(mark, SL::MSG_CHAIN).size(), 2) << "the third row is not changed";
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该员工已锁定!"));
    // Employee 301 has already been changed when the refusal arrives, and the list is fetched once
    // even though the chain broke off.
    EXPECT_EQ(PageRequests(mark).size(), 1);
    // The cursor is back at the start, so a later chain does not begin in the middle of this one.
    EXPECT_EQ(roster->ChainCursor(), 0);
}

TEST_F(HrActionsTest, SexPreselects男AndSends女AsZero) {
    Select({1, 4});
    QString preselected;
    QStringList choices;
    QByteArray prompt;
    // The cast to a reference throws if some other dialog opens, so a wrong dialog cannot pass
    // unnoticed.
    Dialog::ScopedOpenHook dialog([&](Dialog& d) {
        auto& choose = dynamic_cast<Dlg_Choose&>(d);
        prompt = choose.m_prompt;
        SkinComboBox& combo = choose.Combo();
        // Read before the selection is changed further down; afterwards it would give the test's
        // own choice instead of the preset one.
        preselected = FromGbk(combo.GetLBText(combo.GetCurSel()));
        for (int i = 0; i < combo.GetCount(); ++i) choices << FromGbk(combo.GetLBText(i));
        combo.SetCurSel(1);
        // The button's click notice is sent straight to the dialog and handled before the hook
        // returns. It confirms the choice, and the chain requests checked below follow from it.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
    });
    const int mark = Mark();
    RightClickChoosing(1, SL::ID_SEX);
    EXPECT_EQ(FromGbk(prompt), QStringLiteral("变更性别 请选择新的性别:"));
    EXPECT_EQ(preselected, QStringLiteral("男"));
    EXPECT_EQ(choices, (QStringList{"男", "女"}));
    // The number sent is not the list position: 女 stands at index 1 but goes out as 0. Rows 1 and
    // 4 are employees 302 and 305.
    EXPECT_EQ(Sent(mark, SL::MSG_CHAIN), (QList<QList<QByteArray>>{EditParams(302, "''", 0, 5), EditParams(305, "''", 0, 5)}));
}

// Each case is a menu command, the dictionary its dialog loads, the request code of its chain, the
// id to pick, and the text and field expected in the requests.
TEST_F(HrActionsTest, ChosenValuesGoToTheirChainCodesAndFields) {
    const struct {
        UINT command;
        uint32_t dictionary;
        uint32_t chain;
        int id;
        // Empty for the commands that send just the id. The salary standard also sends the chosen
        // entry's name, so id 2 goes out together with 'B级'.
        QByteArray text;  // the literal sent
        int field;
    } cases[] = {
        {SL::ID_IDENTITY, 63034, SL::MSG_CHAIN, 2, "''", 10},
        {SL::ID_MARRIAGE, 63044, SL::MSG_CHAIN, 3, "''", 11},
        {SL::ID_COUNTRY, 63054, SL::MSG_CHAIN, 1, "''", 12},
        {SL::ID_STATE, 63274, SL::MSG_STATE_CHAIN, 2, "''", 19},
        {SL::ID_POST, 63744, SL::MSG_POST_CHAIN, 4, "''", 27},
        {SL::ID_SALARY_STD, 63844, SL::MSG_SALARY_STD_CHAIN, 2, Gbk("'B级'"), 29},
    };
    Select({0, 1});
    MessageBoxHook boxes;
    for (const auto& c : cases) {
        QList<QByteArray> codes;
        // The hook lives for one pass, since each case picks a different id.
        Dialog::ScopedOpenHook dialog(MultiChooseAndOk(c.id, nullptr, nullptr, &codes));
        const int mark = Mark();
        RightClickChoosing(0, c.command);
        EXPECT_EQ(codes, QList<QByteArray>{QByteArray::number(c.dictionary)}) << c.command;
        EXPECT_EQ(Sent(mark, c.chain), (QList<QList<QByteArray>>{EditParams(301, c.text, c.id, c.field),
                                                                  EditParams(302, c.text, c.id, c.field)}))
            << c.command;
        // One reload for the whole chain, not one for each of the two rows.
        EXPECT_EQ(PageRequests(mark).size(), 1) << c.command;
        // The chain has just reloaded the list, so the two rows are selected again for the next
        // case.
        Select({0, 1});
    }
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(HrActionsTest, CancelledOrEmptyChoicesSendNothing) {
    // No salary standards at all: 确定 with nothing chosen ends the action as the others do.
    client.Server().SetHandler(63844, [](const ParsedRequest&) {
        // A table with a column header and no rows leaves the dialog's list empty.
        return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"}));
    });
    Select({0, 1});
    const struct {
        UINT command;
        // The answer is stored with the command, so confirming with nothing chosen (-1) and
        // cancelling run through the same loop.
        Dialog::OpenHook answer;
    } cases[] = {
        {SL::ID_SALARY_STD, MultiChooseAndOk(-1)},
        {SL::ID_NATION, MultiChooseAndOk(-1)},
        {SL::ID_NATION, Cancel()},
        {SL::ID_TRANSFER, Cancel()},
        {SL::ID_SEX, Cancel()},
        {SL::ID_NAME, Cancel()},
        {SL::ID_BIRTHDAY, Cancel()},
        {SL::ID_DEATH, Cancel()},
        {SL::ID_LOCK, Cancel()},
        {SL::ID_OUT_TRANSFER, Cancel()},
    };
    for (const auto& c : cases) {
        Dialog::ScopedOpenHook dialog(c.answer);
        const int mark = Mark();
        RightClickChoosing(0, c.command);
        // Kind 2 is what a dictionary request carries. The loop also passes when nothing was sent,
        // as with dialogs that need no dictionary.
        for (const ParsedRequest& r : RequestsSince(mark)) {
            // Only the dialog's own dictionary may go out.
            EXPECT_EQ(r.kind, 2u) << c.command << " sent " << r.code;
        }
    }
}

// These commands share one path: type a text, send it as a quoted literal with its field number,
// show the answer. Nearly all use the same request code; the outward transfer has its own.
TEST_F(HrActionsTest, TextEditsSendTheirPromptsFieldsAndAnswers) {
    const struct {
        UINT command;
        const char* prompt;
        uint32_t code;
        int field;
    } cases[] = {
        {SL::ID_NAME, "变更姓名  请输入新的姓名：", SL::MSG_EDIT, 3},
        {SL::ID_MOBILE, "变更手机号码  请输入新的手机号码：", SL::MSG_EDIT, 1},
        {SL::ID_PHONE, "变更电话号码  请输入新的电话号码：", SL::MSG_EDIT, 2},
        {SL::ID_ICQ, "变更ICQ  请输入新的ICQ：", SL::MSG_EDIT, 6},
        {SL::ID_EMAIL, "变更EMAIL  请输入新的EMAIL：", SL::MSG_EDIT, 7},
        {SL::ID_ID_CARD, "变更身份证  请输入新的身份证：", SL::MSG_EDIT, 8},
        {SL::ID_BIRTHPLACE, "变更籍贯  请输入新的籍贯：", SL::MSG_EDIT, 15},
        {SL::ID_ADDRESS, "变更家庭住址  请输入新的家庭住址：", SL::MSG_EDIT, 16},
        {SL::ID_OUT_TRANSFER, "向外调动 请输入向外调动目标：", SL::MSG_OUT_TRANSFER, 18},
    };
    Select({2});
    for (const auto& c : cases) {
        // Created anew in each pass, so the count of one below belongs to this command alone.
        MessageBoxHook boxes;
        QByteArray prompt;
        Dialog::ScopedOpenHook dialog(TypeAndOk(QStringLiteral("新值"), &prompt));
        const int mark = Mark();
        RightClickChoosing(2, c.command);
        EXPECT_EQ(FromGbk(prompt), QString::fromUtf8(c.prompt));
        // Row 2 is employee 303. The typed text travels in GBK between single quotes, and the
        // number parameter stays 0 because the value is in the text.
        EXPECT_EQ(Sent(mark, c.code), (QList<QList<QByteArray>>{EditParams(303, Gbk("'新值'"), 0, c.field)})) << c.prompt;
        // Accepted: the success message, then the first page again.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("成功"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  修改成功."));
        EXPECT_EQ(PageRequests(mark).size(), 1);
        // An accepted edit reloads the list, so the row must be selected again before the next
        // command.
        Select({2});
    }
}

TEST_F(HrActionsTest, ANameWithAQuoteNear498BytesAndARefusedEmptyName) {
    Select({0});
    MessageBoxHook boxes;
    {
        // 497 bytes and a quote: the quote is the 498th byte, doubled inside the literal.
        Dialog::ScopedOpenHook dialog(TypeAndOk(QString(497, QLatin1Char('x')) + QStringLiteral("'yz")));
        const int mark = Mark();
        RightClickChoosing(0, SL::ID_NAME);
        EXPECT_EQ(Sent(mark, SL::MSG_EDIT),
                  (QList<QList<QByteArray>>{EditParams(301, "'" + QByteArray(497, 'x') + "'''", 0, 3)}));
    }
    // Needed after the accepted edit above, which reloaded the list. The two blocks that follow
    // get no reload and go on with this selection.
    Select({0});
    {
        // The sample server refuses an empty name: its message, no reload.
        boxes.Clear();
        // An empty text is not stopped in the client: it goes out as '' and the refusal comes from
        // the server.
        Dialog::ScopedOpenHook dialog(TypeAndOk(QString()));
        const int mark = Mark();
        RightClickChoosing(0, SL::ID_NAME);
        EXPECT_EQ(Sent(mark, SL::MSG_EDIT), (QList<QList<QByteArray>>{EditParams(301, "''", 0, 3)}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  姓名不能为空!"));
        EXPECT_TRUE(PageRequests(mark).isEmpty());
    }
    {
        // An answer without a row.
        client.Server().SetHandler(SL::MSG_EDIT, [](const ParsedRequest&) {
            // With no row there is no caption or text to take over, so the client shows its own
            // message and, as after a refusal, does not reload.
            return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
        });
        boxes.Clear();
        Dialog::ScopedOpenHook dialog(TypeAndOk(QStringLiteral("王")));
        const int mark = Mark();
        RightClickChoosing(0, SL::ID_NAME);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("异常"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  未知错误."));
        EXPECT_TRUE(PageRequests(mark).isEmpty());
    }
}

// Rows 1 and 3 are selected throughout, yet each command sends one request, for employee 302.
// One-row edits take the first selected row.
TEST_F(HrActionsTest, DatesLocksAndDeathRegistration) {
    Select({1, 3});
    MessageBoxHook boxes;
    {
        QByteArray title;
        QDateTime preset;
        Dialog::ScopedOpenHook dialog(PickDayAndOk(QDate(1985, 3, 9), &title, &preset));
        const int mark = Mark();
        RightClickChoosing(1, SL::ID_BIRTHDAY);
        EXPECT_EQ(FromGbk(title), QStringLiteral("变更出生日期  请输入新的出生日期："));
        // The birthday dialog starts from a fixed day, while the death dialog below starts from
        // the current one.
        EXPECT_EQ(preset.date(), QDate(1970, 1, 1));
        // Month, day and time go out without leading zeros: 9 March 1985 becomes '1985-3-9 0:0:0'.
        EXPECT_EQ(Sent(mark, SL::MSG_EDIT), (QList<QList<QByteArray>>{EditParams(302, "'1985-3-9 0:0:0'", 0, 14)}));
    }
    Select({1, 3});
    {
        // The clock is held still for this block, so the day preset in the dialog can be compared
        // with a constant.
        Clock::Fixed now(QDateTime(QDate(2024, 6, 7), QTime(15, 30)));
        QByteArray title;
        QDateTime preset;
        Dialog::ScopedOpenHook dialog(PickDayAndOk(QDate(2024, 6, 1), &title, &preset));
        const int mark = Mark();
        RightClickChoosing(1, SL::ID_DEATH);
        EXPECT_EQ(FromGbk(title), QStringLiteral("过世登记  请输入过世日期："));
        EXPECT_EQ(preset.date(), QDate(2024, 6, 7));
        // Unlike the birthday, which leaves the number at 0, this request repeats the employee's
        // number 302 there.
        EXPECT_EQ(Sent(mark, SL::MSG_DEATH), (QList<QList<QByteArray>>{EditParams(302, "'2024-6-1 0:0:0'", 302, 24)}));
    }
    // Lock and unlock change the first selected row only.
    for (const bool lock : {true, false}) {
        Select({1, 3});
        QByteArray prompt;
        Dialog::ScopedOpenHook dialog(TypeAndOk(QStringLiteral("离岗"), &prompt));
        const int mark = Mark();
        // The click is on row 3, but the request checked below names 302, the employee in row 1.
        // The order of the selection decides, not the row clicked.
        RightClickChoosing(3, lock ? SL::ID_LOCK : SL::ID_UNLOCK);
        EXPECT_EQ(FromGbk(prompt), lock ? QStringLiteral("锁定  请说明锁定原因：") : QStringLiteral("解锁  请说明解锁原因："));
        EXPECT_EQ(Sent(mark, lock ? SL::MSG_LOCK : SL::MSG_UNLOCK),
                  (QList<QList<QByteArray>>{EditParams(302, Gbk("'离岗'"), 0, lock ? 25 : 26)}));
    }
}

// Each request names the employee to move, the target department, the acting employee, a reason
// text and a flag. Rows 0 and 4 are 301 and 305, both sent to department 3.
TEST_F(HrActionsTest, TheInternalTransferChainsOnTheEchoedDepartment) {
    Select({0, 4});
    MessageBoxHook boxes;
    QByteArray title, label;
    QList<QByteArray> codes;
    {
        Dialog::ScopedOpenHook dialog(MultiChooseAndOk(3, &title, &label, &codes));
        const int mark = Mark();
        RightClickChoosing(0, SL::ID_TRANSFER);
        EXPECT_EQ(FromGbk(title), QStringLiteral("人事档案  内部调动 请选择调动目的地："));
        EXPECT_EQ(FromGbk(label), QStringLiteral("部门列表："));
        EXPECT_EQ(codes, QList<QByteArray>{"61095"});
        const QByteArray employee = QByteArray::number(testutil::kEmployee);
        EXPECT_EQ(Sent(mark, SL::MSG_TRANSFER),
                  (QList<QList<QByteArray>>{{"301", "3", employee, Gbk("'内部调动'"), "1"},
                                            {"305", "3", employee, Gbk("'内部调动'"), "1"}}));
        EXPECT_EQ(PageRequests(mark).size(), 1);
        EXPECT_EQ(boxes.Count(), 0);
    }
    // To 公司 itself: refused at the first row, no reload.
    Select({0, 4});
    Dialog::ScopedOpenHook dialog(MultiChooseAndOk(1));
    const int mark = Mark();
    RightClickChoosing(0, SL::ID_TRANSFER);
    // The refusal of 301 ends the chain, so 305 is never sent. Nothing was changed before it, and
    // unlike the refusal in mid-chain no reload follows.
    EXPECT_EQ(Sent(mark, SL::MSG_TRANSFER).size(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  不能调入公司本部!"));
    EXPECT_TRUE(PageRequests(mark).isEmpty());
}

TEST_F(HrActionsTest, DetailsAndContacts) {
    MessageBoxHook boxes;
    Select({2});
    RightClickChoosing(2, SL::ID_DETAILS);
    // Must stop the test when it fails, because last() on an empty list is not allowed.
    ASSERT_FALSE(opened.isEmpty());
    // The link carries the employee's number, not the row index: row 2 is 303.
    EXPECT_EQ(opened.last(), QStringLiteral("http://127.0.0.1:8080/rsda/yg_info.aspx?p1=303"));

    // 张伟 (301) left a QQ number and an address; 王静 (302) neither.
    Select({0});
    RightClickChoosing(0, SL::ID_QQ);
    EXPECT_EQ(opened.last(), QStringLiteral("tencent://message/?uin=12345678"));
    const int mark = Mark();
    RightClickChoosing(0, SL::ID_MAIL);
    const QList<ParsedRequest> mail = RequestsSince(mark, SL::MSG_EMAIL);
    ASSERT_EQ(mail.size(), 1);
    EXPECT_EQ(mail[0].params, QList<QByteArray>{"301"});
    const QUrl sample(opened.last());
    EXPECT_EQ(sample.scheme(), QStringLiteral("mailto"));
    // Path and query are compared in decoded form; in the link itself the Chinese subject is
    // percent-encoded.
    EXPECT_EQ(sample.path(QUrl::FullyDecoded), QStringLiteral("zhangwei@example.com"));
    EXPECT_EQ(sample.query(QUrl::FullyDecoded), QStringLiteral("subject=员工通讯:"));
    // Remembered so that the later checks can tell that no further link was opened.
    const int shown = int(opened.size());
    Select({1});
    RightClickChoosing(1, SL::ID_QQ);
    RightClickChoosing(1, SL::ID_MAIL);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].Caption(), QStringLiteral("信息不全"));
    EXPECT_EQ(boxes.Records()[0].Text(), QStringLiteral("  该员工没有留下QQ号码."));
    EXPECT_EQ(boxes.Records()[1].Text(), QStringLiteral("  该员工没有留下Email."));
    EXPECT_EQ(opened.size(), shown);

    // A QQ cell that is no number opens nothing; an address with "?", "&" and "," stays one
    // recipient with one subject.
    client.Server().SetHandler(SL::MSG_QQ, [](const ParsedRequest&) { return DevReply::Of(Outcome("1", "QQ", "123&x=1")); });
    client.Server().SetHandler(SL::MSG_EMAIL, [](const ParsedRequest&) {
        return DevReply::Of(Outcome("1", "Email", "a?cc=b@x.com&bcc=c@y.com,d@z.com"));
    });
    RightClickChoosing(1, SL::ID_QQ);
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该员工没有留下QQ号码."));
    EXPECT_EQ(opened.size(), shown);
    RightClickChoosing(1, SL::ID_MAIL);
    ASSERT_EQ(opened.size(), shown + 1);
    const QUrl link(opened.last());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(QUrl::FullyDecoded), QStringLiteral("a?cc=b@x.com&bcc=c@y.com,d@z.com"));
    EXPECT_EQ(link.query(QUrl::FullyDecoded), QStringLiteral("subject=员工通讯:"));
    // In a mailto link a bare comma separates recipients, so the one in the address must be
    // percent-encoded.
    EXPECT_FALSE(link.toString(QUrl::FullyEncoded).contains(QLatin1Char(',')));
    // The single bare "?" is the one that starts the subject; the address's own is encoded and
    // stays in the path.
    EXPECT_EQ(link.toString(QUrl::FullyEncoded).count(QLatin1Char('?')), 1);

    // Refused details: the server's message; without a selected row nothing is opened.
    client.Server().SetHandler(SL::MSG_DETAILS, [](const ParsedRequest&) {
        return DevReply::Of(Outcome("-1", "提示", "  无权查看!"));
    });
    RightClickChoosing(1, SL::ID_DETAILS);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  无权查看!"));
    EXPECT_EQ(opened.size(), shown + 1);
}

TEST_F(HrActionsTest, PhotoUploadToTheTestsFtpServerRecordsTheServerName) {
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.Start()) << ftp.Error().toStdString();
    // The folder has to exist before the upload and matches the directory named in the ticket
    // below.
    ASSERT_TRUE(ftp.MakeFolder("photos"));
    QTemporaryDir local;
    const QString photo = local.filePath("me.jpg");
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF\xE0 jpeg");
    }
    const QString port = QString::number(ftp.Port());
    const QString user = QString::fromLatin1(ftp.User());
    const QString password = QString::fromLatin1(ftp.Password());
    // The strings are captured by value, so the handler does not depend on this function's
    // variables.
    client.Server().SetHandler(SL::MSG_PHOTO_TICKET, [port, user, password](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "用户", "密码", "主机", "端口", "目录", "序号", "时间", "名称"})
                                .AddRow({"1", user, password, "127.0.0.1", port, "photos", "5",
                                         "2024-01-02 10:11", "x.y"}));
    });
    Select({3});
    MessageBoxHook boxes;
    FileDialog::Hook files;
    QList<QByteArray> captions;
    // Takes note of the transfer dialog's caption and leaves the dialog alone, so the upload runs
    // on by itself. Other dialogs are passed over.
    Dialog::ScopedOpenHook transfers([&](Dialog& d) {
        if (auto* t = dynamic_cast<Dlg_Transfer*>(&d)) captions << t->m_caption;
    });
    // Queued before the click, since the file dialog takes its answer while the command is
    // running.
    files.PushFileName(photo);
    const int mark = Mark();
    RightClickChoosing(3, SL::ID_PHOTO);
    // The upload finishes some time after the click. The edit request follows a successful
    // transfer, so its arrival marks the end.
    ASSERT_TRUE(testutil::WaitUntil([&] { return !RequestsSince(mark, SL::MSG_EDIT).isEmpty(); }, 15000));
    ASSERT_TRUE(WaitIdle());
    const QList<QList<QByteArray>> ticket = Sent(mark, SL::MSG_PHOTO_TICKET);
    EXPECT_EQ(ticket, (QList<QList<QByteArray>>{{" 1"}}));
    ASSERT_EQ(files.Count(), 1);
    EXPECT_TRUE(files.Records()[0].open);
    EXPECT_EQ(files.Records()[0].filters, (QStringList{"图片文件 (*.jpg)"}));
    EXPECT_EQ(captions, QList<QByteArray>{Gbk("人事档案->照片上传 ")});
    // The stored name is built from the ticket's time and name plus the extension: "2024-01-02
    // 10:11" gives 2024_01_02_10_11, "x.y" gives xy, and .jpg is added.
    EXPECT_EQ(ftp.ReadFile("photos/2024_01_02_10_11xy.jpg"), QByteArray("\xFF\xD8\xFF\xE0 jpeg"));
    // The number 5 is the ticket's 序号, and the text is the name on the server, not the local
    // me.jpg.
    EXPECT_EQ(Sent(mark, SL::MSG_EDIT), (QList<QList<QByteArray>>{EditParams(304, "'2024_01_02_10_11xy.jpg'", 5, 17)}));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  修改成功."));

    // A failed transfer records nothing.
    ftp.Stop();
    files.PushFileName(photo);
    // A new mark is needed: counted from the old one, the edit request of the first upload would
    // be found again.
    const int again = Mark();
    const int before = boxes.Count();
    RightClickChoosing(3, SL::ID_PHOTO);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before; }, 20000));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  照片上传失败"));
    EXPECT_TRUE(RequestsSince(again, SL::MSG_EDIT).isEmpty());
}

TEST_F(HrActionsTest, PhotoTicketsThatRefuseOrAreEmptyAndACancelledFilePick) {
    // Dashes, the space and the colon become underscores in the time, while the dot in the name is
    // dropped.
    EXPECT_EQ(HrFtpTicket::JoinName("2024-01-02 10:11", "x.y"), QByteArray("2024_01_02_10_11xy"));
    Select({0});
    MessageBoxHook boxes;
    FileDialog::Hook files;
    // The sample ticket, the file pick cancelled: nothing more.
    files.PushCancel();
    int mark = Mark();
    RightClickChoosing(0, SL::ID_PHOTO);
    EXPECT_EQ(files.Count(), 1);
    EXPECT_EQ(boxes.Count(), 0);
    // The ticket is fetched before the file is picked, so a cancelled pick still leaves this one
    // request.
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{SL::MSG_PHOTO_TICKET});
    const struct {
        ResultSetBuilder table;
        const char* caption;
        const char* text;
    } cases[] = {
        {Outcome("0", "提示", "  暂不能上传!"), "提示", "  暂不能上传!"},
        {ResultSetBuilder(QStringList{"结果"}), "异常", "  未知错误."},
    };
    for (const auto& c : cases) {
        // The handler keeps a copy of the table, so it stays valid after the loop and its array
        // are gone.
        const ResultSetBuilder table = c.table;
        client.Server().SetHandler(SL::MSG_PHOTO_TICKET, [table](const ParsedRequest&) { return DevReply::Of(table); });
        RightClickChoosing(0, SL::ID_PHOTO);
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text));
    }
    // Still the one pick from the start: a refused or empty ticket ends the action before the file
    // dialog opens.
    EXPECT_EQ(files.Count(), 1);
}
