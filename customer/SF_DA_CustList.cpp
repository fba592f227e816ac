/*
 * Fills a list from the answer to the customer query and hands the chosen row's item data to the
 * container as its customer. An answer with rows and a click on a row both end in Choose, which
 * sets the customer and then has the information page refreshed. m_arrowRow carries the marked row
 * from one click to the next.
 */
#include "SF_DA_CustList.h"

#include "B.h"
#include "Dc.h"
#include "GbkText.h"
#include "ResultReader.h"

namespace {

constexpr DlgItemTemplate kCustListItems[] = {
    {SF_DA_CustList::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 0, 0, 300, 80},
};

}  // namespace

const DialogTemplate SF_DA_CustList::kTemplate{142, WS_CHILD, "宋体", 9, 0, 0, 300, 80, "",
                                               PackedItems<kCustListItems>};

SF_DA_CustList::SF_DA_CustList(B* container) : ModulePage(kTemplate), m_container(container) {
    // The narrow column 0 is kept for the arrow.
    AddList(m_list, IDC_LIST, {.pickHeader = true, .columns = {15}, .textBackground = kListBackground});
}

SF_DA_CustList::~SF_DA_CustList() = default;

BOOL SF_DA_CustList::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // Until the first answer the list says it is ready.
    m_list.InsertColumn(1, GbkText::FromUtf8("就绪."), LVCFMT_LEFT, 100);
    return TRUE;
}

void SF_DA_CustList::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_CUSTOMER_QUERY) OnCustomerQueryReply(data, length);
}

void SF_DA_CustList::Choose(int row) {
    if (!m_container) return;
    // The customer must be set before the refresh, because the information page reads it from the
    // container when it builds its requests.
    m_container->SetCustomer(int(m_list.GetItemData(row)));
    m_container->RefreshInfoPage();
}

void SF_DA_CustList::OnCustomerQueryReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_list, &m_scratch, &m_arrowRow);
    // An answer without rows leaves the container's customer as it was.
    if (m_list.GetItemCount() < 1) return;
    // The first customer is the chosen one; it gets no arrow until it is clicked.
    m_arrowRow = 0;
    m_list.EnsureVisible(0, FALSE);
    // Index -1 addresses every row: whatever was selected or focused is cleared first, so that row
    // 0 ends up as the only selected one.
    m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Choose(0);
}

void SF_DA_CustList::OnCustomerClick() {
    // The old arrow goes before the selection is read. The range check is needed because a new
    // answer can leave fewer rows than the remembered index.
    if (m_arrowRow >= 0 && m_arrowRow < m_list.GetItemCount()) m_list.SetItemText(m_arrowRow, 0, QByteArray());
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    m_arrowRow = row;
    m_list.SetItemText(row, 0, ">");
    Choose(row);
}

BOOL SF_DA_CustList::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_LIST && header && header->code == NM_CLICK) {
        OnCustomerClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void SF_DA_CustList::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size message can arrive before the list exists, and a minimised window reports 0 by 0.
    if (cx > 0 && cy > 0 && m_list.IsCreated()) m_list.MoveWindow(0, 0, cx, cy, TRUE);
}

BOOL SF_DA_CustList::OnEraseBkgnd(Dc& dc) {
    // Hidden behind the list as long as the list fills the page.
    dc.FillSolidRect(GetClientRect(), kPageBackground);
    return TRUE;
}
