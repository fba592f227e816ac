// The staff and archive filter builders: the where-clause each filter table becomes, golden
// texts against the server's stems, one table of cases.
#include "FilterBuilder.h"
#include "HrFilterUtil.h"

#include <gtest/gtest.h>

using namespace hr_test;
using testutil::FromGbk;

namespace {

// Selects the function a case runs through. The choice matters because the captions differ: 姓名
// gives a fragment in the staff builder and an empty text in the archive builder.
enum Builder { kStaff, kArchive };

// One filter table and the whole clause it must become. An empty expected text means no clause at
// all, not even the leading " where ".
struct GoldenCase {
    const char* what;
    Builder builder;
    // In table order. A true fifth value joins a condition to the next one with "or"; without it
    // the group closes and the next group is ANDed. So A true, B, C becomes (A or B) and (C).
    std::vector<Cond> conditions;
    QString expected;
};

// The stems stop at the column, so each case appends the operator, the value and the parenthesis
// that closes the select.
const QString kNameStem = QStringLiteral("(select u_id from t_yg where u_mc");
// The two blanks before "where" belong to the expected text, as the comparison is exact.
const QString kBirthStem = QStringLiteral("(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  where b.u_birthday");
// Used for 是空 only, negated: the case selects staff who are not in the set with a current rank
// that is not null. That way staff without any rank row match too, which a plain "is null" on a
// current row would miss.
const QString kRankCurrent = QStringLiteral(
    "(select a.u_id from t_yg a left join t_zw_ls b on a.u_id=b.u_yg left join t_zw_level c on b.u_level=c.u_id where "
    "b.u_status=1 and (b.u_begin is not null) and ((b.u_end is null) or (getdate() between b.u_begin and b.u_end)) and "
    "c.u_mc");
// Serves the comparison by value. Here the status test sits in the inner select, and two blanks
// precede the last column.
const QString kRankByName = QStringLiteral(
    "(select a.u_id from t_yg a left join (select a.u_yg,a.u_begin,a.u_end,b.u_mc from t_zw_ls a,t_zw_level b where "
    "a.u_level=b.u_id and a.u_status=1) b on a.u_id=b.u_yg where (b.u_begin is not null) and ((b.u_end is null) or "
    "(getdate() between b.u_begin and b.u_end)) and  b.u_mc");
// Unlike the stems this select is already closed, so 是 uses it as it stands and 否 places it behind
// "not in".
const QString kLentOpen = QStringLiteral(
    "(select u_objid from t_archives_move where u_status=1 and u_kind='借出' and u_box=1 and u_return=0)");

// Wraps a single condition only and adds the outer closing parenthesis; the fragment must bring
// its own. Cases that yield several conditions spell out their clause in full.
QString Where(const QString& fragment) { return QStringLiteral(" where (aaa.u_id in %1)").arg(fragment); }

}  // namespace

