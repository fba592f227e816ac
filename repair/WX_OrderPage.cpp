/*
 * Loads the dictionaries of a work-order page and keeps its control values. RefreshPage sends the
 * first request, and from then on OnReply drives the chain: a reply fills its combo and triggers
 * the next request, until SendStaffStep finds no staff list left and calls OnChainEnd. The
 * constructor registers the page's controls in maps by id, and the exchange, lookup and text
 * methods work on those maps. An id that was not registered is skipped or yields an empty result.
 */
#include "WX_OrderPage.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "MainLink.h"
#include "SkinLibrary.h"

// In these three senders a null page gives 0 as the reply window.
BOOL WX_OrderPage::RequestOrderTypeList(Wnd* page) {
    return MainLink::SendSimple(MSG_ORDER_TYPE_LIST, page ? page->GetSafeHwnd() : HWND(0));
}

BOOL WX_OrderPage::RequestWorkerList(Wnd* page) {
    return MainLink::SendSimple(MSG_WORKER_LIST, page ? page->GetSafeHwnd() : HWND(0));
}

BOOL WX_OrderPage::RequestConstructorList(Wnd* page) {
    return MainLink::SendSimple(MSG_CONSTRUCTOR_LIST, page ? page->GetSafeHwnd() : HWND(0));
}

// The argument is moved into m_controls, so the body must read the member and not the parameter.
WX_OrderPage::WX_OrderPage(const DialogTemplate& tpl, Controls controls)
    : ModulePage(tpl), m_controls(std::move(controls)) {
    std::vector<int> combos = {IDC_ORDER_TYPE, m_controls.meterTypeCombo, m_controls.meterModelCombo};
    for (const StaffStep& step : m_controls.staff) combos.push_back(step.comboId);
    combos.insert(combos.end(), m_controls.otherCombos.begin(), m_controls.otherCombos.end());
    // Each combo lives behind a unique_ptr, so its address stays fixed while the dialog control is
    // bound to it. A repeated id keeps the first object.
    for (int id : combos) m_combos.emplace(id, std::make_unique<SkinComboBox>());
    for (int id : m_controls.edits) m_texts.emplace(id, QByteArray());
    const QDateTime now = Clock::Now();
    for (int id : m_controls.dates) m_dates.emplace(id, now);
    // Edits outlined, combos selected again after the background so that their text repaints.
    SetLook({.paper = true, .outlined = m_controls.edits, .reselected = combos});
}

SkinComboBox* WX_OrderPage::Combo(int id) {
    auto it = m_combos.find(id);
    return it == m_combos.end() ? nullptr : it->second.get();
}

const SkinComboBox* WX_OrderPage::Combo(int id) const { return const_cast<WX_OrderPage*>(this)->Combo(id); }

// A combo that was not registered is looked up in the dialog itself; if that fails too the result
// is -1, the same as for no selection.
int WX_OrderPage::SelectedData(int id) const {
    const ComboBox* combo = Combo(id);
    if (!combo) combo = GetDlgItemAs<ComboBox>(id);
    return combo ? SelectedItemData(*combo) : -1;
}

QByteArray WX_OrderPage::StoredText(int id) const {
    auto it = m_texts.find(id);
    return it == m_texts.end() ? QByteArray() : it->second;
}

QDateTime WX_OrderPage::StoredDate(int id) const {
    auto it = m_dates.find(id);
    return it == m_dates.end() ? QDateTime() : it->second;
}

// Changes the stored value alone; the edit box keeps its old text until the values are shown.
void WX_OrderPage::SetStoredText(int id, const QByteArray& text) {
    auto it = m_texts.find(id);
    if (it != m_texts.end()) it->second = text;
}

void WX_OrderPage::ClearStoredTexts(const std::vector<int>& ids) {
    for (int id : ids) SetStoredText(id, QByteArray());
}

