/*
 * Writes one new value for one chosen field to every customer in a copied result list, one request
 * at a time. OnConfirm checks the size of the request and sends row 0, and OnAnswer sends the next
 * row only after the one before was accepted, so a refusal stops the run at a known row. m_row
 * holds the row awaiting its answer, or a negative value when no run is on, and it gates both the
 * confirm button and the answers. The item data of a row is the customer's u_id, and column 0 is
 * used for the ">" mark.
 */
#include "SF_DA_BatchEdit.h"

#include "B.h"
#include "CRuntime.h"
#include "CWnd_SF_DA.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "OutcomeRow.h"
#include "ResultReader.h"
#include "SF_DA_Clause.h"
#include "SF_DA_InfoPage.h"
#include "SF_DA_Requests.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

namespace {

using BatchEd = SF_DA_BatchEdit;

// The field box is a pure drop-down list, since a field must be one of kFields. The value box can
// also be typed in, because many fields have no dictionary. The heights of 150 include the opened
// list.
constexpr DlgItemTemplate kBatchEditItems[] = {
    {BatchEd::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 330, 8, 13, 13},
    {BatchEd::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 10, 36, 340, 120},
    {BatchEd::IDC_FIELD_LABEL, CtlKind::Static, "字段:", WS_VISIBLE | SS_RIGHT, 10, 166, 28, 9},
    {BatchEd::IDC_FIELD, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 40, 164, 120, 150},
    {1011, CtlKind::Static, "新值:", WS_VISIBLE | SS_RIGHT, 170, 166, 28, 9},
    {BatchEd::IDC_VALUE, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 200, 164,
     150, 150},
    {1028, CtlKind::Static, "备注:", WS_VISIBLE | SS_RIGHT, 10, 184, 28, 9},
    {BatchEd::IDC_NOTE, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 40, 182, 310, 12},
    {BatchEd::IDC_CONFIRM, CtlKind::Button, "确 定", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 110, 204, 50, 14},
    {BatchEd::IDC_CANCEL, CtlKind::Button, "关 闭", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 190, 204, 50, 14},
};

// Each dictionary code used in kFields needs a case here; without one no request goes out and the
// value box of that field stays without choices.
BOOL AskBatchDictionary(uint32_t code, Wnd* editor) {
    constexpr uint32_t kind = SF_DA_Requests::kDictKind;
    switch (code) {
    case DictRequests::MSG_INVOICE_TYPE_LIST: return DictRequests::RequestInvoiceTypeList(editor, kind);
    case SF_DA_Requests::MSG_STATUS_LIST: return SF_DA_Requests::RequestStatusList(editor, kind);
    case DictRequests::MSG_CHARGE_METHOD_LIST: return DictRequests::RequestChargeMethodList(editor, kind);
    case DictRequests::MSG_CUSTOMER_CATEGORY_LIST: return DictRequests::RequestCustomerCategoryList(editor, kind);
    case DictRequests::MSG_BUSINESS_AREA_LIST: return DictRequests::RequestBusinessAreaList(editor, kind);
    case DictRequests::MSG_METER_BOOK_LIST: return DictRequests::RequestMeterBookList(editor, kind);
    case DictRequests::MSG_EMPLOYEE_LIST: return DictRequests::RequestEmployeeList(editor, kind);
    default: return FALSE;
    }
}

}  // namespace

const DialogTemplate SF_DA_BatchEdit::kTemplate{148, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 360, 228, "",
                                                PackedItems<kBatchEditItems>};

