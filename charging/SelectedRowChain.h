#pragma once
// A walk over the selected rows of a list, one request per row, each row taken when the reply
// to the previous one has come: the pages that move or change several rows keep one of these
// per action. The chain holds the index of the next row plus 1 (0: no row left), and looks for
// the row after it only when it is taken, so the selection as it is then decides what follows.
class ListCtrl;

class SelectedRowChain {
public:
    // Starts at the first selected row of `list`; with none the chain is at its end at once.
    void Start(const ListCtrl& list);
    // The row to send now, the chain moving on to the next selected row after it; -1 (and the
    // chain unchanged) at its end.
    int Take(const ListCtrl& list);
    // Ends the walk: after a refusal, or when a reply came without a row.
    void Stop() { m_cursor = 0; }
    bool AtEnd() const { return m_cursor == 0; }
    // The next row's index plus 1; 0 when no row is left.
    int Cursor() const { return m_cursor; }

private:
    int m_cursor = 0;
};
