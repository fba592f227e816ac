// A code table's record is whole after every reply: a showing is a load that empties it,
// typing and all, and a refused save leaves every record of the page as it was (the program's
// values and the clerk's typing alike), so the mended record saves as it stands.
#include "CodeTableFixture.h"

#include "DateTimeCtrl.h"
#include "MessageBoxHook.h"

using namespace codes_test;

namespace {

// What every record field of the page shows: texts, ticks and dates, by control.
QStringList WholeRecordsOf(CodeTablePage& page) {
    QStringList shown;
    for (const CodeTable& table : page.Sheet().tables) {
        for (const CodeField& field : table.fields) {
            QString value;
            switch (field.kind) {
            case CodeField::Kind::Text:
            case CodeField::Kind::Number: value = page.GetDlgItem(field.control)->GetWindowTextW(); break;
            case CodeField::Kind::Flag:
                value = page.GetDlgItemAs<Button>(field.control)->GetCheck() == BST_CHECKED ? "ticked" : "clear";
                break;
            case CodeField::Kind::Date:
                value = page.GetDlgItemAs<DateTimeCtrl>(field.control)->GetTime().toString(Qt::ISODate);
                break;
            }
            shown << QString::number(field.control) + "=" + value;
        }
    }
    return shown;
}

// Whether every field of `table`'s record reads as its table leaves it cleared.
void ExpectRecordCleared(CodeTablePage& page, int table, const char* what) {
    for (const CodeField& field : page.Sheet().tables[size_t(table)].fields) {
        switch (field.kind) {
        case CodeField::Kind::Text:
        case CodeField::Kind::Number:
            EXPECT_EQ(page.GetDlgItem(field.control)->GetWindowTextW(), QString::fromUtf8(field.cleared))
                << what << " " << field.control;
            break;
        case CodeField::Kind::Flag:
            EXPECT_NE(page.GetDlgItemAs<Button>(field.control)->GetCheck(), BST_CHECKED) << what << " " << field.control;
            break;
        case CodeField::Kind::Date: break;
        }
    }
}

// A record on one of the sample pages: the row clicked and what the clerk then types.
struct WholeRecordCase {
    const char* what;
    int node;
    int table;
    int row;
    QList<std::pair<int, QString>> typed;
};

const WholeRecordCase kWholeRecordCases[] = {
    {"基本设置1 身份: 合同工, 39 and abc typed", RSDA_BaseCodes1::kFunctionId, 0, 2, {{1001, "39"}, {1002, "abc"}}},
    {"职务设置 等级: 科级 renamed", RSDA_PositionSet::kFunctionId, 0, 1, {{1002, "科级二"}}},
    {"薪酬设置 薪酬: 岗位工资, name and amount typed", RSDA_SalarySet::kFunctionId, RSDA_SalarySet::kItems, 0,
     {{1018, "岗位工资二"}, {RSDA_SalarySet::IDC_ITEM_AMOUNT, "99999150.00"}}},
    {"库柜设置: 文书档案柜, model typed", RSDA_CabinetSet::kFunctionId, 0, 0, {{RSDA_CabinetSet::IDC_MODEL, "MJG-7"}}},
};

}  // namespace

TEST_F(CodeTableTest, ARecordClickedAndTypedOverIsEmptyWholeAfterThePageIsShownAgain) {
    for (const WholeRecordCase& c : kWholeRecordCases) {
        SCOPED_TRACE(c.what);
        auto* page = ShowPage<CodeTablePage>(c.node);
        ASSERT_NE(page, nullptr);
        const CodeTable& table = page->Sheet().tables[size_t(c.table)];
        ClickRow(page->List(c.table), c.row);
        ASSERT_NE(Text(*page, table.fields[0].control), QString()) << "the row's record is shown";
        for (const auto& [id, text] : c.typed) Type(*page, id, text);
        // Elsewhere and back: the showing loads every table again.
        Navigate(c.node == RSDA_BaseCodes1::kFunctionId ? RSDA_BaseCodes2::kFunctionId : RSDA_BaseCodes1::kFunctionId);
        Navigate(c.node);
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(page->IsWindowVisible());
        ExpectRecordCleared(*page, c.table, c.what);
        // Its save sends nothing of the record that was on screen.
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*page, table.saveButton);
        EXPECT_TRUE(RequestsSince(mark, table.saveCode).isEmpty());
        EXPECT_EQ(boxes.Count(), 0);
    }
}

