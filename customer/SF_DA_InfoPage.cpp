/*
 * Shows one of five views of the container's customer, with the current data in an upper list and
 * the history in a lower one. The container supplies both the customer and the node that selects
 * the view. RefreshView sends one request per list, OnReply sorts the answers by code into the
 * lists, and the edit and add buttons open the editor belonging to the node. Each kind of editor
 * has a slot of its own and a pointer back to the page, through which a finished save refreshes
 * the view. A click in the upper list sets m_currentRow, which decides the record the bank editor
 * opens.
 */
#include "SF_DA_InfoPage.h"

#include "B.h"
#include "CRuntime.h"
#include "CustomerMapLink.h"
#include "Dc.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "SF_DA_BankEdit.h"
#include "SF_DA_BaseEdit.h"
#include "SF_DA_ReductionEdit.h"
#include "SF_DA_WaterTypeEdit.h"
#include "SkinDialog.h"

namespace {

constexpr DlgItemTemplate kInfoPageItems[] = {
    {SF_DA_InfoPage::IDC_TITLE, CtlKind::Static, "客户信息->基本信息", WS_VISIBLE | SS_LEFT, 47, 30, 200, 12},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_GRAYRECT, 47, 43, 570, 1},
    {SF_DA_InfoPage::IDC_EDIT, CtlKind::Button, "编 辑", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 47, 49, 44, 15},
    {SF_DA_InfoPage::IDC_ADD, CtlKind::Button, "增 加", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 97, 49, 44, 15},
    {SF_DA_InfoPage::IDC_DELETE, CtlKind::Button, "删 除", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 147, 49, 44, 15},
    {SF_DA_InfoPage::IDC_MAP, CtlKind::Button, "GPS定位", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 197, 49, 44, 15},
    {SF_DA_InfoPage::IDC_CURRENT_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47, 70, 570,
     210},
    {SF_DA_InfoPage::IDC_HISTORY_LABEL, CtlKind::Static, "历史信息：", WS_VISIBLE | SS_LEFT, 47, 290, 80, 12},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_GRAYRECT, 47, 303, 570, 1},
    {SF_DA_InfoPage::IDC_HISTORY_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47, 309, 570,
     200},
};

constexpr COLORREF kListText = 0x161616;
constexpr COLORREF kListBack = 0xFFFFFF;

}  // namespace

const DialogTemplate SF_DA_InfoPage::kTemplate{144, WS_CHILD, "宋体", 9, 0, 0, 666, 800, "",
                                               PackedItems<kInfoPageItems>};

// A view's node is also the request and reply code of its upper list, and node + 1 is that of its
// history: 7144 fills the bank list and 7145 its history. A new node must therefore leave the
// following number free. The flag marks a record view, shown as caption and value pairs instead of
// a table.
const std::array<SF_DA_InfoPage::View, SF_DA_InfoPage::kViewCount> SF_DA_InfoPage::kViews{{
    {7124, "客户信息->基本信息", true},
    {7134, "客户信息->立户信息", true},
    {7144, "客户信息->银行信息", false},
    {7154, "客户信息->用水类型", false},
    {7164, "客户信息->水量减免", false},
}};

const SF_DA_InfoPage::View* SF_DA_InfoPage::ViewOf(int node) {
    for (const View& v : kViews) {
        if (v.node == node) return &v;
    }
    return nullptr;
}

SF_DA_InfoPage::SF_DA_InfoPage() : ModulePage(kTemplate) {
    // The upper list keeps the template's extended styles until a view shapes it.
    AddList(m_current, IDC_CURRENT_LIST,
            {.pickHeader = true, .gridLines = false, .columns = {120, 200, 120, 200}, .textBackground = kListBack});
    AddList(m_history, IDC_HISTORY_LIST, {.pickHeader = true, .columns = {15}, .textBackground = kListBack});
    SetLook({.paper = true});
}

SF_DA_InfoPage::~SF_DA_InfoPage() {
    // The editors point back to this page, so their windows are destroyed here, while the page's
    // members still exist.
    CloseEditor(m_baseEditor);
    CloseEditor(m_bankEditor);
    CloseEditor(m_waterTypeEditor);
    CloseEditor(m_reductionEditor);
}

BOOL SF_DA_InfoPage::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    m_current.SetTextColor(kListText);
    m_history.SetTextColor(kListText);
    const QByteArray face = GbkText::FromUtf8("宋体");
    // Controls use a font without owning it, so both fonts are members and live as long as the
    // page.
    m_titleFont.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, face);
    m_listFont.CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face);
    for (int id : {IDC_TITLE, IDC_HISTORY_LABEL}) {
        if (Wnd* label = GetDlgItem(id)) label->SetFont(&m_titleFont);
    }
    m_current.SetFont(&m_listFont);
    return TRUE;
}

// Gives nullptr when the page has no parent or the parent is not a B; callers must check before
// using it.
B* SF_DA_InfoPage::Container() const { return dynamic_cast<B*>(GetParent()); }