TEST(FilterBuilder, GoldenTexts) {
    // 张 takes two bytes in GBK, so the input of "a" and 24 of them is 49 bytes. A cut at 48 would
    // leave half of the last character; that half must go as well, which leaves 1 + 23 * 2 = 47.
    const QString cut = QStringLiteral("a") + QString(23, QChar(0x5F20));  // "a" and 23 张: 47 bytes
    // A condition that yields nothing disappears together with its joining word, so no stray "or"
    // or "and" remains. Unreadable values fall back instead: an empty date range becomes 1900-1-1
    // to 2999-1-1, and "x" as a number becomes 0. Dates that parse lose their leading zeros, as in
    // 1980-01-05 08:09 to 1980-1-5 8:9:0.
    const GoldenCase cases[] = {
        {"the staff example", kStaff,
         {{"姓名", FilterOps::kLike, "张", "", true}, {"性别", FilterOps::kEqual, "男", ""}},
         " where (aaa.u_id in (select u_id from t_yg where u_mc like '%张%') or aaa.u_id in (select u_id from t_yg where "
         "u_sex = 1))"},
        {"the archive example", kArchive,
         {{"档案标题", FilterOps::kLike, "合同", "", true}, {"顺序号", FilterOps::kGreater, "5", ""}},
         " where (aaa.u_id in (select u_id from t_depot_mx where u_status=1 and u_title like '%合同%') or aaa.u_id in "
         "(select u_id from t_depot_mx where u_status=1 and u_order > 5))"},
        {"an empty table", kStaff, {}, ""},
        {"a first condition giving nothing", kStaff,
         {{"性别", FilterOps::kGreater, "男", ""}, {"姓名", FilterOps::kEqual, "张三", ""}},
         Where(kNameStem + " = '张三')")},
        {"a first OR giving nothing", kStaff,
         {{"性别", FilterOps::kEqual, "未知", "", true}, {"姓名", FilterOps::kEqual, "张三", ""}},
         Where(kNameStem + " = '张三')")},
        {"three conditions in one group", kStaff,
         {{"姓名", FilterOps::kEqual, "A", "", true},
          {"电话", FilterOps::kEqual, "B", "", true},
          {"手机", FilterOps::kEqual, "C", ""}},
         " where (aaa.u_id in (select u_id from t_yg where u_mc = 'A') or aaa.u_id in (select u_id from t_yg where "
         "u_phone = 'B') or aaa.u_id in (select u_id from t_yg where u_handphone = 'C'))"},
        {"groups are ANDed", kStaff,
         {{"姓名", FilterOps::kEqual, "A", "", true}, {"电话", FilterOps::kEqual, "B", ""}, {"手机", FilterOps::kEqual, "C", ""}},
         " where (aaa.u_id in (select u_id from t_yg where u_mc = 'A') or aaa.u_id in (select u_id from t_yg where "
         "u_phone = 'B')) and (aaa.u_id in (select u_id from t_yg where u_handphone = 'C'))"},
        {"OR on the last", kStaff, {{"姓名", FilterOps::kEqual, "张三", "", true}}, Where(kNameStem + " = '张三')")},
        {"an apostrophe", kStaff, {{"姓名", FilterOps::kNotEqual, "O'Brien", ""}}, Where(kNameStem + " <> 'O''Brien')")},
        {"a 48-byte cut across a GBK character", kStaff,
         {{"姓名", FilterOps::kEqual, QStringLiteral("a") + QString(24, QChar(0x5F20)), ""}},
         Where(kNameStem + " = '" + cut + "')")},
        {"出生日期 介于 with empty values", kStaff, {{"出生日期", FilterOps::kBetween, "", ""}},
         Where(kBirthStem + " between '1900-1-1' and '2999-1-1')")},
        {"出生日期 等于 a non-date", kStaff, {{"出生日期", FilterOps::kEqual, "abc", "xyz"}},
         Where(kBirthStem + " = '1900-1-1')")},
        {"出生日期 with a time and blanks", kStaff, {{"出生日期", FilterOps::kNotBetween, " 1980-01-05 08:09 ", "1990/2/3"}},
         Where(kBirthStem + " not between '1980-1-5 8:9:0' and '1990-2-3 0:0:0')")},
        {"出生日期 包含 gives nothing", kStaff, {{"出生日期", FilterOps::kLike, "1980", ""}}, ""},
        {"学历 是空", kStaff, {{"学历", FilterOps::kIsNull, "", ""}},
         Where("(select u_id from t_yg where u_id not in (select a.u_id from t_yg a left join t_education_ls b on "
               "a.u_id=b.u_yg where b.u_status=1 and b.u_edu is not null))")},
        {"姓名 是空 is plain", kStaff, {{"姓名", FilterOps::kIsNull, "", ""}}, Where(kNameStem + " is null)")},
        {"职务等级 是空", kStaff, {{"职务等级", FilterOps::kIsNull, "", ""}},
         Where("(select u_id from t_yg where u_id not in " + kRankCurrent + " is not null))")},
        {"职务等级 等于", kStaff, {{"职务等级", FilterOps::kEqual, "科级", ""}}, Where(kRankByName + " = '科级')")},
        {"性别 女 and 不是空", kStaff,
         {{"性别", FilterOps::kEqual, "女", ""}, {"性别", FilterOps::kIsNotNull, "", ""}},
         " where (aaa.u_id in (select u_id from t_yg where u_sex = 0)) and (aaa.u_id in (select u_id from t_yg where "
         "u_sex is not null))"},
        {"an unknown caption and an operator past 11", kStaff,
         {{"工号", FilterOps::kEqual, "1", ""}, {"姓名", 12, "x", ""}}, ""},
        {"顺序号 介于 3 and x", kArchive, {{"顺序号", FilterOps::kBetween, "3", "x"}},
         Where("(select u_id from t_depot_mx where u_status=1 and u_order between 3 and 0)")},
        {"a number 包含 gives nothing", kArchive, {{"保管期限", FilterOps::kLike, "3", ""}}, ""},
        {"借出 等于 是", kArchive, {{"借出", FilterOps::kEqual, "是", ""}}, Where(kLentOpen)},
        {"借出 等于 否", kArchive, {{"借出", FilterOps::kEqual, "否", ""}},
         Where("(select u_id from t_depot_mx where u_status=1 and u_id not in " + kLentOpen + ")")},
        {"借出 不等于 是", kArchive, {{"借出", FilterOps::kNotEqual, "是", ""}}, ""},
        {"借出 等于 也许, then a fragment", kArchive,
         {{"借出", FilterOps::kEqual, "也许", "", true}, {"类号", FilterOps::kEqual, "A1", ""}},
         Where("(select u_id from t_depot_mx where u_status=1 and u_lh = 'A1')")},
        {"件内_借出 等于 是", kArchive, {{"件内_借出", FilterOps::kEqual, "是", ""}},
         Where("(select b.u_mxid from t_archives_move a,t_host_tree b where a.u_status=1 and a.u_kind='借出' and "
               "a.u_box=0 and a.u_return=0 and a.u_objid=b.u_archivesid and b.u_status=1)")},
        {"档案归属对象 是空", kArchive, {{"档案归属对象", FilterOps::kIsNull, "", ""}},
         Where("(select u_id from t_depot_mx where u_status=1 and u_yg is null)")},
        {"档案归属对象 等于", kArchive, {{"档案归属对象", FilterOps::kEqual, "张明", ""}},
         Where("(select a.u_id from t_depot_mx a left join t_yg b on a.u_yg=b.u_id where a.u_status=1 and b.u_mc = "
               "'张明')")},
        {"件内_名称 包含", kArchive, {{"件内_名称", FilterOps::kLike, "合同", ""}},
         Where("(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and "
               "a.u_archivesid=b.u_id and b.u_title like '%合同%')")},
        {"件内_分类 不是空", kArchive, {{"件内_分类", FilterOps::kIsNotNull, "", ""}},
         Where("(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and "
               "a.u_archivesid=b.u_id and b.u_kind is not null)")},
        {"解密日期, not offered but known", kArchive, {{"解密日期", FilterOps::kLessEqual, "2020-5-6", ""}},
         Where("(select u_id from t_depot_mx where u_status=1 and u_jmrq <= '2020-5-6 0:0:0')")},
        {"a staff caption in the archive builder", kArchive, {{"姓名", FilterOps::kEqual, "张三", ""}}, ""},
    };
    for (const GoldenCase& c : cases) {
        const FilterTable table = MakeFilterTable(c.conditions);
        const QByteArray text = c.builder == kStaff ? BuildStaffFilter(table) : BuildArchiveFilter(table);
        // The builders return GBK bytes, so the text is decoded before it is compared. A mismatch
        // names its case and the loop goes on.
        EXPECT_EQ(FromGbk(text), c.expected) << c.what;
    }
}

