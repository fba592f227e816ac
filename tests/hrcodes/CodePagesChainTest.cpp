// The HR code-table pages against the sample data: each page's load chain as the server
// receives it, what each save answer reloads, the hidden bands, and a screenshot of 基本设置2.
#include "CodeTableFixture.h"

#include "MessageBoxHook.h"
#include "SkinDialog.h"

#include <QApplication>
#include <QDir>

using namespace codes_test;
using testutil::U32;

namespace {

// A save a test makes: the table's ID and name edits, its button (0: a hidden band's save,
// started by the test), what the server receives and what it loads afterwards.
struct ChainSave {
    int table;
    int id;
    int name;
    int button;
    uint32_t code;
    QList<uint32_t> reloads;
};

struct ChainPage {
    const char* what;
    int node;
    int templateId;
    const char* heading;
    // The loads of a showing, in order; the first 20 bytes when `codeOnly`.
    QList<uint32_t> chain;
    bool codeOnly;
    QList<ChainSave> saves;
};

const QList<ChainPage>& ChainPages() {
    static const QList<ChainPage> pages = {
        {"基本设置1", 61654, 302, "系统设置->基本设置1", {61854, 61874, 61894, 61914, 61934, 62054}, false,
         {{0, 1001, 1002, 1003, 61864, {61854, 61874, 61894, 61914, 61934, 62054}},
          {3, 1046, 1058, 1006, 61924, {61914, 61934, 62054}},
          {5, 1029, 1057, 1008, 62064, {62054}}}},
        {"职务设置", 61624, 299, "系统管理->职务设置", {61674, 61694}, false,
         {{0, 1001, 1002, 1003, 61684, {61674, 61694}}}},
        {"职称设置", 61634, 300, "系统管理->职称设置", {61714, 61734, 61754, 61774}, false,
         {{0, 1001, 1002, 1003, 61724, {61714, 61734, 61754, 61774}},
          {1, 1016, 1017, 1004, 61744, {61734, 61754, 61774}},
          {2, 1019, 1020, 1005, 61764, {61754, 61774}}}},
        {"学历设置", 61644, 301, "系统管理->学历设置", {61794, 61814, 61846}, false,
         {{0, 1001, 1002, 1003, 61804, {61794, 61814, 61846}},
          {1, 1016, 1017, 1004, 61824, {61814, 61846}},
          {2, 1026, 1030, 1006, 61848, {61846}},
          {3, 1019, 1046, 0, 61844, {61834}}}},
        {"基本设置2", 61664, 303, "系统设置->基本设置2", {62014, 62034, 66284, 66296}, false,
         {{0, 1046, 1058, 1006, 62024, {62014, 62034, 66284, 66296}},
          {1, 1026, 1030, 1007, 62044, {62034, 66284, 66296}},
          {3, 1063, 1093, 1009, 66298, {66296}},
          {4, 1001, 1002, 0, 61964, {61954, 61974, 61994, 62014, 62034, 66284, 66296}}}},
        {"部门设置", 61044, 274, "系统管理->部门设置", {61054, 66824}, true,
         {{0, 1001, 1002, 1003, 61064, {61054, 66824}}, {1, 1016, 1018, 1004, 66834, {66824}}}},
    };
    return pages;
}

}  // namespace