// Caption, column and dictionary code of each field, with 0 for a field that has no dictionary.
// The caption is also the key by which ChosenField finds the entry, so captions must differ from
// each other. 抄表员 and 催收员 share the employee list.
const std::array<SF_DA_BatchEdit::Field, 17> SF_DA_BatchEdit::kFields{{
    {"客户号", " u_khh ", 0},
    {"用户姓名", " u_name ", 0},
    {"地址", " u_address ", 0},
    {"用户全称", " u_fullname ", 0},
    {"电话", " u_phone ", 0},
    {"手机", " u_handphone ", 0},
    {"发票类型", " u_fpkind ", DictRequests::MSG_INVOICE_TYPE_LIST},
    {"状态", " u_status ", SF_DA_Requests::MSG_STATUS_LIST},
    {"收费方式", " u_sffs ", DictRequests::MSG_CHARGE_METHOD_LIST},
    {"装表位置", " u_zbwz ", 0},
    {"用户性质", " u_yhxz ", DictRequests::MSG_CUSTOMER_CATEGORY_LIST},
    {"用水人口", " u_ysrk ", 0},
    {"身份证", " u_sfz ", 0},
    {"营业区域", " u_yyqy ", DictRequests::MSG_BUSINESS_AREA_LIST},
    {"表册号", " u_cb_bc ", DictRequests::MSG_METER_BOOK_LIST},
    {"抄表员", " u_cby ", DictRequests::MSG_EMPLOYEE_LIST},
    {"催收员", " u_csy ", DictRequests::MSG_EMPLOYEE_LIST},
}};

SF_DA_BatchEdit::SF_DA_BatchEdit() : SwallowEnterEsc<SkinDialog>(kTemplate, nullptr, IDC_CLOSE, 0, IDC_CANCEL) {
    m_frameTitle = GbkText::FromUtf8("客户信息->批量修改");
}

SF_DA_BatchEdit::~SF_DA_BatchEdit() = default;

// --- set-up ---------------------------------------------------------------------------------

BOOL SF_DA_BatchEdit::OnInitDialog() {
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    m_list.SetHeaderBitmaps("IDB_LISTHEADER_N2", "IDB_LISTHEADER_D2", "IDB_LISTHEADER_SEP2", 0);
    // The && chain stops at the first step that fails, so a button bitmap is set only on a combo
    // box that has been attached.
    const bool ready = SkinDialog::OnInitDialog() && m_list.SubclassDlgItem(IDC_LIST, this) &&
                       m_field.SubclassDlgItem(IDC_FIELD, this) && m_field.SetButtonBitmap(strip) &&
                       m_value.SubclassDlgItem(IDC_VALUE, this) && m_value.SetButtonBitmap(strip);
    if (!ready) {
        // An editor that cannot be set up does not open.
        m_endedInInit = true;
        OnCancel();
        return TRUE;
    }
    m_field.ResetContent();
    // The box has no CBS_SORT, so the fields appear in the order of kFields.
    for (const Field& f : kFields) m_field.AddString(GbkText::FromUtf8(f.caption));
    return TRUE;
}

// Gives the editor's list the look and rows of the result list. It needs the window to exist,
// since m_list is attached to its control only in OnInitDialog.
BOOL SF_DA_BatchEdit::CopyFromList(ListCtrl& source) {
    // The list styles (the low word) of the result list; the window's own bits stay.
    m_list.ModifyStyle(0xFFFF, source.GetStyle() & 0xFFFF);
    m_list.SetExtendedStyle(source.GetExtendedStyle());
    m_list.SetTextBkColor(source.GetTextBkColor());
    m_list.SetTextColor(source.GetTextColor());
    ResultReader::CopyListCtrl(&source, &m_list);
    return TRUE;
}

// --- fields and values -----------------------------------------------------------------------

const SF_DA_BatchEdit::Field* SF_DA_BatchEdit::ChosenField() const {
    const int sel = m_field.GetCurSel();
    if (sel < 0) return nullptr;
    const QByteArray caption = m_field.GetLBText(sel);
    for (const Field& f : kFields) {
        if (GbkText::FromUtf8(f.caption) == caption) return &f;
    }
    return nullptr;
}

void SF_DA_BatchEdit::OnFieldChange() {
    // The old choices and text go first, so a value meant for the previous field cannot be sent
    // for the new one while the dictionary is on its way.
    m_value.ResetContent();
    m_value.SetWindowText(QByteArray());
    const Field* field = ChosenField();
    if (field && field->dictionary != 0) AskBatchDictionary(field->dictionary, this);
}

