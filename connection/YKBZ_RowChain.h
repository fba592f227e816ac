#pragma once
// The rows of one list that a row-by-row save still has to send, in order. A save takes the
// list's rows when it starts and follows those rows, not their indexes: the editor reports
// every row it inserts or deletes, so a row deleted meanwhile is skipped (never another sent in
// its place) and a row inserted meanwhile waits for the next save. A row is read when its turn
// comes, so edits typed into it before then go out.
#include <deque>

class YKBZ_RowChain {
public:
    // Rows 0 .. rows-1, top to bottom; any earlier chain is dropped.
    void Start(int rows);
    void Stop();
    bool Running() const { return m_running; }

    // The next row to send, taken off the chain; -1 when none is left.
    int TakeNext();
    // The row after it, left on the chain; -1 when none.
    int PeekNext() const { return m_rows.empty() ? -1 : m_rows.front(); }
    // Rows taken so far in this chain (1 after the first row).
    int Taken() const { return m_taken; }

    // The list changed under the chain.
    void RowInserted(int at);
    void RowDeleted(int at);

private:
    std::deque<int> m_rows;
    int m_taken = 0;
    bool m_running = false;
};