TEST_F(CodeTableTest, EachCodePageLoadsItsChainAndEachSaveReloadsItsTableAndThoseAfterIt) {
    // The hidden bands' saves have no sample answers.
    for (uint32_t code : {61964u, 61844u}) {
        client.Server().SetHandler(code, [](const ParsedRequest&) { return DevReply::Of(Answer("提示", "  保存成功!")); });
    }
    ASSERT_NE(OpenModule(), nullptr);
    for (const ChainPage& p : ChainPages()) {
        SCOPED_TRACE(p.what);
        int mark = Mark();
        CodeTablePage* page = ShowCodes(p.node);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetTemplateId(), p.templateId);
        EXPECT_EQ(Text(*page, ModulePage::kHeadingId), QString::fromUtf8(p.heading));
        EXPECT_EQ(CodesSince(mark), p.chain);
        const QByteArray head = U32(1) + U32(uint32_t(page->GetSafeHwnd())) + U32(0) + U32(0);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        for (int i = 0; i < sent.size(); ++i) {
            // The department page's first load carries the code alone; every other load is simple.
            const bool alone = p.codeOnly && i == 0;
            EXPECT_EQ(sent[i].block, head + U32(sent[i].code) + (alone ? QByteArray() : U32(10001))) << sent[i].code;
        }
        // Every visible list holds the sample rows, every record is empty.
        for (int t = 0; t < page->TableCount(); ++t) {
            if (!page->List(t).IsWindowVisible()) continue;
            EXPECT_GT(page->List(t).GetItemCount(), 0) << page->Sheet().tables[size_t(t)].word;
        }

        for (const ChainSave& s : p.saves) {
            SCOPED_TRACE(s.code);
            MessageBoxHook boxes;
            if (s.button) {
                Type(*page, s.id, "1");
                Type(*page, s.name, "测试");
            } else {
                page->SetDlgItemText(s.id, "1");
                page->SetDlgItemText(s.name, Gbk("测试"));
                // The degree's level and major are required too.
                if (s.code == 61844) {
                    for (int id : {1020, 1023}) page->SetDlgItemText(id, "1");
                }
            }
            mark = Mark();
            if (s.button) Click(*page, s.button);
            else page->SaveRecord(s.table);
            ASSERT_TRUE(WaitIdle());
            QList<uint32_t> expected{s.code};
            expected << s.reloads;
            EXPECT_EQ(CodesSince(mark), expected);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  保存成功!"));
        }
    }
}