TEST(FilterBuilder, EveryOfferedCaptionIsKnownToItsBuilder) {
    EXPECT_EQ(FilterBuilder::StaffCaptions().size(), 27u);
    // This counts the builder's captions, more than the 32 the depot's filter editor is expected
    // to list, so the two numbers need not agree.
    EXPECT_EQ(FilterBuilder::ArchiveCaptions().size(), 35u);
    for (const FilterCaption& c : FilterBuilder::StaffCaptions()) {
        // 不是空 needs no value and suits text, dates and 性别 alike, whereas 包含 on a date or 大于 on 性别
        // yields nothing even for a known caption.
        const FilterTable table = MakeFilterTable({{QString::fromUtf8(c.caption), FilterOps::kIsNotNull, "", ""}});
        // The two parentheses close the select and the group. An unknown caption gives an empty
        // text and fails here.
        EXPECT_TRUE(BuildStaffFilter(table).endsWith(" is not null))")) << c.caption;
    }
}

TEST(FilterBuilder, RecordsNotInUseAreSkippedWhereverTheyStand) {
    FilterTable table = MakeFilterTable({{"姓名", FilterOps::kEqual, "A", ""}});
    // The copy brings the caption, the operator and the in-use mark along, and leaves a long gap
    // of unused records before it.
    table[200] = table[0];
    // A different value shows which record was read: 'A' in the result would mean the unused first
    // one.
    FilterCondition::SetText(table[200].value1, "B");
    // Must follow the copy, or record 200 would be out of use too and the clause empty.
    table[0].inUse = 0;
    // A builder that stopped at the first unused record would return an empty text here.
    EXPECT_EQ(FromGbk(BuildStaffFilter(table)), Where(kNameStem + " = 'B')"));
}
