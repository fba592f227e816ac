/*
 * Holds the operator names and the byte-level writing and clearing of filter records.
 */
#include "FilterCondition.h"

#include "SqlLiteral.h"

namespace FilterOps {

// Indexed by operator number, so the order must follow the enum.
const char* const kNames[kCount] = {"等于", "大于", "大于等于", "小于", "小于等于", "不等于",
                                    "包含", "介于", "是空",     "不是空", "不包含", "不介于"};
const char* const kOrWord = "或者";

}  // namespace FilterOps

void FilterCondition::SetText(char (&field)[kTextSize], const QByteArray& gbk) {
    // Leaves the last byte for the terminating zero set below.
    const QByteArray cut = SqlLiteral::Clip(gbk, kTextSize - 1);
    std::memset(field, 0, kTextSize);
    std::memcpy(field, cut.constData(), size_t(cut.size()));
}

void ClearFilterTable(FilterTable& table) { std::memset(static_cast<void*>(table.data()), 0, sizeof(FilterTable)); }