// Column 0 holds captions in a record view and needs 120, but only the arrow in a table, where 15
// is enough. Grid lines and full-row selection belong to the tables alone; the other extended
// styles are kept as they are.
void SF_DA_InfoPage::ShapeCurrentList(bool record) {
    const DWORD style = m_current.GetExtendedStyle();
    if (record) {
        m_current.SetExtendedStyle(style & ~(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
        m_current.SetColumnWidth(0, 120);
    } else {
        m_current.SetExtendedStyle(style | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        m_current.SetColumnWidth(0, 15);
    }
}

// The node and the customer are read from the container at each call, so both must be set there
// beforehand. For customer 52 on node 7144 this sends 7144 with 52 for the upper list and 7145
// with 52 for the history. Without a container or a known node nothing is sent and the page stays
// as it was.
BOOL SF_DA_InfoPage::RefreshView() {
    B* container = Container();
    const View* view = container ? ViewOf(container->Node()) : nullptr;
    if (!view) return FALSE;
    ShapeCurrentList(view->record);
    SetDlgItemText(IDC_TITLE, GbkText::FromUtf8(view->title));
    // The customer is not checked: -1 goes as "-1".
    const int customer = container->Customer();
    RequestBlock current = Request(uint32_t(view->node));
    current.AddInt(customer);
    // Node 7154 is the one view whose request carries the customer twice, as 52, 52 for customer
    // 52.
    if (view->node == 7154) current.AddInt(customer);
    Send(current);
    RequestBlock history = Request(uint32_t(view->node + 1), 2);
    history.AddInt(customer);
    Send(history);
    // The frame around the upper list depends on the node, so the background is painted again for
    // the new view.
    Invalidate();
    return TRUE;
}

void SF_DA_InfoPage::OnReply(uint32_t code, const uint8_t* data, int length) {
    // The map answer belongs to no view, so it is taken out before the table is searched.
    if (code == CustomerMapLink::MSG_CUSTOMER_GPS) {
        CustomerMapLink::OnCustomerGpsReply(data, length, &m_scratch);
        return;
    }
    for (const View& v : kViews) {
        if (code == uint32_t(v.node)) {
            // The shape of the node shown now, which may have changed since the request.
            B* container = Container();
            const View* now = container ? ViewOf(container->Node()) : nullptr;
            const bool record = now && now->record;
            ShapeCurrentList(record);
            if (record) {
                // The last record's id has a member of its own: the current row stays the user's.
                ResultReader::FillPairListFromResult(data, length, &m_current, &m_scratch, &m_lastRecordId, " ", 2, ":");
            } else {
                ResultReader::FillListFromResult(data, length, &m_current, &m_scratch, &m_currentRow);
            }
            // Only the answer for the upper list activates the page; a history answer just fills
            // its list.
            if (container) container->ActivatePage(GetSafeHwnd());
            return;
        }
        if (code == uint32_t(v.node + 1)) {
            ResultReader::FillListFromResult(data, length, &m_history, &m_scratch, &m_historyRow);
            return;
        }
    }
}

void SF_DA_InfoPage::RequestMap() {
    B* container = Container();
    if (!container) return;
    // No customer chosen yet: nothing to locate.
    if (container->Customer() == -1) return;
    // The page passes itself as the sender; the answer is taken in OnReply under MSG_CUSTOMER_GPS.
    CustomerMapLink::RequestCustomerGps(*this, container->Customer());
}

void SF_DA_InfoPage::OnCurrentListClick() {
    const QByteArray arrow(">");
    // The cell is cleared only if it really holds the arrow, since in a record view it holds a
    // caption that must survive. The range check covers a list refilled with fewer rows.
    if (m_currentRow >= 0 && m_currentRow < m_current.GetItemCount() && m_current.GetItemText(m_currentRow, 0) == arrow) {
        m_current.SetItemText(m_currentRow, 0, QByteArray());
    }
    const int row = m_current.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    m_currentRow = row;
    // In the record views column 0 holds captions: no arrow there.
    if (m_current.GetItemText(row, 0).isEmpty()) m_current.SetItemText(row, 0, arrow);
}

BOOL SF_DA_InfoPage::OnCommand(int id, int code) {
    if (code == BN_CLICKED && id == IDC_MAP) {
        RequestMap();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_EDIT) {
        OnEdit();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_ADD) {
        OnAdd();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_DELETE) return TRUE;
    return ModulePage::OnCommand(id, code);
}

BOOL SF_DA_InfoPage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_CURRENT_LIST && header && header->code == NM_CLICK) {
        OnCurrentListClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void SF_DA_InfoPage::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Sizing can happen before the controls are created, and a minimised page has no area to lay
    // out.
    if (cx <= 0 || cy <= 0 || !m_current.IsCreated() || !GetDlgItem(IDC_TITLE)) return;
    StretchToMargins(IDC_CURRENT_LIST, true, false, cx, cy);
    StretchToMargins(IDC_HISTORY_LIST, true, false, cx, cy);
    Invalidate();
}

BOOL SF_DA_InfoPage::OnEraseBkgnd(Dc& dc) {
    ModulePage::OnEraseBkgnd(dc);
    // The table views of bank records and water-use types are boxed.
    const B* container = Container();
    const int node = container ? container->Node() : -1;
    // The frame is drawn after the base class has painted the background, which would otherwise
    // cover it.
    if (node == 7144 || node == 7154) SkinDialog::FrameControl(dc, *this, IDC_CURRENT_LIST);
    return TRUE;
}

// --- the editors ------------------------------------------------------------------------------

template <class Editor>
void SF_DA_InfoPage::CloseEditor(std::unique_ptr<Editor>& slot) {
    // The window is destroyed while its object is still whole, so the last messages reach the
    // derived editor; only then is the object freed. An empty slot is left alone, and a slot whose
    // window was never created just loses its object.
    if (!slot) return;
    if (slot->IsCreated()) slot->DestroyWindow();
    slot.reset();
}

template <class Editor, class Inputs>
Editor* SF_DA_InfoPage::OpenEditor(std::unique_ptr<Editor>& slot, Inputs inputs) {
    // An earlier editor of the same kind is closed first, along with any edits in it. The page and
    // the inputs must be set before Create, because creation runs OnInitDialog, which already
    // starts the editor's set-up and first request. If creation fails the result is nullptr but
    // the slot keeps the object, so users of a slot also check IsCreated.
    CloseEditor(slot);
    slot = std::make_unique<Editor>();
    slot->SetPage(this);
    inputs(*slot);
    // A pop-up of the page: it floats above the module.
    if (!slot->Create(this)) return nullptr;
    // An editor whose set-up failed cancelled itself and stays hidden.
    if (!slot->EndedInInit()) slot->ShowWindow(SW_SHOW);
    return slot.get();
}

// Picks the editor by node; 7134 has none, so the button does nothing there.
void SF_DA_InfoPage::OnEdit() {
    const B* container = Container();
    const int node = container ? container->Node() : -1;
    if (node == 7124) {
        OpenEditor(m_baseEditor, [](SF_DA_BaseEdit&) {});
    } else if (node == 7144) {
        // The bank editor needs a row chosen by a click, and the remembered index may lie past the
        // end after the list was refilled.
        if (m_currentRow < 0 || m_currentRow >= m_current.GetItemCount()) return;
        const int record = int(m_current.GetItemData(m_currentRow));
        OpenEditor(m_bankEditor, [record](SF_DA_BankEdit& e) { e.SetRecord(record, SF_DA_BankEdit::kEdit); });
    } else if (node == 7154) {
        OpenEditor(m_waterTypeEditor, [](SF_DA_WaterTypeEdit&) {});
    } else if (node == 7164) {
        if (m_current.GetItemCount() < 1) return;
        // The first row's key (column 1) and quantity (column 2).
        const int key = CRuntime::Atoi(m_current.GetItemText(0, 1));
        // Text that does not start with a number reads as 0, so an empty quantity cell opens the
        // editor with 0.
        const int quantity = CRuntime::Atoi(m_current.GetItemText(0, 2));
        OpenEditor(m_reductionEditor,
                   [key, quantity](SF_DA_ReductionEdit& e) { e.SetRecord(key, quantity, SF_DA_ReductionEdit::kEdit); });
    }
}

void SF_DA_InfoPage::OnAdd() {
    const B* container = Container();
    const int node = container ? container->Node() : -1;
    // There is no row to name when adding, so the bank editor gets -1 as its record.
    if (node == 7144) {
        OpenEditor(m_bankEditor, [](SF_DA_BankEdit& e) { e.SetRecord(-1, SF_DA_BankEdit::kAdd); });
    } else if (node == 7164) {
        // The first argument of SetRecord differs by mode: the customer when adding, the key of
        // the first row when editing.
        const int customer = container->Customer();
        OpenEditor(m_reductionEditor,
                   [customer](SF_DA_ReductionEdit& e) { e.SetRecord(customer, 0, SF_DA_ReductionEdit::kAdd); });
    }
}

// Closing an editor only hides it, so a hidden one still has its window and gets the notice too;
// without a held save that changes nothing.
void SF_DA_InfoPage::OnEditorsIdle() {
    if (m_baseEditor && m_baseEditor->IsCreated()) m_baseEditor->OnIdle();
    if (m_bankEditor && m_bankEditor->IsCreated()) m_bankEditor->OnIdle();
    if (m_waterTypeEditor && m_waterTypeEditor->IsCreated()) m_waterTypeEditor->OnIdle();
    if (m_reductionEditor && m_reductionEditor->IsCreated()) m_reductionEditor->OnIdle();
}
