/*
 * Keeps a fee list and at most one dialog on a page. RefreshPage asks for the list by code,
 * OnReply fills it from the answer and passes other codes to OnFeeReply, and clicks and fills
 * share the chosen row in m_chosen.
 */
#include "WX_FeeListPage.h"

#include "ResultReader.h"

namespace {

const ListSetup kFeeListSetup{.columns = {20}, .textBackground = RGB(0, 225, 0)};

}  // namespace

WX_FeeListPage::WX_FeeListPage(const DialogTemplate& tpl) : ModulePage(tpl) {
    AddList(m_list, IDC_FEE_LIST, kFeeListSetup);
    SetLook({.paper = true});
}

WX_FeeListPage::~WX_FeeListPage() {
    // Destroys the window while the dialog object is still whole; the unique_ptr deletes the
    // object only after this body.
    if (m_dialog && m_dialog->IsCreated()) m_dialog->DestroyWindow();
}

BOOL WX_FeeListPage::RefreshPage() {
    SendCodeOnly(MSG_FEE_LIST);
    return TRUE;
}

BOOL WX_FeeListPage::ShowDialog(std::unique_ptr<Dialog> dialog) {
    // The old window must go before the assignment below deletes its object. If Create then fails,
    // the new dialog stays held without a window, which the IsCreated tests allow for.
    if (m_dialog && m_dialog->IsCreated()) m_dialog->DestroyWindow();
    m_dialog = std::move(dialog);
    if (!m_dialog->Create(this)) return FALSE;
    m_dialog->ShowWindow(SW_SHOW);
    return TRUE;
}

void WX_FeeListPage::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_FEE_LIST) {
        ResultReader::FillListFromResult(data, length, &m_list, &m_scratch, &m_chosen);
        return;
    }
    OnFeeReply(code, data, length);
}

void WX_FeeListPage::OnFeeReply(uint32_t, const uint8_t*, int) {}

BOOL WX_FeeListPage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_FEE_LIST && header->code == NM_CLICK) {
        // A click on no row keeps the chosen index.
        TakeSelectedAsCurrent(m_list, &m_chosen);
        *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void WX_FeeListPage::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    StretchToMargins(IDC_FEE_LIST, true, true, cx, cy);
    Invalidate(TRUE);
}
