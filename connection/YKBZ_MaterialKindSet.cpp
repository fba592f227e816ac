/*
 * Runs the dialog that edits material categories through the server. Opening it asks for the list,
 * a click on a row copies that row's name into the edit, and the three buttons share one save
 * request whose last value tells modify (0), insert (1) and delete (2) apart. The dialog does not
 * change the rows itself: a save reply leads to a new list request, and the reply to that refills
 * them. The row's item data is the id sent to the server, while m_currentRow remembers the row
 * that a click or an action settled on.
 */
#include "YKBZ_MaterialKindSet.h"

#include "Button.h"
#include "CRuntime.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "ResultReader.h"
#include "YKBZ_StaffSet.h"
#include "YKBZ_StepDialog.h"

namespace {

using MK = YKBZ_MaterialKindSet;

constexpr DlgItemTemplate kMaterialKindItems[] = {
    {MK::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 323, 8, 13, 13},
    {1030, CtlKind::Static, "材料类别:", WS_VISIBLE | SS_RIGHT, 14, 40, 40, 9},
    {MK::IDC_NAME, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 58, 38, 160, 12},
    {MK::IDC_KINDS, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 14, 58, 250,
     138},
    {MK::IDC_MODIFY, CtlKind::Button, "修 改", ItemStyle::kButton, 276, 58, 56, 15},
    {MK::IDC_INSERT, CtlKind::Button, "插 入", ItemStyle::kButton, 276, 80, 56, 15},
    {MK::IDC_DELETE, CtlKind::Button, "删 除", ItemStyle::kButton, 276, 102, 56, 15},
    {MK::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 276, 124, 56, 15},
};

const ListSetup kKindListSetup{.pickHeader = true,
                               .columns = {15, 100},
                               .titles = {" ", "就绪."},
                               .textBackground = YKBZ_StaffSet::kSettingsBackground};

// Counts bytes, not characters. In GBK, with two bytes to a Chinese character, 24 of them (48
// bytes) fit and 25 (50 bytes) are refused.
constexpr int kKindMaxBytes = 49;

}  // namespace

const DialogTemplate YKBZ_MaterialKindSet::kTemplate{156, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 350, 208, "",
                                                     PackedItems<kMaterialKindItems>};

YKBZ_MaterialKindSet::YKBZ_MaterialKindSet()
    : YKBZ_EditDialog(kTemplate, "材料类别设置", IDC_CLOSE_SMALL, IDC_CLOSE, MainLink::kDefaultKind) {}

YKBZ_MaterialKindSet::~YKBZ_MaterialKindSet() = default;

void YKBZ_MaterialKindSet::DoDataExchange(DataExchange& dx) { DDX_Text(dx, IDC_NAME, m_name); }

BOOL YKBZ_MaterialKindSet::SetupEditorControls() { return kKindListSetup.SetUp(m_kinds, *this, IDC_KINDS); }

void YKBZ_MaterialKindSet::StartEditor() { MainLink::SendCodeOnly(MSG_KIND_LIST, GetSafeHwnd(), Kind()); }

// A save shows up only after a second round trip: its reply sends the list request, and the rows
// are refilled when that one is answered. Other codes are ignored here.
void YKBZ_MaterialKindSet::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_KIND_LIST) {
        ResultReader::FillListFromResult(data, length, &m_kinds, &m_scratch, &m_currentRow);
    } else if (code == MSG_SAVE_KIND) {
        // The answer is not read: the list shows what the server kept.
        MainLink::SendCodeOnly(MSG_KIND_LIST, GetSafeHwnd(), Kind());
    }
}

BOOL YKBZ_MaterialKindSet::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_KINDS && header && header->code == NM_CLICK) {
        // A click on the blank part of the list also raises NM_CLICK, with no row selected. The
        // edit then keeps what was typed.
        const bool selected = m_kinds.GetNextItem(-1, LVNI_SELECTED) >= 0;
        TakeCurrent(m_kinds, &m_currentRow);
        if (selected) {
            m_name = m_kinds.GetItemText(m_currentRow, 1);
            UpdateData(FALSE);
        }
        // Zero lets the list go on with its default click handling; TRUE keeps the notification
        // from the base class.
        if (result) *result = 0;
        return TRUE;
    }
    return YKBZ_EditDialog::OnNotify(id, header, result);
}

BOOL YKBZ_MaterialKindSet::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_MODIFY: SaveKind(0); return TRUE;
        case IDC_INSERT: SaveKind(1); return TRUE;
        case IDC_DELETE: DeleteKind(); return TRUE;
        default: break;
        }
    }
    return YKBZ_EditDialog::OnCommand(id, code);
}

// Sends the row id, the name as a literal and the mode, in that order. Inserting 板材 sends -1, the
// literal of 板材 and 1. A modify needs a selected row; an insert ignores the selection.
void YKBZ_MaterialKindSet::SaveKind(int mode) {
    UpdateData(TRUE);
    m_name = CRuntime::TrimBlanks(m_name);
    if (m_name.isEmpty()) return;
    // Measured after trimming and before TextLiteral, so neither trimmed blanks nor doubled quotes
    // count towards the limit.
    if (m_name.size() > kKindMaxBytes) {
        MessageBox(this, GbkText::FromUtf8("文本串长度不能超过50字节."), GbkText::FromUtf8("太长"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The selection at the press decides, not m_currentRow, which is brought up to date only by
    // clicks, refills and actions.
    const int row = m_kinds.GetNextItem(-1, LVNI_SELECTED);
    if (mode == 0 && row < 0) return;
    RequestBlock block = Request(MSG_SAVE_KIND);
    if (mode == 0) {
        m_currentRow = row;
        block.AddInt(int(m_kinds.GetItemData(row)));
    } else {
        block.AddParam("-1");
    }
    block.AddParam(YKBZ_StepDialog::TextLiteral(m_name));
    block.AddInt(mode);
    SendSave(block, MSG_KIND_LIST);
}

// Uses the request code and the three values of SaveKind, with mode 2. The row is looked up first,
// so a press with nothing selected ends without a question, and an answer other than yes leaves
// m_currentRow as it was.
void YKBZ_MaterialKindSet::DeleteKind() {
    const int row = m_kinds.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    // The name as last exchanged; the edit is not read.
    if (MessageBox(this, GbkText::FromUtf8("该操作将影响与之关联的数据，是否继续?"), GbkText::FromUtf8("警告"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    m_currentRow = row;
    RequestBlock block = Request(MSG_SAVE_KIND);
    block.AddInt(int(m_kinds.GetItemData(row)));
    block.AddParam(YKBZ_StepDialog::TextLiteral(m_name));
    block.AddParam("2");
    SendSave(block, MSG_KIND_LIST);
}

// The base paints first; an outline drawn before it would be covered by the background.
BOOL YKBZ_MaterialKindSet::OnEraseBkgnd(Dc& dc) {
    YKBZ_EditDialog::OnEraseBkgnd(dc);
    OutlineControl(dc, *this, IDC_NAME);
    return TRUE;
}