// Makes the complete save request for one customer from the controls as they stand now. On any
// false return *block is left as it was. For 状态 with code 3 and customer 25 the clause reads,
// blanks aside, u_status = ''3'' where u_id = 25.
bool SF_DA_BatchEdit::BuildUpdate(int id, RequestBlock* block) {
    const Field* field = ChosenField();
    if (!field) return false;
    const QByteArray value = CRuntime::TrimBlanks(m_value.GetWindowText());
    // Blanks alone count as no value, so this editor cannot be used to clear a field.
    if (value.isEmpty()) return false;
    SF_DA_Clause set;
    set.Column(" %s = ", field->column);
    if (m_value.GetCount() > 0) {
        // A coded field: the value must be one on offer, byte for byte; its code goes.
        int index = -1;
        for (int i = 0; i < m_value.GetCount() && index < 0; ++i) {
            if (m_value.GetLBText(i) == value) index = i;
        }
        if (index < 0) {
            MessageBox(this, GbkText::FromUtf8("输入错误"), GbkText::FromUtf8("提示"), MB_OK | MB_ICONWARNING);
            return false;
        }
        set.Number(" ''%d'' ", int(m_value.GetItemData(index)));
    } else {
        set.Text(" ''%s'' ", value);
    }
    set.Number(" where u_id = %d ", id);
    *block = RequestBlock(SF_DA_Requests::kDictKind, GetSafeHwnd(), SF_DA_Requests::MSG_SAVE_CUSTOMER);
    // The same four parameters in the same order as in the basic-information editor, which saves
    // under the same message code.
    block->AddParam(set.Carried());
    block->AddParam(SF_DA_Clause::Literal(MainLink::UserName()));
    block->AddParam(SF_DA_Clause::Literal(GetDlgItemText(IDC_NOTE)));
    block->AddInt(id);
    return true;
}

// --- the updates -------------------------------------------------------------------------------

void SF_DA_BatchEdit::OnConfirm() {
    const int rows = m_list.GetItemCount();
    if (!ChosenField() || rows == 0) return;
    // Row -1 means all rows. The selection and any ">" left from a stopped run are cleared before
    // row 0 is marked again.
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int row = 0; row < rows; ++row) {
        if (m_list.GetItemText(row, 0) == ">") m_list.SetItemText(row, 0, QByteArray());
    }
    m_list.EnsureVisible(0, FALSE);
    m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemText(0, 0, ">");
    // The longest request of all the rows: the one with the longest id.
    int longest = int(m_list.GetItemData(0));
    for (int row = 1; row < rows; ++row) {
        const int id = int(m_list.GetItemData(row));
        // Compares digits, not values: of 7, 1250 and 980 it picks 1250. The rows' requests differ
        // only in the id, so if this one fits, the others fit too.
        if (QByteArray::number(id).size() > QByteArray::number(longest).size()) longest = id;
    }
    RequestBlock probe(SF_DA_Requests::kDictKind, GetSafeHwnd(), SF_DA_Requests::MSG_SAVE_CUSTOMER);
    if (!BuildUpdate(longest, &probe)) return;
    if (probe.Size() > RequestBlock::kMaxSize) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  内容太长,不能保存."), TRUE);
        return;
    }
    SendRow(0);
}

// Sends the update of one row and moves the mark ahead: when row 0 of three goes out, row 1 is
// selected, scrolled into view and marked.
void SF_DA_BatchEdit::SendRow(int row) {
    RequestBlock block(SF_DA_Requests::kDictKind, GetSafeHwnd(), SF_DA_Requests::MSG_SAVE_CUSTOMER);
    // The field, value and note are read again for every row.
    if (!BuildUpdate(int(m_list.GetItemData(row)), &block)) {
        // Ends the run, so that OnCommand accepts the confirm button again.
        m_row = -1;
        return;
    }
    // The mark moves on to the next row; after the last row it goes.
    m_list.SetItemText(row, 0, QByteArray());
    if (row + 1 < m_list.GetItemCount()) {
        m_list.EnsureVisible(row + 1, FALSE);
        m_list.SetItemState(row + 1, LVIS_SELECTED, LVIS_SELECTED);
        m_list.SetItemText(row + 1, 0, ">");
    } else {
        m_list.EnsureVisible(0, FALSE);
        m_list.SetItemState(row, 0, LVIS_SELECTED);
    }
    // Set before sending, because OnAnswer takes the row from here and drops an answer that finds
    // it negative.
    m_row = row;
    MainLink::Send(block);
}

