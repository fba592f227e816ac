// The archive cabinet page (系统管理->库柜设置) against the sample cabinets: the tree first and
// the cabinets after it, the record's row click with its dates and flags, the fifteen save
// parameters, what a save answer reloads, and the page's geometry.
#include "CodeTableFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "MessageBoxHook.h"
#include "SkinDialog.h"

using namespace codes_test;
using testutil::U32;

namespace {

constexpr int kCabinetTexts[] = {RSDA_CabinetSet::IDC_ID,    RSDA_CabinetSet::IDC_NAME,   RSDA_CabinetSet::IDC_MODEL,
                                 RSDA_CabinetSet::IDC_TYPE,  RSDA_CabinetSet::IDC_MAKER,  RSDA_CabinetSet::IDC_DEVICE,
                                 RSDA_CabinetSet::IDC_REMARK};
constexpr int kCabinetFlags[] = {RSDA_CabinetSet::IDC_VALID, RSDA_CabinetSet::IDC_LABEL, RSDA_CabinetSet::IDC_APPLIED,
                                 RSDA_CabinetSet::IDC_ARCHIVE};

QDate PickerDate(Wnd& page, int id) { return page.GetDlgItemAs<DateTimeCtrl>(id)->GetTime().date(); }

}  // namespace

TEST_F(CodeTableTest, CabinetsLoadTheTreeFirstAndTheCabinetsAfterItWithEveryFieldEmpty) {
    const QDateTime now(QDate(2025, 6, 30), QTime(9, 15, 0));
    Clock::Fixed clock(now);
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    RSDA_CabinetSet* page = ShowCabinets();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateId(), 314);
    EXPECT_EQ(Text(*page, ModulePage::kHeadingId), QStringLiteral("系统管理->库柜设置"));
    EXPECT_EQ(Text(*page, RSDA_CabinetSet::IDC_SAVE), QStringLiteral("保存库柜"));
    // 64054 and, after its reply, 64034: both simple requests of kind 1.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{64054, 64034}));
    const QByteArray head = U32(1) + U32(uint32_t(page->GetSafeHwnd())) + U32(0) + U32(0);
    EXPECT_EQ(RequestsSince(mark, 64054)[0].block, head + U32(64054) + U32(10001));
    EXPECT_EQ(RequestsSince(mark, 64034)[0].block, head + U32(64034) + U32(10001));

    // The root keeps the server's text and the path shows it.
    TreeCtrl& tree = page->Tree();
    EXPECT_EQ(Outline(tree), (QStringList{"档案室", "  一号库房", "    文书档案柜", "    人事档案柜", "  二号库房",
                                          "    科技档案柜"}));
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
    EXPECT_EQ(Text(*page, RSDA_CabinetSet::IDC_PATH), QStringLiteral("档案室"));
    EXPECT_EQ(page->List(0).GetItemCount(), 4);
    // After the load every field is empty, the four boxes clear and both dates now.
    for (int id : kCabinetTexts) EXPECT_EQ(Text(*page, id), QString()) << id;
    for (int id : kCabinetFlags) EXPECT_FALSE(Ticked(*page, id)) << id;
    EXPECT_EQ(PickerDate(*page, RSDA_CabinetSet::IDC_USE_DATE), now.date());
    EXPECT_EQ(PickerDate(*page, RSDA_CabinetSet::IDC_SCRAP_DATE), now.date());
    EXPECT_EQ(page->StructureList().GetItemCount(), 0);
    EXPECT_FALSE(page->StructureList().GetStyle() & LVS_SINGLESEL);

    // A plain click on a node changes neither the path nor the lists, and sends nothing.
    int from = Mark();
    ClickTreeItem(tree, FindTreeItem(tree, "科技档案柜"));
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(Text(*page, RSDA_CabinetSet::IDC_PATH), QStringLiteral("档案室"));
    EXPECT_EQ(page->List(0).GetItemCount(), 4);

    // A tree without rows: an empty tree, the path unchanged, the cabinets loaded all the same.
    client.Server().SetHandler(64054, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"节点", "父节点", "层", "名称", "库柜"}, {}));
    });
    from = Mark();
    Navigate(RSDA_CabinetSet::kFunctionId);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{64054, 64034}));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(Text(*page, RSDA_CabinetSet::IDC_PATH), QStringLiteral("档案室"));
}

