#pragma once
// The filter conditions of the staff roster and the archive depot: each page keeps a table of
// 256 records, cleared when the page is made and written only by its filter editor
// (RSDA_FilterDlg), which packs the conditions from record 0 in the order of its rows. The
// page's filter builder (BuildStaffFilter, BuildArchiveFilter) turns the table into the
// where-clause its next page request carries.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <cstring>

struct FilterCondition {
    static constexpr int kTextSize = 256;  // 255 bytes and the terminating zero

    uint32_t inUse = 0;
    char caption[kTextSize] = {};  // GBK, as offered in the editor's caption list
    uint32_t op = 0;               // index into FilterOps::kNames
    char value1[kTextSize] = {};   // shown under 上阀值
    char value2[kTextSize] = {};   // shown under 下阀值; 介于 and 不介于 only
    uint32_t orNext = 0;           // one OR group with the next record

    // Stores a text cut to 255 bytes, never splitting a GBK character.
    static void SetText(char (&field)[kTextSize], const QByteArray& gbk);
    static QByteArray Text(const char (&field)[kTextSize]) { return QByteArray(field, int(strnlen(field, kTextSize))); }
};

constexpr int kFilterTableSize = 256;
using FilterTable = std::array<FilterCondition, kFilterTableSize>;

// Every field of every record zero.
void ClearFilterTable(FilterTable& table);

namespace FilterOps {

enum : uint32_t {
    kEqual = 0,
    kGreater,
    kGreaterEqual,
    kLess,
    kLessEqual,
    kNotEqual,
    kLike,
    kBetween,
    kIsNull,
    kIsNotNull,
    kNotLike,
    kNotBetween,
    kCount
};

// The operator names of the editor's 比较符 column, by index (UTF-8).
extern const char* const kNames[kCount];
// The word of the OR flag in the editor's 条件 column (UTF-8).
extern const char* const kOrWord;

}  // namespace FilterOps
