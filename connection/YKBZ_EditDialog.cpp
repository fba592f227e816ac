/*
 * Runs the shared life of the small list editors: the derived class sets up its controls, then
 * StartEditor sends the first requests, and each WM_NET_REPLY goes on to OnEditorReply. The static
 * list helpers keep the selection and the ">" in column 0 together while a save walks through the
 * rows. SendSave remembers the input as it stood when sent, and TakeUnreadSave marks that input
 * saved once the save's answer and, after it, the list's answer have come in.
 */
#include "YKBZ_EditDialog.h"

#include "CRuntime.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "WireProtocol.h"

YKBZ_EditDialog::YKBZ_EditDialog(const DialogTemplate& tpl, const char* caption, int closeId, int cancelId, uint32_t kind)
    : SkinDialog(tpl, nullptr, closeId, 0, cancelId), m_kind(kind) {
    m_frameTitle = GbkText::FromUtf8(caption);
}

YKBZ_EditDialog::~YKBZ_EditDialog() = default;

BOOL YKBZ_EditDialog::OnInitDialog() {
    // Even a failure returns TRUE, so the opener learns of it only from EndedInInit. The flag is
    // set before OnCancel, so it already holds while the dialog ends.
    if (!SkinDialog::OnInitDialog() || !SetupEditorControls()) {
        m_endedInInit = true;
        OnCancel();
        return TRUE;
    }
    StartEditor();
    return TRUE;
}

LRESULT YKBZ_EditDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The first four bytes are the request code and the rest is the payload. Dropping shorter
        // blocks keeps the length passed on from going negative.
        if (!block || lParam < 4) return 0;
        const uint32_t code = wire::ReadU32(block);
        // The handler may destroy this dialog, so the handle is kept in a local and looked up
        // again before a member is touched.
        const HWND self = GetSafeHwnd();
        OnEditorReply(code, block + 4, int(lParam) - 4);
        if (FromHandle(self) == this) TakeUnreadSave(code);
        return 0;
    }
    return SkinDialog::WindowProc(msg, wParam, lParam);
}

void YKBZ_EditDialog::TakeCurrent(ListCtrl& list, int* current) {
    // The index may be -1, or lie past the end once the list holds fewer rows, hence the range
    // check.
    if (*current >= 0 && *current < list.GetItemCount()) list.SetItemText(*current, 0, QByteArray());
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    *current = row;
    list.SetItemText(row, 0, ">");
}

int YKBZ_EditDialog::Column(const ListCtrl& list, const char* utf8Title) {
    const QByteArray title = GbkText::FromUtf8(utf8Title);
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        if (list.GetColumn(c, &column) && column.text == title) return c;
    }
    return -1;
}

void YKBZ_EditDialog::SelectRow(ListCtrl& list, int row, bool selected) {
    list.SetItemState(row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void YKBZ_EditDialog::DeselectAll(ListCtrl& list) {
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        SelectRow(list, row, false);
    }
}

void YKBZ_EditDialog::MarkFirstRow(ListCtrl& list) {
    DeselectAll(list);
    list.EnsureVisible(0, FALSE);
    SelectRow(list, 0, true);
    list.SetItemText(0, 0, ">");
}

void YKBZ_EditDialog::MoveChainSelection(ListCtrl& list, int sent, int next) {
    if (next >= 0) {
        list.EnsureVisible(next, FALSE);
        if (sent != next) SelectRow(list, sent, false);
        SelectRow(list, next, true);
        if (sent != next) list.SetItemText(sent, 0, QByteArray());
        list.SetItemText(next, 0, ">");
    } else {
        list.EnsureVisible(0, FALSE);
        SelectRow(list, sent, false);
        list.SetItemText(sent, 0, QByteArray());
    }
    list.Invalidate(TRUE);
}

bool YKBZ_EditDialog::RowAccepted(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    // Cell 0 is the status and a value above zero means success; otherwise cells 1 and 2 are the
    // title and text to show. QList::value yields an empty array for a missing cell, so a short
    // row is not read out of range.
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), TRUE);
        return false;
    }
    if (CRuntime::Atoi(cells.value(0)) > 0) return true;
    MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
    return false;
}

BOOL YKBZ_EditDialog::SendSave(const RequestBlock& block, uint32_t listCode) {
    // Taken before sending, so that it stands for the input this request carries. A failed send
    // leaves an earlier record in place, a successful one replaces it.
    const InputMark mark = CurrentInputMark();
    if (!MainLink::Send(block)) return FALSE;
    m_unreadSave = UnreadSave{.saveCode = block.Code(), .listCode = listCode, .mark = mark};
    return TRUE;
}

void YKBZ_EditDialog::TakeUnreadSave(uint32_t code) {
    if (!m_unreadSave) return;
    // Order matters: a list answer that comes before the save's answer is ignored, and the record
    // waits for the next one.
    if (code == m_unreadSave->saveCode) {
        m_unreadSave->answered = true;
    } else if (code == m_unreadSave->listCode && m_unreadSave->answered) {
        MarkInputSaved(m_unreadSave->mark);
        m_unreadSave.reset();
    }
}