// Advances or ends the run by the answer to the row in m_row.
void SF_DA_BatchEdit::OnAnswer(const uint8_t* data, int length) {
    if (m_row < 0) return;
    const int row = m_row;
    const OutcomeRow answer = OutcomeRow::Read(data, length, &m_scratch);
    if (answer.Refused()) {
        // The customers before it were updated: the views show it; the editor stays to try again.
        m_row = -1;
        // Rows count from 0 and go in order, so the refused row's index is the number saved before
        // it: a refusal at row 3 means rows 0, 1 and 2 were saved.
        const QByteArray count =
            GbkText::FromUtf8(QString::asprintf("  此前已保存%d条记录,其余未保存.", row).toUtf8().constData());
        MainLink::ShowMessage(answer.title, answer.text + '\n' + count, TRUE);
        RefreshViews();
        return;
    }
    if (row + 1 < m_list.GetItemCount()) {
        SendRow(row + 1);
        return;
    }
    m_row = -1;
    // The views are refreshed once, after the last row, and before the dialog ends.
    RefreshViews();
    EndDialog(IDOK);
}

void SF_DA_BatchEdit::RefreshViews() {
    // Without a module, or with no page open in it, there is no view to refresh.
    if (!m_module) return;
    if (SF_DA_InfoPage* page = m_module->WorkArea().InfoContainer().InfoPage()) page->RefreshView();
}

// --- the window -------------------------------------------------------------------------------

LRESULT SF_DA_BatchEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // A reply begins with a 4-byte code, so a shorter block cannot be read. One of exactly 4
        // bytes is passed on with a length of 0.
        if (!block || lParam < 4) return 0;
        const uint32_t code = wire::ReadU32(block);
        if (code == SF_DA_Requests::MSG_SAVE_CUSTOMER) {
            OnAnswer(block + 4, int(lParam) - 4);
        } else if (const Field* field = ChosenField(); field && field->dictionary == code) {
            // Only the dictionary of the field chosen now: a late one of another field is dropped.
            ResultReader::FillComboFromResult(block + 4, int(lParam) - 4, &m_value, &m_scratch);
        }
        return 0;
    }
    return SwallowEnterEsc<SkinDialog>::WindowProc(msg, wParam, lParam);
}

BOOL SF_DA_BatchEdit::OnCommand(int id, int code) {
    // At CBN_SELCHANGE the box already holds the new selection, so ChosenField sees the new field.
    if (id == IDC_FIELD && code == int(CBN_SELCHANGE)) {
        OnFieldChange();
        return TRUE;
    }
    if (id == IDC_CONFIRM && code == int(BN_CLICKED)) {
        // While a run is on the click is taken but does nothing, so a second run cannot start over
        // the first.
        if (m_row < 0) OnConfirm();
        return TRUE;
    }
    return SwallowEnterEsc<SkinDialog>::OnCommand(id, code);
}

BOOL SF_DA_BatchEdit::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    // The note has no border of its own; its outline is drawn after the background, which would
    // otherwise cover it.
    OutlineControl(dc, *this, IDC_NOTE);
    // Sets the same selection again. In Windows this sends no CBN_SELCHANGE, so OnFieldChange does
    // not run and the value box keeps its content.
    if (m_field.IsCreated()) m_field.SetCurSel(m_field.GetCurSel());
    return TRUE;
}

void SF_DA_BatchEdit::OnMouseMove(UINT flags, Point pt) {
    // Mouse moves over a combo box go to that box, so a move that reaches the dialog means the
    // pointer has left it and its highlight can go.
    for (SkinComboBox* combo : {&m_field, &m_value}) {
        if (combo->IsCreated() && combo->GetHover()) combo->ClearHover();
    }
    SwallowEnterEsc<SkinDialog>::OnMouseMove(flags, pt);
}