TEST_F(CodeTableTest, CabinetRowClickReadsEveryFieldItsFlagsAndItsDates) {
    const QDateTime now(QDate(2025, 6, 30), QTime(9, 15, 0));
    Clock::Fixed clock(now);
    RSDA_CabinetSet* page = ShowCabinets();
    ASSERT_NE(page, nullptr);
    ClickRow(page->List(0), 0);
    const QStringList texts{"3", "文书档案柜", "MJG-6", "密集架", "华安办公设备厂", "GD-0301", "一号库房东侧"};
    for (int i = 0; i < int(std::size(kCabinetTexts)); ++i) EXPECT_EQ(Text(*page, kCabinetTexts[i]), texts[i]);
    for (int id : kCabinetFlags) EXPECT_TRUE(Ticked(*page, id)) << id;
    EXPECT_EQ(PickerDate(*page, RSDA_CabinetSet::IDC_USE_DATE), QDate(2019, 5, 8));
    EXPECT_EQ(PickerDate(*page, RSDA_CabinetSet::IDC_SCRAP_DATE), QDate(2039, 5, 8));
    // 无效 and empty cells clear the boxes.
    ClickRow(page->List(0), 3);
    for (int id : kCabinetFlags) EXPECT_FALSE(Ticked(*page, id)) << id;

    // Dates as the server writes them; an empty or unreadable cell gives today.
    const struct {
        const char* cell;
        QDate shown;
    } dates[] = {{"2024-3-5 8:30:00", QDate(2024, 3, 5)}, {"2024/03/05", QDate(2024, 3, 5)}, {"", now.date()},
                 {"不是日期", now.date()}, {"2024-2-30", now.date()}};
    for (const auto& d : dates) {
        client.Server().SetHandler(64034, [&d](const ParsedRequest&) {
            return DevReply::Of(Rows({"id", "库柜ID", "库柜名称", "标志", "使用时间", "报废时间", "型号", "类型", "生产厂家",
                                      "设备编号", "备注", "标签", "应用", "档案类"},
                                     {{"9", "9", "九号柜", "有效", d.cell, "2030-1-2 0:00:00", "", "", "", "", "", "", "", ""}}));
        });
        Navigate(RSDA_CabinetSet::kFunctionId);
        ClickRow(page->List(0), 0);
        EXPECT_EQ(PickerDate(*page, RSDA_CabinetSet::IDC_USE_DATE), d.shown) << d.cell;
        EXPECT_EQ(PickerDate(*page, RSDA_CabinetSet::IDC_SCRAP_DATE), QDate(2030, 1, 2)) << d.cell;
    }
}

TEST_F(CodeTableTest, CabinetSaveSendsFifteenParametersAndItsAnswerReloadsTheListOnly) {
    RSDA_CabinetSet* page = ShowCabinets();
    ASSERT_NE(page, nullptr);
    ClickRow(page->List(0), 0);
    ASSERT_TRUE(page->GetDlgItemAs<DateTimeCtrl>(RSDA_CabinetSet::IDC_USE_DATE)
                    ->SetTime(QDateTime(QDate(2024, 3, 5), QTime(14, 0, 0))));
    Tick(*page, RSDA_CabinetSet::IDC_LABEL, false);
    MessageBoxHook boxes;
    int mark = Mark();
    Save(*page, RSDA_CabinetSet::IDC_SAVE);
    EXPECT_EQ(Params(mark, 64044),
              (QList<QStringList>{{"3", "'文书档案柜'", "'一号库房东侧'", "1", "0", "1", "'2024-3-5'", "'2039-5-8'",
                                   "'MJG-6'", "'密集架'", "'华安办公设备厂'", "'GD-0301'", "1", "10001", "1"}}));
    // The answer shows its message and reloads the cabinets, not the tree.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{64044, 64034}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  保存成功!"));

    // A new cabinet: the ID takes digits only, the mode is 2; an empty name is refused by the
    // server, whose answer reloads the list all the same.
    Type(*page, RSDA_CabinetSet::IDC_ID, "12a.5");
    EXPECT_EQ(Text(*page, RSDA_CabinetSet::IDC_ID), QStringLiteral("125"));
    mark = Mark();
    Save(*page, RSDA_CabinetSet::IDC_SAVE);
    const QList<QStringList> sent = Params(mark, 64044);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0], "125");
    EXPECT_EQ(sent[0][1], "''");
    EXPECT_EQ(sent[0][14], "2");
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{64044, 64034}));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  库柜名称不能为空!"));

    // The reload emptied the record but for the ID typed, which the refusal did not take; an
    // empty ID sends nothing.
    ASSERT_EQ(Text(*page, RSDA_CabinetSet::IDC_ID), QStringLiteral("125"));
    Type(*page, RSDA_CabinetSet::IDC_ID, "");
    mark = Mark();
    Click(*page, RSDA_CabinetSet::IDC_SAVE);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(CodeTableTest, CabinetPageStretchesItsListsAndTreeToTheMargins) {
    RSDA_CabinetSet* page = ShowCabinets();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(PageSizeAt(1000), QSize(1000, 1200));
    const Rect heading = SkinDialog::ChildRect(*page, ModulePage::kHeadingId);
    const Rect list = SkinDialog::ChildRect(*page, RSDA_CabinetSet::IDC_LIST);
    const Rect tree = SkinDialog::ChildRect(*page, RSDA_CabinetSet::IDC_TREE);
    const Rect structure = SkinDialog::ChildRect(*page, RSDA_CabinetSet::IDC_STRUCT_LIST);
    EXPECT_EQ(list.right, 1000 - heading.left);
    EXPECT_LT(list.bottom, tree.top) << "the cabinet list keeps its height";
    EXPECT_EQ(tree.bottom, 1200 - heading.top);
    EXPECT_EQ(structure.right, 1000 - heading.left);
    EXPECT_EQ(structure.bottom, 1200 - heading.top);
    EXPECT_EQ(tree.left, heading.left);
}