TEST_F(CodeTableTest, ARefusedSaveLeavesEveryRecordAsItWasAndTheMendedRecordSavesAsItStands) {
    const struct {
        WholeRecordCase record;
        int nameId;
        QString refusal;
        QString name;
        QStringList sent;  // the mended record's save
    } cases[] = {
        {{"基本设置1 身份: 合同工 without a name", RSDA_BaseCodes1::kFunctionId, 0, 2, {{1002, ""}}},
         1002, "  身份名称不能为空!", "合同制", {"3", "'合同制'", "1", "'劳动合同'", "10001", "1"}},
        {{"职务设置 等级: 科级 without a name", RSDA_PositionSet::kFunctionId, 0, 1, {{1002, ""}}},
         1002, "  等级名称不能为空!", "科级", {"2", "'科级'", "1", "''", "2", "10001", "1"}},
        {{"薪酬设置 薪酬: 岗位工资 with a new amount, without a name", RSDA_SalarySet::kFunctionId,
          RSDA_SalarySet::kItems, 0, {{1018, ""}, {RSDA_SalarySet::IDC_ITEM_AMOUNT, "99999150.00"}}},
         1018, "  薪酬名称不能为空!", "岗位工资", {"11", "1", "'岗位工资'", "99999150.00", "1", "''", "10001", "1"}},
        {{"库柜设置: 文书档案柜 with a new model, without a name", RSDA_CabinetSet::kFunctionId, 0, 0,
          {{RSDA_CabinetSet::IDC_NAME, ""}, {RSDA_CabinetSet::IDC_MODEL, "MJG-7"}}},
         RSDA_CabinetSet::IDC_NAME, "  库柜名称不能为空!", "文书档案柜",
         {"3", "'文书档案柜'", "'一号库房东侧'", "1", "1", "1", "'2019-5-8'", "'2039-5-8'", "'MJG-7'", "'密集架'",
          "'华安办公设备厂'", "'GD-0301'", "1", "10001", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.what);
        auto* page = ShowPage<CodeTablePage>(c.record.node);
        ASSERT_NE(page, nullptr);
        const CodeTable& table = page->Sheet().tables[size_t(c.record.table)];
        ClickRow(page->List(c.record.table), c.record.row);
        for (const auto& [id, text] : c.record.typed) Type(*page, id, text);
        const QStringList before = WholeRecordsOf(*page);
        MessageBoxHook boxes;
        int mark = Mark();
        Save(*page, table.saveButton);
        ASSERT_EQ(RequestsSince(mark, table.saveCode).size(), 1);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), c.refusal);
        // The lists came again; the records did not move.
        EXPECT_EQ(RequestsSince(mark, table.loadCode).size(), 1);
        EXPECT_EQ(WholeRecordsOf(*page), before);
        // Mended, it saves as it stands, and the kept save's reload empties it.
        Type(*page, c.nameId, c.name);
        mark = Mark();
        Save(*page, table.saveButton);
        EXPECT_EQ(Params(mark, table.saveCode), QList<QStringList>{c.sent});
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  保存成功!"));
        ExpectRecordCleared(*page, c.record.table, c.record.what);
    }
}

// On a page of three tables: a refusal of the first leaves all three records (clicked, typed,
// cleared) as they were while every list comes again; the next load empties them.
TEST_F(CodeTableTest, ARefusalKeepsTheWholePageAndTheChainAfterItFillsOnlyTheLists) {
    CodeTablePage* page = ShowSheet();
    ASSERT_NE(page, nullptr);
    ClickRow(page->List(0), 1);
    Type(*page, 1015, "typed 备注");
    Type(*page, 1017, "乙 typed");
    Type(*page, 1019, "8");
    const QStringList before = WholeRecordsOf(*page);
    AnswerRow(kSaveA, {"-1", "提示", "  不能保存"});
    rowsA.AddRow({"3", "3", "三", "有效", ""});
    MessageBoxHook boxes;
    int mark = Mark();
    Save(*page, 1003);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{kSaveA, kLoadA, kLoadB, kLoadC}));
    EXPECT_EQ(page->List(0).GetItemCount(), 3);
    EXPECT_EQ(WholeRecordsOf(*page), before);
    const QList<QStringList> refused = Params(mark, kSaveA);
    // Accepted: the same record goes out, and the reload empties every record after it.
    AnswerRow(kSaveA, {"1", "提示", "  保存成功!"});
    mark = Mark();
    Save(*page, 1003);
    EXPECT_EQ(Params(mark, kSaveA), refused);
    for (int t = 0; t < page->TableCount(); ++t) ExpectRecordCleared(*page, t, "after the kept save");
}
