#pragma once
// One node of a tree while it is built from a five-column result table.
#include <QByteArray>

#include <cstdint>

struct TreeNodeRecord {
    static constexpr int kTextBytes = 500;  // the text field, NUL included

    QByteArray text;        // at most kTextBytes - 1 GBK bytes
    int32_t nodeId = -1;    // cell 0
    int32_t level = -1;     // cell 2; 0 for top-level nodes
    int32_t parentId = -1;  // cell 1; -1 for top-level nodes
    int32_t itemData = -1;  // cell 4; stored as the tree item's data
};
