#pragma once
// What the plain list pages of the repair module share (the tracking tasks and the work-order
// void pages): a second list filled with its own current-row index, day ranges as the server
// reads them, and runs that send one request per selected row, each after the answer to the
// one before.
#include "ModulePage.h"

#include <QDate>

class WX_ListPage : public ModulePage {
protected:
    using ModulePage::ModulePage;

    // Names the list FillSecondPageList fills (once, in the constructor).
    void SetSecondPageList(ListCtrl& list) { m_secondList = &list; }
    // The result table into the second list, with the page's scratch buffer and the second
    // list's own current-row index; a null or empty result leaves the list as it was. Always TRUE.
    BOOL FillSecondPageList(const uint8_t* data, int length);
    int SecondCurrentRow() const { return m_secondRow; }

    // "'Y-M-D 0:0:0'" of the first day and "'Y-M-D 23:59:59'" of the last, as they are.
    static void AddDayRange(RequestBlock& block, const QDate& first, const QDate& last);

    // The void family's action for the first selected row of `list`, every parameter after a
    // blank: " %d" of the row's id, " %d" of the employee, " " + the quoted remark, " %d" of the
    // mode. FALSE (nothing sent) without a selected row.
    BOOL SendVoidRequest(const ListCtrl& list, uint32_t code, const QByteArray& remark, int mode);

    // A run over the selected rows of `list`: StartRun places the cursor on the first selected
    // row (FALSE with none), NextRunRow gives the row to send and moves the cursor on (-1 when
    // the run is over).
    BOOL StartRun(const ListCtrl& list);
    int NextRunRow(const ListCtrl& list);
    void EndRun() { m_runCursor = 0; }

private:
    ListCtrl* m_secondList = nullptr;
    int m_secondRow = -1;
    // One more than the next selected row still to send; 0 when none is left.
    int m_runCursor = 0;
};
