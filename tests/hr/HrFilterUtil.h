#pragma once
// Filter tables written the way a test reads them: (caption, operator, value 1, value 2, OR).
#include "FilterCondition.h"
#include "Gbk.h"

#include <QString>

#include <vector>

namespace hr_test {

struct Cond {
    QString caption;
    uint32_t op;
    QString value1;
    QString value2;
    bool orNext = false;
};

inline FilterTable MakeFilterTable(const std::vector<Cond>& conditions) {
    FilterTable table;
    ClearFilterTable(table);
    size_t i = 0;
    for (const Cond& c : conditions) {
        FilterCondition& r = table[i++];
        r.inUse = 1;
        FilterCondition::SetText(r.caption, testutil::Gbk(c.caption));
        r.op = c.op;
        FilterCondition::SetText(r.value1, testutil::Gbk(c.value1));
        FilterCondition::SetText(r.value2, testutil::Gbk(c.value2));
        r.orNext = c.orNext ? 1 : 0;
    }
    return table;
}

}  // namespace hr_test