void WX_OrderPage::ShowStoredTexts(const std::vector<int>& ids) {
    for (int id : ids) {
        const auto it = m_texts.find(id);
        if (it != m_texts.end()) SetDlgItemText(id, it->second);
    }
}

// The combos are bound before the values are exchanged. Edits and dates follow the order of the
// Controls vectors, not the id order of the maps; the constructor has already made an entry for
// each, so the subscripts find existing ones.
void WX_OrderPage::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    for (auto& [id, combo] : m_combos) DDX_Control(dx, id, *combo);
    for (int id : m_controls.edits) DDX_Text(dx, id, m_texts[id]);
    for (int id : m_controls.dates) DDX_DateTimeCtrl(dx, id, m_dates[id]);
}

BOOL WX_OrderPage::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (auto& [id, combo] : m_combos) combo->SetButtonBitmap(strip);
    return TRUE;
}

BOOL WX_OrderPage::RefreshPage() {
    RequestOrderTypeList(this);
    return TRUE;
}

void WX_OrderPage::FillIfEmpty(int comboId, const uint8_t* data, int length) {
    if (SkinComboBox* combo = Combo(comboId)) FillComboOnce(*combo, data, length);
}

// With one staff list, step 0 sends its code, and the reply calls step 1, which is past the end
// and finishes the chain. With no staff list, step 0 finishes it at once.
void WX_OrderPage::SendStaffStep(size_t step) {
    if (step < m_controls.staff.size()) {
        SendSimple(m_controls.staff[step].code);
    } else {
        OnChainEnd();
    }
}

// One request is outstanding at a time, so a reply that never arrives stops the chain before
// OnChainEnd. A combo that already has items does not stop it, because the next request is sent
// either way.
void WX_OrderPage::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_ORDER_TYPE_LIST:
        FillIfEmpty(IDC_ORDER_TYPE, data, length);
        DictRequests::RequestMeterTypeList(this);
        return;
    case DictRequests::MSG_METER_TYPE_LIST:
        FillIfEmpty(m_controls.meterTypeCombo, data, length);
        DictRequests::RequestMeterModelList(this);
        return;
    case DictRequests::MSG_METER_MODEL_LIST:
        FillIfEmpty(m_controls.meterModelCombo, data, length);
        SendStaffStep(0);
        return;
    default:
        break;
    }
    // Staff codes come from the page's Setup, so they are searched for here. They must be
    // distinct: if steps 0 and 1 shared a code, each reply would match step 0 and request step 1
    // again without end.
    for (size_t step = 0; step < m_controls.staff.size(); ++step) {
        if (m_controls.staff[step].code != code) continue;
        FillIfEmpty(m_controls.staff[step].comboId, data, length);
        SendStaffStep(step + 1);
        return;
    }
    OnPageReply(code, data, length);
}

void WX_OrderPage::OnPageReply(uint32_t, const uint8_t*, int) {}

void WX_OrderPage::UpdateNewValueStates(const NewValueFields& f) {
    UpdateData(TRUE);
    const int type = OrderTypeId();
    // Closing all seven first lets the switch name just the fields to open. Going from 1020 to
    // 1030, for example, closes address and position and opens the two user names; with no type
    // chosen (-1) all stay closed.
    for (int id : {f.meterSize, f.userName, f.fullName, f.address, f.position, f.meterType, f.meterModel}) {
        if (Wnd* field = GetDlgItem(id)) field->EnableWindow(FALSE);
    }
    std::vector<int> enabled;
    switch (type) {
    case kMeterChange: enabled = {f.meterType, f.meterModel}; break;
    case kMeterAndSizeChange: enabled = {f.meterSize, f.meterType, f.meterModel}; break;
    case kAddressChange: enabled = {f.address, f.position}; break;
    case kNameChange: enabled = {f.userName, f.fullName}; break;
    default: break;
    }
    for (int id : enabled) {
        if (Wnd* field = GetDlgItem(id)) field->EnableWindow(TRUE);
    }
}
