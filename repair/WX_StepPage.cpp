#include "WX_StepPage.h"

#include "CRuntime.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "ServerAddress.h"
#include "SqlLiteral.h"

#include <algorithm>

namespace {

// The placeholder columns of both lists until the first result table replaces them.
const ListSetup kListSetup{.columns = {20, 100}, .titles = {" ", "内容"}};

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

WX_StepPage::Value WX_StepPage::ComboData(int comboId) {
    return [comboId](const WX_StepPage& page) { return QByteArray::number(page.SelectedData(comboId)); };
}

WX_StepPage::Value WX_StepPage::Quoted(int editId) {
    return [editId](const WX_StepPage& page) { return SqlQuote(page.StoredText(editId)); };
}

WX_StepPage::Value WX_StepPage::Number(int editId) {
    return [editId](const WX_StepPage& page) { return QByteArray::number(CRuntime::Atoi(page.StoredText(editId))); };
}

WX_OrderPage::Controls WX_StepPage::ControlsOf(const Setup& setup) {
    Controls c;
    c.meterTypeCombo = setup.meterTypeCombo;
    c.meterModelCombo = setup.meterModelCombo;
    c.staff = setup.staff;
    c.otherCombos = setup.otherCombos;
    std::vector<int> combos = {IDC_ORDER_TYPE, setup.meterTypeCombo, setup.meterModelCombo};
    for (const StaffStep& step : setup.staff) combos.push_back(step.comboId);
    combos.insert(combos.end(), setup.otherCombos.begin(), setup.otherCombos.end());
    for (const Detail& d : setup.details) {
        if (!Contains(combos, d.control) && !Contains(c.edits, d.control)) c.edits.push_back(d.control);
    }
    for (int id : setup.inputs) {
        if (!Contains(c.edits, id)) c.edits.push_back(id);
    }
    c.dates = setup.dates;
    return c;
}

WX_StepPage::WX_StepPage(const DialogTemplate& tpl, Setup setup)
    : WX_OrderPage(tpl, ControlsOf(setup)), m_setup(std::move(setup)) {
    AddList(m_stepList, IDC_STEP_LIST, kListSetup);
    AddList(m_costList, IDC_COST_LIST, kListSetup);
    SetPageList(m_stepList);
}

WX_StepPage::~WX_StepPage() = default;

// --- the chain and the replies ------------------------------------------------------------

void WX_StepPage::OnChainEnd() {
    ClearOrderDetails();
    UpdateFieldStates();
}

void WX_StepPage::OnPageReply(uint32_t code, const uint8_t* data, int length) {
    if (code == m_setup.listCode) {
        // The listing after a refused action is a reload of the order in hand: it shows that
        // order again over what the clerk typed for it, so the form stays as it was.
        const std::optional<int> inHand = IsTakingReload() ? m_shownOrder : std::nullopt;
        FillPageList(data, length);
        if (!inHand || !ShowOrderAgain(*inHand)) {
            // The order is gone from the step (or none was in hand): a load of nobody forgets
            // the typing along with the details.
            if (inHand) MarkInputSaved();
            if (m_sentNote) SetStoredText(*m_sentNote, QByteArray());
            ClearOrderDetails();
        }
        m_sentNote.reset();
        UpdateFieldStates();
        return;
    }
    if (code == MSG_ORDER_COSTS) {
        ResultReader::FillListFromResult(data, length, &m_costList, &m_scratch, &m_costRow);
        return;
    }
    for (const Action& action : m_setup.actions) {
        if (action.code == code) {
            OnStepActionReply(action, data, length);
            return;
        }
    }
    OnStepPageReply(code, data, length);
}

void WX_StepPage::OnStepPageReply(uint32_t, const uint8_t*, int) {}

// --- the step list and the order in hand ---------------------------------------------------

BOOL WX_StepPage::QueryStepList(bool keepTyping) {
    UpdateData(TRUE);
    RequestBlock block = Request(m_setup.listCode);
    block.AddParam(" " + QByteArray::number(OrderTypeId()));
    if (keepTyping) block.KeepTyping();
    return Send(block);
}

int WX_StepPage::SelectedStepRow() const { return m_stepList.GetNextItem(-1, LVNI_SELECTED); }

void WX_StepPage::OnStepRowClick() {
    if (m_currentRow >= 0 && m_currentRow < m_stepList.GetItemCount()) m_stepList.SetItemText(m_currentRow, 0, QByteArray());
    const int row = SelectedStepRow();
    if (row < 0) {
        m_currentRow = -1;
        ClearOrderDetails();
        UpdateFieldStates();
        return;
    }
    m_currentRow = row;
    m_stepList.SetItemText(row, 0, ">");
    ShowOrderDetails(row);
    RequestOrderCosts(int(LPARAM(m_stepList.GetItemData(row))));
}

BOOL WX_StepPage::ShowOrderDetails(int row) {
    for (const Detail& detail : m_setup.details) {
        const int column = m_stepList.Header().FindColumnByCaption(GbkText::FromUtf8(detail.title));
        if (column < 0) return FALSE;
        const QByteArray cell = m_stepList.GetItemText(row, column);
        SkinComboBox* combo = Combo(detail.control);
        if (!combo) {
            SetStoredText(detail.control, cell);
            continue;
        }
        // Ids as the server sends them: 32-bit, compared whole.
        const uint32_t id = uint32_t(CRuntime::Atoi(cell));
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (uint32_t(combo->GetItemData(i)) == id) {
                combo->SetCurSel(i);
                break;
            }
        }
    }
    UpdateData(FALSE);
    m_shownOrder = int(LPARAM(m_stepList.GetItemData(row)));
    return TRUE;
}