TEST_F(CodeTableTest, HiddenBandsCanBeNeitherSeenNorReachedYetKeepTheirLists) {
    const struct {
        const char* what;
        int node;
        std::vector<int> hidden;  // every control of the hidden bands with an id
        std::vector<int> visible;
    } cases[] = {
        {"职务设置", 61624, {1014, 1016, 1017, 1018, 1019, 1059, 1004}, {1010, 1001, 1002, 1015, 1020, 1022, 1003}},
        {"职称设置", 61634, {1048, 1046, 1058, 1021, 1026, 1030, 1028, 1113, 1006}, {1010, 1014, 1011, 1029}},
        {"学历设置", 61644, {1011, 1019, 1020, 1023, 1046, 1058, 1064, 1005}, {1010, 1014, 1048, 1021}},
        {"基本设置2", 61664,
         {1010, 1014, 1011, 1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020, 1023, 1022, 1059, 1064, 1003, 1004, 1005},
         {1048, 1073, 1081, 1082, 1046, 1125, 1028, 1062, 1006, 1007, 1008, 1009}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CodeTablePage* page = ShowCodes(c.node);
        ASSERT_NE(page, nullptr);
        for (int id : c.hidden) {
            Wnd* w = page->GetDlgItem(id);
            ASSERT_NE(w, nullptr) << id;
            EXPECT_FALSE(w->IsWindowVisible()) << id;
            // Disabled: neither a click nor Tab gives it the focus.
            EXPECT_FALSE(w->IsWindowEnabled()) << id;
            EXPECT_FALSE(w->GetWidget()->isEnabled()) << id;
        }
        for (int id : c.visible) EXPECT_TRUE(page->GetDlgItem(id)->IsWindowVisible()) << id;
    }
    // The title page loads its hidden list; the education and address pages leave theirs empty.
    EXPECT_EQ(ShowCodes(61634)->List(3).GetItemCount(), 2);
    EXPECT_EQ(ShowCodes(61644)->List(3).GetItemCount(), 0);
    CodeTablePage* codes2 = ShowCodes(61664);
    for (int t : {4, 5, 6}) EXPECT_EQ(codes2->List(t).GetItemCount(), 0) << t;
    EXPECT_EQ(ShowCodes(61624)->List(1).GetItemCount(), 2) << "the positions load behind their hidden band";

    // The education page's hidden degree list keeps its template size; the others stretch.
    CodeTablePage* edu = ShowCodes(61644);
    const Rect before = SkinDialog::ChildRect(*edu, 1011);
    ASSERT_EQ(PageSizeAt(1000), QSize(1000, 1200));
    EXPECT_EQ(SkinDialog::ChildRect(*edu, 1011), before);
    const Rect heading = SkinDialog::ChildRect(*edu, ModulePage::kHeadingId);
    for (int id : {1010, 1014, 1048}) EXPECT_EQ(SkinDialog::ChildRect(*edu, id).right, 1000 - heading.left) << id;
}

TEST_F(CodeTableTest, BaseCodes2ScreenshotShowsTheFourTablesRowsAndEmptyRecords) {
    client.MainWnd().MoveWindow(0, 0, 1280, 900, TRUE);
    CodeTablePage* page = ShowCodes(RSDA_BaseCodes2::kFunctionId);
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("hrcodes_base_codes2.png")));

    // The four lists, top to bottom, with the server's captions and rows.
    const struct {
        int table;
        QStringList titles;
        QStringList names;
    } lists[] = {
        {0, {"状态ID", "状态名称", "标志", "写进工作履历", "备注"}, {"在岗", "调离", "退休", "病休"}},
        {1, {"奖惩ID", "奖惩名称", "奖惩等级", "奖与罚", "标志", "备注"}, {"先进个人", "通报表扬", "警告", "记过"}},
        {2, {"类型ID", "类型名称", "标志", "备注"}, {"人事档案", "文书档案", "合同"}},
        {3, {"载体ID", "载体名称", "标志", "备注"}, {"纸质", "电子", "缩微胶片"}},
    };
    int lastTop = -1;
    for (const auto& l : lists) {
        SkinListCtrl& list = page->List(l.table);
        EXPECT_TRUE(list.IsWindowVisible());
        QStringList titles;
        for (int c = 1; c < list.GetColumnCount(); ++c) {
            LVCOLUMN column;
            column.mask = LVCF_TEXT;
            ASSERT_TRUE(list.GetColumn(c, &column));
            titles << FromGbk(column.text);
        }
        EXPECT_EQ(titles, l.titles);
        QStringList names;
        for (int r = 0; r < list.GetItemCount(); ++r) names << list.GetItemTextW(r, 2);
        EXPECT_EQ(names, l.names);
        Rect lastRow;
        ASSERT_TRUE(list.GetItemRect(list.GetItemCount() - 1, &lastRow, LVIR_BOUNDS));
        EXPECT_LE(lastRow.bottom, list.GetClientRect().bottom) << "every row in view";
        const Rect r = SkinDialog::ChildRect(*page, page->Sheet().tables[size_t(l.table)].list);
        EXPECT_GT(r.top, lastTop);
        lastTop = r.top;
    }
    // Every record empty, every box clear; the edits outlined in grey.
    for (int id : {1046, 1058, 1021, 1026, 1030, 1028, 1029, 1057, 1060, 1061, 1063, 1093, 1094}) {
        EXPECT_EQ(Text(*page, id), QString()) << id;
        const Rect e = SkinDialog::ChildRect(*page, id);
        EXPECT_EQ(QColor(shot.pixel(e.left - 1, e.top + e.Height() / 2)), QColor(0xAA, 0xAA, 0xAA)) << id;
    }
    for (int id : {1113, 1125, 1062, 1118, 1120, 1126}) EXPECT_FALSE(Ticked(*page, id)) << id;
    EXPECT_EQ(Text(*page, 1125), QStringLiteral("工作履历："));
    EXPECT_EQ(Text(*page, 1062), QStringLiteral("奖励标志："));
}
