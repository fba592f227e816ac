/*
 * Answers which rows hold an item data by pairing a map from data to slots with a Fenwick tree
 * that turns slots into rows. A deletion lowers counts in the tree and leaves the other slots'
 * numbers alone, so no other map entry changes. The updates do nothing until Build has run, and
 * Rows finds nothing before then, so callers check IsBuilt and build first.
 */
#include "RowDataIndex.h"

#include <algorithm>

void RowDataIndex::Drop() {
    m_built = false;
    m_tree.clear();
    m_tree.shrink_to_fit();
    m_live = 0;
    m_slots.clear();
}

void RowDataIndex::Add(DWORD_PTR data, uint32_t slot) {
    auto [it, fresh] = m_slots.try_emplace(data);
    Slots& s = it->second;
    if (fresh) {
        s.first = slot;
        return;
    }
    // An appended slot is the highest so far; only Change can bring in one below the first.
    if (slot < s.first) {
        s.more.insert(s.more.begin(), s.first);
        s.first = slot;
        return;
    }
    s.more.insert(std::upper_bound(s.more.begin(), s.more.end(), slot), slot);
}

void RowDataIndex::Take(DWORD_PTR data, uint32_t slot) {
    const auto it = m_slots.find(data);
    if (it == m_slots.end()) return;
    Slots& s = it->second;
    if (s.first == slot) {
        if (s.more.empty()) {
            m_slots.erase(it);
            return;
        }
        s.first = s.more.front();
        s.more.erase(s.more.begin());
        return;
    }
    const auto at = std::lower_bound(s.more.begin(), s.more.end(), slot);
    if (at != s.more.end() && *at == slot) s.more.erase(at);
}

uint32_t RowDataIndex::LiveBefore(uint32_t slot) const {
    uint32_t sum = 0;
    // Clearing the lowest set bit steps to the node before: for 6 this adds nodes 6 and 4, which
    // cover slots 5 to 6 and 1 to 4.
    for (size_t i = slot; i > 0; i &= i - 1) sum += m_tree[i];
    return sum;
}

uint32_t RowDataIndex::SlotOf(int row) const {
    // The slot whose live count up to and including it is row + 1.
    size_t pos = 0;
    uint32_t rest = uint32_t(row) + 1;
    size_t step = 1;
    while (step * 2 < m_tree.size()) step *= 2;
    // Descends by halving steps and skips each node that holds too few live slots. With the middle
    // of three slots dead, row 1 starts with rest 2: node 2 counts 1 and is skipped, node 3 counts
    // the remaining 1 and stops it, so the 0-based slot is 2.
    for (; step > 0; step /= 2) {
        if (pos + step < m_tree.size() && m_tree[pos + step] < rest) {
            pos += step;
            rest -= m_tree[pos];
        }
    }
    return uint32_t(pos);  // 0-based slot: the 1-based one is pos + 1
}

void RowDataIndex::Append(DWORD_PTR data) {
    if (!m_built) return;
    if (m_tree.empty()) m_tree.push_back(0);
    const size_t i = m_tree.size();
    const size_t low = i & (~i + 1);
    // The new node covers slots (i - low, i]: the live ones before it plus itself.
    m_tree.push_back(1 + LiveBefore(uint32_t(i - 1)) - LiveBefore(uint32_t(i - low)));
    ++m_live;
    Add(data, uint32_t(i - 1));
}

void RowDataIndex::Remove(int row, DWORD_PTR data) {
    if (!m_built) return;
    if (row < 0 || size_t(row) >= m_live) {
        // A row outside the live count means that list and index disagree, so the index is given
        // up for a fresh build.
        Drop();
        return;
    }
    const uint32_t slot = SlotOf(row);
    for (size_t i = size_t(slot) + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] -= 1;
    --m_live;
    Take(data, slot);
}

void RowDataIndex::Change(int row, DWORD_PTR from, DWORD_PTR to) {
    if (!m_built || from == to) return;
    if (row < 0 || size_t(row) >= m_live) {
        Drop();
        return;
    }
    const uint32_t slot = SlotOf(row);
    Take(from, slot);
    Add(to, slot);
}

std::vector<int> RowDataIndex::Rows(DWORD_PTR data) const {
    std::vector<int> rows;
    const auto it = m_slots.find(data);
    if (it == m_slots.end()) return rows;
    const Slots& s = it->second;
    rows.reserve(1 + s.more.size());
    rows.push_back(int(LiveBefore(s.first)));
    for (uint32_t slot : s.more) rows.push_back(int(LiveBefore(slot)));
    return rows;
}
