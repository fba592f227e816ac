/*
 * Turns a table of filter conditions into the GBK text of a SQL where-clause. Build walks the
 * records in index order, Fragment finds each record's caption in a fixed table, and
 * CaptionFragment chooses the ending by the caption's kind. A stem stops right after the column to
 * compare, with its first bracket still open, so each ending has to supply exactly one closing
 * bracket. An empty fragment means the condition cannot be expressed; it is passed back up to
 * Build, which skips it. The tables are constant and nothing is kept between calls.
 */
#include "FilterBuilder.h"

#include "CRuntime.h"
#include "GbkText.h"
#include "ServerDateTime.h"
#include "SqlLiteral.h"

#include <QDateTime>
#include <QString>

namespace {

// Comparison texts of operators 0..5.
const char* const kFilterComparisons[] = {"=", ">", ">=", "<", "<=", "<>"};

// Staff captions (t_yg, its contacts, its base record and code tables, and the current rows of
// its histories).
const FilterCaption kStaffFilterCaptions[] = {
    {"姓名", FilterKind::Text, false,
     "(select u_id from t_yg where u_mc", nullptr},
    {"性别", FilterKind::Sex, false,
     "(select u_id from t_yg where u_sex", nullptr},
    {"电话", FilterKind::Text, false,
     "(select u_id from t_yg where u_phone", nullptr},
    {"手机", FilterKind::Text, false,
     "(select u_id from t_yg where u_handphone", nullptr},
    {"ICQ", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_yg_qq b on a.u_id=b.u_yg where b.u_qq", nullptr},
    {"EMAIL", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_yg_email b on a.u_id=b.u_yg where b.u_email", nullptr},
    {"身份证", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg where b.u_sfz", nullptr},
    {"出生日期", FilterKind::Date, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  where b.u_birthday", nullptr},
    {"籍贯", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg where b.u_birthplace", nullptr},
    {"家庭住址", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg where b.u_address", nullptr},
    {"身份", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  left join t_base_sf c on b.u_sf=c.u_id where c.u_mc", nullptr},
    {"婚姻状况", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  left join t_base_wedding c on b.u_wedding=c.u_id where c.u_mc", nullptr},
    {"国籍", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  left join t_base_country c on b.u_country=c.u_id where c.u_mc", nullptr},
    {"民族", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  left join t_base_nation c on b.u_nation=c.u_id where c.u_mc", nullptr},
    {"状态", FilterKind::Text, false,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  left join t_base_zt c on b.u_zt=c.u_id where c.u_mc", nullptr},
    {"岗位", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_base b on a.u_id=b.u_yg  left join t_base_job c on b.u_job=c.u_id where b.u_status=1 and c.u_mc", nullptr},
    {"党派", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_party_ls b on a.u_id=b.u_yg left join t_base_party c on b.u_party=c.u_id where b.u_status=1 and (b.u_join is not null) and ((b.u_exit is null) or (getdate() between b.u_join and b.u_exit)) and c.u_mc", nullptr},
    {"职务", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_zw_ls b on a.u_id=b.u_yg where b.u_status=1 and (b.u_begin is not null) and ((b.u_end is null) or (getdate() between b.u_begin and b.u_end)) and b.u_zw", nullptr},
    {"职务等级", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join (select a.u_yg,a.u_begin,a.u_end,b.u_mc from t_zw_ls a,t_zw_level b where a.u_level=b.u_id and a.u_status=1) b on a.u_id=b.u_yg where (b.u_begin is not null) and ((b.u_end is null) or (getdate() between b.u_begin and b.u_end)) and  b.u_mc", "(select a.u_id from t_yg a left join t_zw_ls b on a.u_id=b.u_yg left join t_zw_level c on b.u_level=c.u_id where b.u_status=1 and (b.u_begin is not null) and ((b.u_end is null) or (getdate() between b.u_begin and b.u_end)) and c.u_mc"},
    {"职称", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_zc_ls b on a.u_id=b.u_yg where b.u_status=1 and b.u_zc", nullptr},
    {"职称等级", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_zc_ls b on a.u_id=b.u_yg left join t_zc_level c on b.u_level=c.u_id where b.u_status=1 and c.u_mc", nullptr},
    {"职称专业", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_zc_ls b on a.u_id=b.u_yg left join t_zc_zy c on b.u_profession=c.u_id where b.u_status=1 and c.u_mc", nullptr},
    {"职称类别", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_zc_ls b on a.u_id=b.u_yg left join t_zc_kind c on b.u_kind=c.u_id where b.u_status=1 and c.u_mc", nullptr},
    {"学历", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_education_ls b on a.u_id=b.u_yg where b.u_status=1 and b.u_edu", nullptr},
    {"学历等级", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_education_ls b on a.u_id=b.u_yg left join t_education_level c on b.u_level=c.u_id where b.u_status=1 and c.u_mc", nullptr},
    {"学历专业", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_education_ls b on a.u_id=b.u_yg left join t_education_profession c on b.u_zy=c.u_id where b.u_status=1 and c.u_mc", nullptr},
    {"学历类别", FilterKind::Text, true,
     "(select a.u_id from t_yg a left join t_education_ls b on a.u_id=b.u_yg left join t_education_kind c on b.u_kind=c.u_id where b.u_status=1 and c.u_mc", nullptr},
};

// Archive captions (t_depot_mx and its lookups, open lendings, the items filed inside).
const FilterCaption kArchiveFilterCaptions[] = {
    {"档案归属对象", FilterKind::Text, false,
     "(select a.u_id from t_depot_mx a left join t_yg b on a.u_yg=b.u_id where a.u_status=1 and b.u_mc", "(select u_id from t_depot_mx where u_status=1 and u_yg"},
    {"档案类型", FilterKind::Text, false,
     "(select a.u_id from t_depot_mx a left join t_depot b on a.u_dalx=b.u_id where a.u_status=1 and b.u_doc=1 and b.u_mc", "(select u_id from t_depot_mx where u_status=1 and u_dalx"},
    {"档案标题", FilterKind::Text, false,
     "(select u_id from t_depot_mx where u_status=1 and u_title", nullptr},
    {"类号", FilterKind::Text, false,
     "(select u_id from t_depot_mx where u_status=1 and u_lh", nullptr},
    {"卷号", FilterKind::Text, false,
     "(select u_id from t_depot_mx where u_status=1 and u_zh", nullptr},
    {"顺序号", FilterKind::Number, false,
     "(select u_id from t_depot_mx where u_status=1 and u_order", nullptr},
    {"保密等级", FilterKind::Text, false,
     "(select a.u_id from t_depot_mx a left join t_secret_level b on a.u_secret=b.u_id where a.u_status=1 and b.u_mc", "(select u_id from t_depot_mx where u_status=1 and u_secret"},
    {"创建日期", FilterKind::Date, false,
     "(select u_id from t_depot_mx where u_status=1 and u_cjrq", nullptr},
    {"创建人", FilterKind::Text, false,
     "(select u_id from t_depot_mx where u_status=1 and u_cjr", nullptr},
    {"创建备注", FilterKind::Text, false,
     "(select u_id from t_depot_mx where u_status=1 and u_cjremark", nullptr},
    {"保管期限", FilterKind::Number, false,
     "(select u_id from t_depot_mx where u_status=1 and u_savemonth", nullptr},
    {"解密日期", FilterKind::Date, false,
     "(select u_id from t_depot_mx where u_status=1 and u_jmrq", nullptr},
    {"解密人", FilterKind::Text, false,
     "(select u_id from t_depot_mx where u_status=1 and u_jmr", nullptr},
    {"解密备注", FilterKind::Text, false,
     "(select u_id from t_depot_mx where u_status=1 and u_jmremark", nullptr},
    {"借出", FilterKind::Lent, false,
     nullptr, nullptr},
    {"借出日期", FilterKind::Date, false,
     "(select u_objid from t_archives_move where u_status=1 and u_kind='借出' and u_box=1 and u_return=0 and u_clrq", nullptr},
    {"借出人", FilterKind::Text, false,
     "(select u_objid from t_archives_move where u_status=1 and u_kind='借出' and u_box=1 and u_return=0 and u_newPos", nullptr},
    {"借出备注", FilterKind::Text, false,
     "(select u_objid from t_archives_move where u_status=1 and u_kind='借出' and u_box=1 and u_return=0 and u_cause", nullptr},
    {"件内_名称", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_title", nullptr},
    {"件内_档案类型", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b,t_depot c where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_dalx=c.u_id and c.u_mc", "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_dalx"},
    {"件内_类号", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_lh", nullptr},
    {"件内_卷号", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_zh", nullptr},
    {"件内_顺序号", FilterKind::Number, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_order", nullptr},
    {"件内_保密等级", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b,t_secret_level c where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_secret=c.u_id and c.u_mc", "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_secret"},
    {"件内_分类", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b,t_archives_kind c where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_kind=c.u_id and c.u_mc", "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_kind"},
    {"件内_份数", FilterKind::Number, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_copies", nullptr},
    {"件内_页数", FilterKind::Number, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_pages", nullptr},
    {"件内_保管期限", FilterKind::Number, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_savemonth", nullptr},
    {"件内_创建日期", FilterKind::Date, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_cjrq", nullptr},
    {"件内_创建人", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_cjr", nullptr},
    {"件内_创建备注", FilterKind::Text, false,
     "(select a.u_mxid from t_host_tree a,t_archives b where a.u_status=1 and b.u_status=1 and a.u_archivesid=b.u_id and b.u_cjremark", nullptr},
    {"件内_借出", FilterKind::Lent, false,
     nullptr, nullptr},
    {"件内_借出日期", FilterKind::Date, false,
     "(select b.u_mxid from t_archives_move a,t_host_tree b where a.u_status=1 and a.u_kind='借出' and a.u_box=0 and a.u_return=0 and a.u_objid=b.u_archivesid and b.u_status=1 and a.u_clrq", nullptr},
    {"件内_借出人", FilterKind::Text, false,
     "(select b.u_mxid from t_archives_move a,t_host_tree b where a.u_status=1 and a.u_kind='借出' and a.u_box=0 and a.u_return=0 and a.u_objid=b.u_archivesid and b.u_status=1 and a.u_newPos", nullptr},
    {"件内_借出备注", FilterKind::Text, false,
     "(select b.u_mxid from t_archives_move a,t_host_tree b where a.u_status=1 and a.u_kind='借出' and a.u_box=0 and a.u_return=0 and a.u_objid=b.u_archivesid and b.u_status=1 and a.u_cause", nullptr},
};

// The lent kind's whole fragments for 等于 是 and 等于 否.
struct LentFragments {
    // Compared as text with the caption of the archive table, so both spellings must stay
    // identical; a caption that differs finds no fragment here.
    const char* caption;
    // A complete sub-select with its closing bracket, unlike a stem, so nothing may be appended to
    // it.
    const char* yes;
    // Takes the t_depot_mx rows with u_status=1 and excludes the ids of the yes form. The yes
    // query is repeated inside it, so a change to one has to be made in both.
    const char* no;
};
// The two entries reach the archive id differently. With u_box=1 the u_objid of the lending is
// used as that id directly; with u_box=0 it is matched to u_archivesid in t_host_tree, whose
// u_mxid gives the id.
const LentFragments kLentFilterFragments[] = {
    {"借出", "(select u_objid from t_archives_move where u_status=1 and u_kind='借出' and u_box=1 and u_return=0)",
     "(select u_id from t_depot_mx where u_status=1 and u_id not in (select u_objid from t_archives_move where "
     "u_status=1 and u_kind='借出' and u_box=1 and u_return=0))"},
    {"件内_借出",
     "(select b.u_mxid from t_archives_move a,t_host_tree b where a.u_status=1 and a.u_kind='借出' and a.u_box=0 and "
     "a.u_return=0 and a.u_objid=b.u_archivesid and b.u_status=1)",
     "(select u_id from t_depot_mx where u_status=1 and u_id not in (select b.u_mxid from t_archives_move a,t_host_tree "
     "b where a.u_status=1 and a.u_kind='借出' and a.u_box=0 and a.u_return=0 and a.u_objid=b.u_archivesid and "
     "b.u_status=1))"},
};

// The not-in form of 是空 opens with this and closes with ")" round the 不是空 fragment.
constexpr const char* kFilterNotInHead = "(select u_id from t_yg where u_id not in ";

// Table texts are UTF-8 while the records hold GBK, so each table text goes through here before it
// is compared or joined. Without the conversion a Chinese caption would never equal the one in the
// record.
QByteArray FilterUtf8(const char* text) { return GbkText::FromUtf8(text); }

// A date value as the server reads it, or the fallback when it does not read.
QByteArray FilterDate(const QByteArray& value, const char* fallback) {
    const std::optional<QDateTime> at = ServerDateTime::Read(value);
    // The caller picks the fallback to suit the position: 1900-1-1 for the first value and
    // 2999-1-1 for the second. A between whose second value does not read therefore runs from the
    // first date up to 2999-1-1.
    if (!at) return fallback;
    const QDate d = at->date();
    const QTime t = at->time();
    // The text is written anew from the parsed numbers, so none of the typed characters reach the
    // SQL. Parts are not padded: a time of 08:05:00 comes out as 8:5:0. Digits and ASCII
    // punctuation are the same bytes in Latin-1 and GBK.
    return QString::asprintf("%d-%d-%d %d:%d:%d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second())
        .toLatin1();
}

// Serves both text and date captions, because both compare against quoted literals. The values are
// placed between the quotes as they come, so the caller must have doubled their quotes or built
// them from parsed parts.
QByteArray TextFragment(const QByteArray& stem, uint32_t op, const QByteArray& v1, const QByteArray& v2) {
    switch (op) {
    case FilterOps::kEqual:
    case FilterOps::kGreater:
    case FilterOps::kGreaterEqual:
    case FilterOps::kLess:
    case FilterOps::kLessEqual:
    case FilterOps::kNotEqual:
        // The case labels limit op to 0..5, which is the length of kFilterComparisons. With op 0
        // and the value Li, the stem of 姓名 becomes (select u_id from t_yg where u_mc = 'Li').
        return stem + ' ' + kFilterComparisons[op] + " '" + v1 + "')";
    case FilterOps::kLike: return stem + " like '%" + v1 + "%')";
    // SQL between includes both ends and expects the lower bound first; with v1 above v2 it
    // matches no row.
    case FilterOps::kBetween: return stem + " between '" + v1 + "' and '" + v2 + "')";
    case FilterOps::kNotLike: return stem + " not like '%" + v1 + "%')";
    case FilterOps::kNotBetween: return stem + " not between '" + v1 + "' and '" + v2 + "')";
    // The two null tests end here as well if they are passed in; CaptionFragment answers them
    // before calling, since they take no value.
    default: return {};
    }
}

// Both values are integers written out by QByteArray::number, so they need neither quotes nor
// escaping.
QByteArray NumberFragment(const QByteArray& stem, uint32_t op, int v1, int v2) {
    const QByteArray a = QByteArray::number(v1);
    const QByteArray b = QByteArray::number(v2);
    // The six comparisons come first in the operator enum, so this one test also keeps the index
    // inside kFilterComparisons. Operator 2 with the value 10 ends the 顺序号 stem with u_order >=
    // 10). Reordering the enum would break both the test and the lookup.
    if (op <= FilterOps::kNotEqual) return stem + ' ' + kFilterComparisons[op] + ' ' + a + ')';
    if (op == FilterOps::kBetween) return stem + " between " + a + " and " + b + ')';
    if (op == FilterOps::kNotBetween) return stem + " not between " + a + " and " + b + ')';
    // The two like operators have no numeric form and drop the condition.
    return {};
}

// Expects the caption in GBK and scans in table order, so the first of two equal captions would
// win. The result points into the caller's table and is valid only as long as that table is; an
// unknown caption gives null.
const FilterCaption* FindFilterCaption(const QByteArray& caption, std::span<const FilterCaption> captions) {
    for (const FilterCaption& c : captions) {
        if (FilterUtf8(c.caption) == caption) return &c;
    }
    return nullptr;
}

QByteArray LentFragment(const QByteArray& caption, uint32_t op, const QByteArray& value) {
    // Lent entries are finished queries with no column to put an operator on, so even the two null
    // tests yield nothing.
    if (op != FilterOps::kEqual) return {};
    for (const LentFragments& l : kLentFilterFragments) {
        if (FilterUtf8(l.caption) != caption) continue;
        if (value == FilterUtf8("是")) return FilterUtf8(l.yes);
        if (value == FilterUtf8("否")) return FilterUtf8(l.no);
    }
    // Reached when the value is neither 是 nor 否, or when the caption has no entry in the table;
    // the condition then adds nothing.
    return {};
}

// The order of the checks matters: range of the operator, then the lent kind, then the null tests,
// and only then the kinds that read values. Both raw values are expected in GBK and already cut to
// length.
QByteArray CaptionFragment(const FilterCaption& c, uint32_t op, const QByteArray& raw1, const QByteArray& raw2) {
    // The operator is a plain number from the record, so anything from 12 up is turned away before
    // it can be used as an index.
    if (op >= FilterOps::kCount) return {};
    const QByteArray caption = FilterUtf8(c.caption);
    // Must come before the stem is converted, because the lent captions have a null stem.
    if (c.kind == FilterKind::Lent) return LentFragment(caption, op, raw1);
    const QByteArray stem = FilterUtf8(c.stem);
    // Some captions search a looked-up name but test emptiness on the record's own column. 档案类型,
    // for example, compares b.u_mc from t_depot, yet its null tests look at u_dalx in t_depot_mx.
    const QByteArray nullStem = c.nullStem ? FilterUtf8(c.nullStem) : stem;
    // Applies to the text, date, number and sex kinds alike; the values are ignored.
    if (op == FilterOps::kIsNotNull) return nullStem + " is not null)";
    if (op == FilterOps::kIsNull) {
        // The stems flagged this way demand a current row, such as b.u_status=1, which removes
        // people who have no row at all. An is null ending would therefore miss them, so the ids
        // having a value are excluded from all of t_yg instead. The call to itself goes one level
        // deep, as the not-null form returns above. The opening text names t_yg, so the flag suits
        // staff captions only.
        if (c.notInNull) return kFilterNotInHead + CaptionFragment(c, FilterOps::kIsNotNull, raw1, raw2) + ')';
        return nullStem + " is null)";
    }
    switch (c.kind) {
    case FilterKind::Text:
        // A quote is doubled so that it stays inside the literal: O'Neil is written as 'O''Neil'.
        // This has to follow the cut to length, since a later cut could split a doubled pair and
        // end the literal early.
        return TextFragment(stem, op, SqlLiteral::DoubleQuotes(raw1), SqlLiteral::DoubleQuotes(raw2));
    case FilterKind::Date:
        // TextFragment would accept the like operators, so they are stopped here for dates.
        if (op == FilterOps::kLike || op == FilterOps::kNotLike) return {};
        // Both values are converted whatever the operator is; TextFragment uses the second one
        // only for the two between forms.
        return TextFragment(stem, op, FilterDate(raw1, "1900-1-1"), FilterDate(raw2, "2999-1-1"));
    case FilterKind::Number:
        return NumberFragment(stem, op, CRuntime::Atoi(raw1), CRuntime::Atoi(raw2));
    case FilterKind::Sex: {
        // The null tests were answered above, which leaves equality as the one comparison this
        // kind takes.
        if (op != FilterOps::kEqual) return {};
        // The column is compared with 1 for 男 and 0 for 女; another value gives no fragment rather
        // than a guess.
        if (raw1 == FilterUtf8("男")) return stem + " = 1)";
        if (raw1 == FilterUtf8("女")) return stem + " = 0)";
        return {};
    }
    case FilterKind::Lent: break;
    }
    return {};
}

}  // namespace

namespace FilterBuilder {

// The span refers to a static array, so callers may keep it, and pointers into it, for the whole
// run.
std::span<const FilterCaption> StaffCaptions() { return kStaffFilterCaptions; }
std::span<const FilterCaption> ArchiveCaptions() { return kArchiveFilterCaptions; }

QByteArray Fragment(const FilterCondition& condition, std::span<const FilterCaption> captions) {
    // The stored caption is matched byte for byte, so a record whose caption is empty or not in
    // this table ends with an empty fragment.
    const FilterCaption* c = FindFilterCaption(FilterCondition::Text(condition.caption), captions);
    if (!c) return {};
    // Values are cut before anything reads them.
    return CaptionFragment(*c, condition.op, ClipText(FilterCondition::Text(condition.value1)),
                           ClipText(FilterCondition::Text(condition.value2)));
}

// With A flagged OR, then B and C, the text grows from where (aaa.u_id in A) to where (aaa.u_id in
// A or aaa.u_id in B), and then gains and (aaa.u_id in C). The query that receives it must use the
// alias aaa for the table being filtered.
QByteArray Build(const FilterTable& table, std::span<const FilterCaption> captions) {
    QByteArray text;
    for (int i = 0; i < kFilterTableSize; ++i) {
        const FilterCondition& condition = table[size_t(i)];
        // An unused record is passed over without ending the walk, so gaps in the table do no
        // harm.
        if (!condition.inUse) continue;
        const QByteArray fragment = Fragment(condition, captions);
        // A dropped condition leaves no trace in the text, but its OR flag still counts for the
        // record after it.
        if (fragment.isEmpty()) continue;
        if (text.isEmpty()) {
            // Decided by the text being empty and not by the index, so the clause opens properly
            // even when the first records yield nothing.
            text = " where (aaa.u_id in " + fragment + ')';
        } else if (i > 0 && table[size_t(i - 1)].orNext) {
            // The text ends with the bracket of the newest group, so cutting at the last closing
            // bracket reopens that group and leaves the fragment's own bracket alone. Only the
            // direct neighbour's flag is read: if A is flagged, an unflagged X yields nothing and
            // B follows, B is joined with and.
            text = text.left(text.lastIndexOf(')')) + " or aaa.u_id in " + fragment + ')';
        } else {
            text += " and (aaa.u_id in " + fragment + ')';
        }
    }
    // Stays empty when no record gave a fragment, so no bare where is sent.
    return text;
}

}  // namespace FilterBuilder

// The staff stems all select ids of t_yg, so aaa has to stand for that table in the page query.
QByteArray BuildStaffFilter(const FilterTable& table) { return FilterBuilder::Build(table, FilterBuilder::StaffCaptions()); }

// Here the ids are those of t_depot_mx, whether read from it directly or through u_objid and
// u_mxid.
QByteArray BuildArchiveFilter(const FilterTable& table) {
    return FilterBuilder::Build(table, FilterBuilder::ArchiveCaptions());
}
