#pragma once
// Rows of a list by their item data, so that a reply naming a record finds its rows without a
// pass over the list. Each row has a slot, numbered in list order when the index is built and
// for each row appended since; a deleted row's slot goes dead, and a row's place in the list is
// the number of live slots before its own (a Fenwick tree counts them). Appends, single
// deletions and data changes keep it; any other change of the order drops it until the next
// question, which builds it again in one pass.
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class RowDataIndex {
public:
    bool IsBuilt() const { return m_built; }
    // Forgets everything; the next question builds it again.
    void Drop();
    // `rows` rows, `dataOf(i)` the item data of row i.
    template <typename DataOf>
    void Build(size_t rows, DataOf dataOf) {
        Drop();
        m_built = true;
        m_tree.assign(rows + 1, 0);
        for (size_t i = 1; i <= rows; ++i) {
            m_tree[i] += 1;
            const size_t parent = i + (i & (~i + 1));
            if (parent <= rows) m_tree[parent] += m_tree[i];
            Add(dataOf(i - 1), uint32_t(i - 1));
        }
        m_live = rows;
    }

    // A row appended at the end.
    void Append(DWORD_PTR data);
    // The row at `row` deleted; `data` was its item data.
    void Remove(int row, DWORD_PTR data);
    // The row at `row` now holds `to` instead of `from`.
    void Change(int row, DWORD_PTR from, DWORD_PTR to);
    // Every row holding `data`, in list order.
    std::vector<int> Rows(DWORD_PTR data) const;

private:
    // Slots of one item data, ascending: the first inline, since most data are unique.
    struct Slots {
        uint32_t first = 0;
        std::vector<uint32_t> more;
    };
    void Add(DWORD_PTR data, uint32_t slot);
    void Take(DWORD_PTR data, uint32_t slot);
    // Live slots before `slot`.
    uint32_t LiveBefore(uint32_t slot) const;
    // The slot of the live row at `row`.
    uint32_t SlotOf(int row) const;

    bool m_built = false;
    std::vector<uint32_t> m_tree;  // 1-based Fenwick tree of live slots
    size_t m_live = 0;
    std::unordered_map<DWORD_PTR, Slots> m_slots;
};
