/*
 * Holds a fee form between its controls and the server. DoDataExchange moves the edit texts and
 * the date between controls and members, SendOnce sends the request a derived dialog builds, and
 * WindowProc unpacks the network reply for the derived OnDialogReply. SendOnce and OnSaveReply
 * share m_pending: a successful send sets it and the answer clears it.
 */
#include "WX_FeeDialog.h"

#include "Clock.h"
#include "DataExchange.h"
#include "Dc.h"
#include "DateTimeCtrl.h"
#include "MainLink.h"
#include "OutcomeRow.h"
#include "SkinDialog.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"
#include "WX_FeeListPage.h"
#include "WireProtocol.h"

WX_FeeDialog::WX_FeeDialog(const DialogTemplate& tpl, WX_FeeListPage* owner, std::vector<int> edits, int date)
    : Dialog(tpl, nullptr), m_owner(owner), m_edits(std::move(edits)), m_dateId(date), m_date(Clock::Now()) {
    // Every edit gets an entry up front, since Text and SetText only look ids up: an unlisted id
    // reads as empty and setting it is ignored. The loop uses m_edits because the parameter has
    // been moved from.
    for (int id : m_edits) m_texts.emplace(id, QByteArray());
}

WX_FeeDialog::~WX_FeeDialog() = default;

// Answers from the map, not from the control, so typing since the last data exchange is not in it.
QByteArray WX_FeeDialog::Text(int id) const {
    auto it = m_texts.find(id);
    return it == m_texts.end() ? QByteArray() : it->second;
}

void WX_FeeDialog::SetText(int id, const QByteArray& text) {
    auto it = m_texts.find(id);
    if (it != m_texts.end()) it->second = text;
}

void WX_FeeDialog::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CATEGORY, m_category);
    for (int id : m_edits) DDX_Text(dx, id, m_texts[id]);
    DDX_DateTimeCtrl(dx, m_dateId, m_date);
}

BOOL WX_FeeDialog::OnInitDialog() {
    if (!Dialog::OnInitDialog()) return FALSE;
    m_category.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    return TRUE;
}

// A category A'B gives 'A''B'. With nothing selected the index is -1, the list is not asked for a
// text, and the result is a pair of quotes.
QByteArray WX_FeeDialog::CategoryLiteral() const {
    const int sel = m_category.GetCurSel();
    const QByteArray name = sel < 0 ? QByteArray() : m_category.GetLBText(sel);
    return "'" + SqlLiteral::DoubleQuotes(name) + "'";
}

BOOL WX_FeeDialog::SendOnce(const RequestBlock& block) {
    // The dialog stays usable while the main window is busy: one save at a time.
    if (m_pending) return FALSE;
    m_pending = MainLink::Send(block) != FALSE;
    return m_pending ? TRUE : FALSE;
}

void WX_FeeDialog::OnSaveReply(const uint8_t* data, int length) {
    // Cleared before the outcome is looked at, so after a refusal the dialog, still open, can send
    // again.
    m_pending = false;
    const OutcomeRow outcome = OutcomeRow::Read(data, length, &m_scratch);
    // Runs for a refusal as well, so the list is requested again whatever the outcome.
    if (m_owner) m_owner->RefreshPage();
    if (outcome.Refused()) {
        // Not done: say why and keep what was typed.
        MainLink::ShowMessage(outcome.title, outcome.text, TRUE);
        return;
    }
    EndDialog(IDOK);
}

LRESULT WX_FeeDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The block opens with a four-byte code and lParam counts the whole block: a length of 10
        // passes on the code and 6 bytes of data. A null or shorter block is dropped, though the
        // message still counts as handled.
        if (block && lParam >= 4) OnDialogReply(wire::ReadU32(block), block + 4, int(lParam) - 4);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

BOOL WX_FeeDialog::OnEraseBkgnd(Dc& dc) {
    Rect r = GetClientRect();
    dc.FillSolidRect(r, kGround);
    // The order matters: the white inset covers all of the ground but a 10-pixel border, and the
    // outlines come last because the white fill would paint over them.
    r.DeflateRect(10, 10);
    dc.FillSolidRect(r, 0xFFFFFF);
    for (int id : m_edits) SkinDialog::OutlineControl(dc, *this, id);
    // Puts back the selection the combo already has, so the choice stays the same; no selection
    // goes back as -1.
    m_category.SetCurSel(m_category.GetCurSel());
    return TRUE;
}

UINT WX_FeeDialog::OnNcHitTest(Point screenPt) { return SkinDialog::DragStripHitTest(*this, screenPt); }

BOOL WX_FeeDialog::OnCommand(int id, int code) {
    if (id == IDC_CLOSE && code == int(BN_CLICKED)) {
        OnCancel();
        return TRUE;
    }
    return Dialog::OnCommand(id, code);
}
