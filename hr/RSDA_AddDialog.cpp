/*
 * Drives an add dialog by its replies. OnInitDialog asks for the first list; WindowProc matches
 * each WM_NET_REPLY to a step of the chain, fills that step's combo and asks for the next, and
 * hands the add's answer to OnAddReply. Combos and number edits sit in arrays parallel to the
 * Layout's and are matched by index, so both sides must keep the same order. The opener sets
 * m_kind and m_title before the dialog runs, since both are read while it initialises.
 */
#include "RSDA_AddDialog.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "MainLink.h"
#include "OutcomeRow.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

// m_addCode is taken from layout before layout is moved away: the header declares it ahead of
// m_layout, and that order decides, not the order written here.
RSDA_AddDialog::RSDA_AddDialog(const DialogTemplate& tpl, Wnd* parent, Layout layout)
    : SkinDialog(tpl, parent, layout.closeId, 0, layout.cancelId), m_addCode(layout.addCode), m_layout(std::move(layout)) {
    // Each edit has its own allocation, so growing the vector moves only pointers and never a
    // control.
    for (std::size_t i = 0; i < m_layout.numberEdits.size(); ++i) m_numbers.push_back(std::make_unique<NumberEdit>());
}

SkinComboBox& RSDA_AddDialog::Combo(int id) {
    for (std::size_t i = 0; i < m_combos.size(); ++i) {
        if (m_layout.chain[i].comboId == id) return m_combos[i];
    }
    return m_combos[0];
}

int RSDA_AddDialog::ComboId(int id) {
    const SkinComboBox& combo = Combo(id);
    if (!combo.IsCreated()) return -1;
    const int sel = combo.GetCurSel();
    return sel < 0 ? -1 : int(LPARAM(combo.GetItemData(sel)));
}

// An invalid value counts as too early. The upper limit is a midnight, so 2999-12-30 08:00 is cut
// back to 00:00 of that day.
QDateTime RSDA_AddDialog::ClampDate(const QDateTime& value) {
    const QDateTime earliest(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime latest(QDate(2999, 12, 30), QTime(0, 0));
    if (!value.isValid() || value < earliest) return earliest;
    if (value > latest) return latest;
    return value;
}

QByteArray RSDA_AddDialog::DayLiteral(const QDate& day) {
    return QString::asprintf("'%d-%d-%d'", day.year(), day.month(), day.day()).toLatin1();
}

int RSDA_AddDialog::Number(const QByteArray& text) { return CRuntime::Atoi(text); }

void RSDA_AddDialog::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    for (std::size_t i = 0; i < m_combos.size(); ++i) DDX_Control(dx, m_layout.chain[i].comboId, m_combos[i]);
    for (std::size_t i = 0; i < m_numbers.size(); ++i) DDX_Control(dx, m_layout.numberEdits[i], *m_numbers[i]);
}

BOOL RSDA_AddDialog::OnInitDialog() {
    m_frameTitle = m_title;
    // Without its close button the dialog cannot be closed as the user knows it.
    if (!SkinDialog::OnInitDialog()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (SkinComboBox& combo : m_combos) combo.SetButtonBitmap(strip);
    for (auto& edit : m_numbers) edit->m_allowPoint = 0;
    AskList(0);
    return TRUE;
}

// A step past the chain is how it ends: after the third combo (index 2) step 3 arrives here and
// nothing is sent.
void RSDA_AddDialog::AskList(int step) {
    if (step < 0 || step >= int(m_layout.chain.size())) return;
    MainLink::SendSimple(m_layout.chain[std::size_t(step)].code, GetSafeHwnd(), uint32_t(m_kind));
}

BOOL RSDA_AddDialog::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    for (int id : m_layout.outlined) OutlineControl(dc, *this, id);
    // The skinned boxes paint their text again over the fresh background.
    for (SkinComboBox& combo : m_combos) {
        if (combo.IsCreated()) combo.SetCurSel(combo.GetCurSel());
    }
    return TRUE;
}

void RSDA_AddDialog::ClampPicker(QDateTime& value, int id) {
    value = ClampDate(value);
    if (auto* picker = GetDlgItemAs<DateTimeCtrl>(id)) picker->SetTime(value);
}

void RSDA_AddDialog::SetOkEnabled(bool enabled) {
    if (Wnd* ok = GetDlgItem(m_layout.okId)) ok->EnableWindow(enabled ? TRUE : FALSE);
}

void RSDA_AddDialog::SendAdd(const RequestBlock& block) {
    SetOkEnabled(false);
    if (!MainLink::Send(block)) SetOkEnabled(true);
}

void RSDA_AddDialog::OnAddReply(const uint8_t* data, int length) {
    // Enabled before the answer is judged, so each outcome that keeps the dialog open leaves 确定
    // usable.
    SetOkEnabled(true);
    const OutcomeRow answer = OutcomeRow::Read(data, length, &m_scratch);
    // The opener holds the modal flag for the dialog's whole run: the boxes leave it alone.
    if (!answer.hasRow) {
        MainLink::ShowMessage(GbkText::FromUtf8("异常"), GbkText::FromUtf8("  未知错误."), FALSE);
        return;
    }
    MainLink::ShowMessage(answer.title, answer.text, FALSE);
    if (answer.result >= 0) EndDialog(IDOK);
}

void RSDA_AddDialog::OnOtherReply(uint32_t, const uint8_t*, int) {}

LRESULT RSDA_AddDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NET_REPLY) return SkinDialog::WindowProc(msg, wParam, lParam);
    const auto* reply = reinterpret_cast<const uint8_t*>(wParam);
    if (!reply || lParam < 4) return 0;
    const uint32_t code = wire::ReadU32(reply);
    const uint8_t* data = reply + 4;
    // lParam counts the code's 4 bytes too: a reply of 20 carries 16 bytes of data, one of 4
    // carries none.
    const int length = int(lParam) - 4;
    // The chain is searched first: a code found there never reaches OnAddReply or OnOtherReply.
    for (std::size_t i = 0; i < m_combos.size(); ++i) {
        if (m_layout.chain[i].code != code) continue;
        // Emptied even by an answer that fills nothing; the chain goes on regardless.
        m_combos[i].ResetContent();
        ResultReader::FillComboFromResult(data, length, &m_combos[i], &m_scratch);
        AskList(int(i) + 1);
        return 0;
    }
    if (code == m_addCode) {
        OnAddReply(data, length);
    } else {
        OnOtherReply(code, data, length);
    }
    return 0;
}

BOOL RSDA_AddDialog::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && IsTopLevel()) {
        // TRUE consumes the message: Enter is not passed on to the base class.
        if (msg.wParam == VK_RETURN) return TRUE;
        if (msg.wParam == VK_ESCAPE) {
            OnCancel();
            return TRUE;
        }
    }
    return SkinDialog::PreTranslateMessage(msg);
}

// Only okId is handled here; the close and cancel ids were given to SkinDialog in the constructor.
BOOL RSDA_AddDialog::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == m_layout.okId) {
        OnConfirm();
        return TRUE;
    }
    return SkinDialog::OnCommand(id, code);
}
