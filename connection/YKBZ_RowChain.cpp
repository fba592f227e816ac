/*
 * Keeps a queue of row indexes still to be sent and renumbers it as the list changes.
 */
#include "YKBZ_RowChain.h"

#include <algorithm>

void YKBZ_RowChain::Start(int rows) {
    m_rows.clear();
    for (int row = 0; row < rows; ++row) m_rows.push_back(row);
    m_taken = 0;
    m_running = true;
}

void YKBZ_RowChain::Stop() {
    m_rows.clear();
    m_running = false;
}

// Taking the last row does not end the chain: Running stays true until Stop.
int YKBZ_RowChain::TakeNext() {
    if (m_rows.empty()) return -1;
    const int row = m_rows.front();
    m_rows.pop_front();
    ++m_taken;
    return row;
}

// An insert at 2 turns waiting rows 1, 2, 3 into 1, 3, 4.
void YKBZ_RowChain::RowInserted(int at) {
    for (int& row : m_rows) {
        if (row >= at) ++row;
    }
}

// Removal must come before the shift. Deleting 2 from 1, 2, 3 leaves 1, 2; shifting first would
// make the old 3 a second 2 and drop it too.
void YKBZ_RowChain::RowDeleted(int at) {
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), at), m_rows.end());
    for (int& row : m_rows) {
        if (row > at) --row;
    }
}