void WX_StepPage::ClearOrderDetails() {
    for (const Detail& detail : m_setup.details) {
        if (!Combo(detail.control)) SetStoredText(detail.control, QByteArray());
    }
    ClearStoredTexts(m_setup.clearedInputs);
    m_costList.DeleteAllItems();
    UpdateData(FALSE);
    m_shownOrder.reset();
}

BOOL WX_StepPage::RequestOrderCosts(int orderId) {
    UpdateData(TRUE);
    return Send(Request(MSG_ORDER_COSTS).AddParam(" " + QByteArray::number(orderId)));
}

bool WX_StepPage::ShowOrderAgain(int orderId) {
    int row = -1;
    for (int i = 0; i < m_stepList.GetItemCount() && row < 0; ++i) {
        if (int(LPARAM(m_stepList.GetItemData(i))) == orderId) row = i;
    }
    if (row < 0) return false;
    m_stepList.SetItemState(-1, 0, LVIS_SELECTED);
    m_stepList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_currentRow = row;
    m_stepList.SetItemText(row, 0, ">");
    if (!ShowOrderDetails(row)) return false;
    RequestOrderCosts(orderId);
    // The inputs a clearing empties go from the stored values as at any listing, while their
    // controls keep what the clerk typed: the next action reads it from there, and a choice of
    // an order, this one again included, is a load that forgets it.
    ClearStoredTexts(m_setup.clearedInputs);
    return true;
}

bool WX_StepPage::SelectedRowIsShownOrder() const {
    const int row = SelectedStepRow();
    return row >= 0 && m_shownOrder && *m_shownOrder == int(LPARAM(m_stepList.GetItemData(row)));
}

// --- actions ------------------------------------------------------------------------------

bool WX_StepPage::SelectedRowIsChosen() {
    if (SelectedStepRow() < 0) return false;
    if (SelectedRowIsShownOrder()) return true;
    // A row highlighted by a listing, or one whose details the pane could not show: the action
    // would go out for an order the clerk has not seen, with the pane's values.
    ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kChooseOrderFirst));
    return false;
}

BOOL WX_StepPage::SendAction(const Action& action) {
    UpdateData(TRUE);
    if (!SelectedRowIsChosen()) return FALSE;
    const int row = SelectedStepRow();
    RequestBlock block = Request(action.code);
    block.AddInt(int(LPARAM(m_stepList.GetItemData(row))));
    block.AddInt(OrderTypeId());
    block.AddInt(EmployeeNumber());
    for (const Value& value : action.values) block.AddParam(value(*this));
    block.AddParam(SqlQuote(StoredText(action.note)));
    block.AddInt(action.mode);
    return Send(block);
}

void WX_StepPage::OnOrderTypeChange() {
    if (!m_setup.typeChangeEmptiesList) return;
    UpdateData(TRUE);
    m_stepList.DeleteAllItems();
    m_currentRow = -1;
    ClearOrderDetails();
    UpdateFieldStates();
}

void WX_StepPage::OnStepActionReply(const Action& action, const uint8_t* data, int length) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    if (!outcome.hasRow) return;
    // The note went with the order the server took: none of it stays for the next one.
    if (outcome.Refused()) {
        m_sentNote.reset();
    } else {
        m_sentNote = action.note;
    }
    if (m_setup.result == ResultForm::Dispatch && !outcome.Refused()) {
        // The server names a document or web page: only a web address is opened.
        ServerAddress::Open(outcome.text, this);
    } else {
        ShowMessage(outcome.title, outcome.text);
    }
    QueryStepList(outcome.Refused());
}

// --- notifications and layout ---------------------------------------------------------------

BOOL WX_StepPage::OnCommand(int id, int code) {
    if (id == IDC_ORDER_TYPE && code == int(CBN_SELCHANGE) && m_setup.typeChangeEmptiesList) {
        OnOrderTypeChange();
        return TRUE;
    }
    if (code == int(BN_CLICKED)) {
        if (id == IDC_QUERY) {
            QueryStepList();
            return TRUE;
        }
        for (const Action& action : m_setup.actions) {
            if (action.button == id) {
                SendAction(action);
                return TRUE;
            }
        }
    }
    return WX_OrderPage::OnCommand(id, code);
}

BOOL WX_StepPage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_STEP_LIST && header->code == NM_CLICK) {
        OnStepRowClick();
        *result = 0;
        return TRUE;
    }
    return WX_OrderPage::OnNotify(id, header, result);
}

void WX_StepPage::OnSize(UINT type, int cx, int cy) {
    WX_OrderPage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_stepList.IsCreated() || !m_costList.IsCreated()) return;
    StretchToMargins(IDC_STEP_LIST, true, false, cx, cy);
    StretchToMargins(IDC_COST_LIST, true, false, cx, cy);
    Invalidate(TRUE);
}
