/*
 * Drives a step dialog from its configuration: the code of a reply decides whether it belongs to a
 * chain link, the record, an action or the subclass. The record is asked for after the chain's
 * lists are filled, so its cells can be matched against combo items. SendStepAction reads and
 * checks the fields, sends them and notes an input mark under the action's code; the answer finds
 * that mark by code and settles what counts as saved. SetInputs has to come before the window is
 * created, since set-up reads the step flag, and StartStep after it, since requests carry the
 * window handle.
 */
#include "YKBZ_StepDialog.h"

#include "CRuntime.h"
#include "Clock.h"
#include "ComboSelect.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "ResultReader.h"
#include "ServerAddress.h"
#include "ServerDateTime.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"
#include "WireProtocol.h"
#include "YKBZ_List.h"

#include <algorithm>

// The configuration is kept by reference, so it has to outlive the dialog.
YKBZ_StepDialog::YKBZ_StepDialog(const Config& config)
    : SkinDialog(*config.dialogTemplate, nullptr, config.closeId, 0, config.cancelId), m_config(config) {
    m_frameTitle = GbkText::FromUtf8(config.caption);
}

YKBZ_StepDialog::~YKBZ_StepDialog() = default;

// The list pointer is borrowed and used whenever an answer arrives, so the list must live as long
// as the dialog or be null.
void YKBZ_StepDialog::SetInputs(const Inputs& inputs) {
    m_list = inputs.list;
    m_businessNumber = inputs.businessNumber;
    m_stepFlag = inputs.stepFlag;
    m_moduleId = inputs.moduleId;
}

// --- set-up ---------------------------------------------------------------------------------

BOOL YKBZ_StepDialog::OnInitDialog() {
    // Unlike the small dialogs, a step whose skin or controls cannot be set up does not open.
    if (!SkinDialog::OnInitDialog() || !SetupStepControls()) {
        m_endedInInit = true;
        OnCancel();
        return TRUE;
    }
    ApplyViewOnly();
    MarkInputSaved();  // the set-up is no edit of the user's
    return TRUE;
}

BOOL YKBZ_StepDialog::SetUpCombo(SkinComboBox& combo, int id) {
    // The IsCreated test lets a combo that is already subclassed pass through again without a
    // second subclassing.
    if (!combo.IsCreated() && !combo.SubclassDlgItem(id, this)) return FALSE;
    return combo.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
}

void YKBZ_StepDialog::ApplyViewOnly() {
    if (m_stepFlag > 0) return;
    for (int id : m_config.viewOnlyDisabled) {
        if (Wnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
    }
}

// --- the chain --------------------------------------------------------------------------------

BOOL YKBZ_StepDialog::StartStep() {
    // With an empty chain and LoadsRecord false, nothing is sent here, and afterLoad does not
    // start either, as it waits for the record.
    if (!m_config.chain.empty()) {
        SendLink(m_config.chain.front());
    } else if (LoadsRecord()) {
        RequestStepRecord();
    }
    return TRUE;
}

void YKBZ_StepDialog::SendLink(const ChainLink& link) {
    // A link's own function must send its request for this dialog, because the chain moves on only
    // when a reply with the link's code reaches this window.
    if (link.request) {
        link.request(this, kKind);
    } else {
        MainLink::SendSimple(link.code, GetSafeHwnd(), kKind);
    }
}

BOOL YKBZ_StepDialog::RequestStepRecord() {
    RequestBlock block(kKind, GetSafeHwnd(), m_config.loadCode);
    block.AddInt(m_businessNumber);
    block.AddInt(m_moduleId);
    // The dialog shows this one record all its life: every load of it is a reload.
    return MainLink::Send(block.KeepTyping());
}

LRESULT YKBZ_StepDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The block starts with a 4-byte code and the data follows: an lParam of 20 leaves 16 data
        // bytes. A block too short for the code is dropped.
        if (block && lParam >= 4) OnStepReply(wire::ReadU32(block), block + 4, int(lParam) - 4);
        return 0;
    }
    return SkinDialog::WindowProc(msg, wParam, lParam);
}

void YKBZ_StepDialog::OnStepReply(uint32_t code, const uint8_t* data, int length) {
    // A dictionary or list of the chain: filled, then the next request.
    for (const std::vector<ChainLink>* links : {&m_config.chain, &m_config.afterLoad}) {
        // Links are matched before the load code and the actions, and the first match ends the
        // search. A code used in two places would therefore be handled at the first one, so codes
        // should differ across the configuration.
        for (size_t i = 0; i < links->size(); ++i) {
            const ChainLink& link = (*links)[i];
            if (link.code != code) continue;
            if (link.fillsCombo != 0) {
                // A missing combo skips the filling but not the rest of the chain.
                if (auto* combo = GetDlgItemAs<ComboBox>(link.fillsCombo)) {
                    ResultReader::FillComboFromResult(data, length, combo, &m_scratch);
                }
            } else {
                OnOwnReply(code, data, length);
            }
            // With two chain links, the reply to link 0 sends link 1, and the reply to link 1 asks
            // for the record. The last link of afterLoad sends nothing more. Asking for a link's
            // code again later also runs the links behind it again.
            if (i + 1 < links->size()) {
                SendLink((*links)[i + 1]);
            } else if (links == &m_config.chain && LoadsRecord()) {
                RequestStepRecord();
            }
            return;
        }
    }
    if (code == m_config.loadCode) {
        OnStepRecord(data, length);
        return;
    }
    // The first entry with the code takes the answer, so its answer kind and its ending apply.
    for (const Action& action : m_config.actions) {
        if (action.code != code) continue;
        switch (action.answer) {
        case AnswerKind::kReview: OnStepAnswer(action, data, length); break;
        case AnswerKind::kCompletion: OnCompletionAnswer(action, data, length); break;
        case AnswerKind::kPrint: OnPrintAnswer(data, length); break;
        }
        return;
    }
    OnOwnReply(code, data, length);
}

void YKBZ_StepDialog::OnOwnReply(uint32_t, const uint8_t*, int) {}

void YKBZ_StepDialog::OnStepRecord(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        // No record: the dialog ends without a word.
        OnCancel();
        return;
    }
    // ReadRecord sets the step's fields, and UpdateData(FALSE) then carries them to the controls;
    // the order cannot be swapped.
    ReadRecord(cells);
    // A reload (the request keeps the typing): the fields the user changed since the last save
    // keep what the user typed.
    UpdateData(FALSE);
    if (!m_config.afterLoad.empty()) SendLink(m_config.afterLoad.front());
}

// --- actions ---------------------------------------------------------------------------------

BOOL YKBZ_StepDialog::SendStepAction(const Action& action) {
    // FALSE means the action was unwanted or its fields were refused. TRUE does not prove a
    // sending: a failed send returns it too.
    if (!ActionWanted(action)) return FALSE;
    if (action.answer == AnswerKind::kPrint) return SendPrint(action);
    // A whole-number field that does not read stops the action here.
    if (!UpdateData(TRUE)) return FALSE;
    if (!CheckFields()) return FALSE;
    RequestBlock block(kKind, GetSafeHwnd(), action.code);
    // The module id and the mode are added here, so AddActionParams adds just what stands between
    // them.
    block.AddInt(m_moduleId);
    AddActionParams(block, action);
    block.AddInt(ModeOf(action));
    if (action.holdUntilAnswer) {
        if (Wnd* button = GetDlgItem(action.buttonId)) button->EnableWindow(FALSE);
        m_held.push_back(action.code);
    }
    // The answer decides what follows; a request that did not go has no answer to wait for.
    if (!MainLink::Send(block)) {
        ReleaseHeld(action);
        return TRUE;
    }
    // The mark covers the input as sent. What the user types while the answer is awaited lies
    // after it and stays unsaved.
    m_sentEdits.emplace_back(action.code, CurrentInputMark());
    return TRUE;
}

BOOL YKBZ_StepDialog::SendPrint(const Action& action) {
    RequestBlock block(kKind, GetSafeHwnd(), action.code);
    block.AddInt(m_businessNumber);
    MainLink::Send(block);
    return TRUE;
}

QDateTime YKBZ_StepDialog::ActionDate(const QDateTime& field) const {
    if (!m_config.dayWithPressTime) return field;
    // A field holding 5 March 00:00, sent at 14:07:30, goes out as 5 March 14:07:30.
    return QDateTime(field.date(), Clock::Now().time());
}

void YKBZ_StepDialog::ReleaseHeld(const Action& action) {
    const auto it = std::find(m_held.begin(), m_held.end(), action.code);
    // An action that holds nothing leaves here, so an answer does not enable a button that was
    // disabled for another reason, such as view-only.
    if (it == m_held.end()) return;
    m_held.erase(it);
    if (Wnd* button = GetDlgItem(action.buttonId)) button->EnableWindow(TRUE);
}

void YKBZ_StepDialog::TakeSentEdits(const Action& action, bool saved) {
    // Finds the oldest entry of this code: if an action was sent twice, the first answer settles
    // the first sending.
    const auto it = std::find_if(m_sentEdits.begin(), m_sentEdits.end(),
                                 [&action](const auto& sent) { return sent.first == action.code; });
    if (it != m_sentEdits.end()) {
        // A failed action just drops its mark, so the user's changes still count as unsaved.
        if (saved) MarkInputSaved(it->second);
        m_sentEdits.erase(it);
    }
    if (saved) OnActionSaved(action);
}

void YKBZ_StepDialog::OnStepAnswer(const Action& action, const uint8_t* data, int length) {
    ReleaseHeld(action);
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        TakeSentEdits(action, false);
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), TRUE);
        return;
    }
    const int result = CRuntime::Atoi(cells.value(0));
    // Settled before the message, so the dialog's unsaved state is already right while the message
    // shows.
    TakeSentEdits(action, result > 0);
    MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
    if (result <= 0) return;
    if (m_list) m_list->QueryList();
    if (EndsOnSuccess(action)) OnOK();
}

void YKBZ_StepDialog::OnCompletionAnswer(const Action& action, const uint8_t* data, int length) {
    ReleaseHeld(action);
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    // Cell 0 is the result: "1" counts as saved, "0" or no row at all as failed. Cell 2 holds the
    // message text on failure and the address on success.
    const bool saved = !cells.isEmpty() && CRuntime::Atoi(cells.value(0)) > 0;
    TakeSentEdits(action, saved);
    if (cells.isEmpty()) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), TRUE);
        return;
    }
    if (!saved) {
        MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
        return;
    }
    if (m_list) m_list->QueryList();
    // An action that does not end the dialog stops here, without opening the address.
    if (!EndsOnSuccess(action)) return;
    // Ending only hides the dialog, so it can still be passed to Open afterwards.
    OnOK();
    // Only a web address is opened; anything else is shown as text.
    ServerAddress::Open(cells.value(2), this);
}

void YKBZ_StepDialog::OnPrintAnswer(const uint8_t* data, int length) {
    // No button is released here, because SendStepAction branches off to SendPrint before it holds
    // one.
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), TRUE);
        return;
    }
    if (CRuntime::Atoi(cells.value(0)) <= 0) {
        MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
        return;
    }
    ServerAddress::Open(cells.value(2), this);
}

BOOL YKBZ_StepDialog::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        for (const Action& action : m_config.actions) {
            if (action.buttonId == id) {
                // The click counts as handled even when the action was refused, so the base class
                // does not see it.
                SendStepAction(action);
                return TRUE;
            }
        }
    }
    return SkinDialog::OnCommand(id, code);
}

BOOL YKBZ_StepDialog::PreTranslateMessage(MSG& msg) {
    // Caught before the focused control gets the key, so Esc ends the dialog from inside an edit
    // or a combo too.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        OnCancel();
        return TRUE;
    }
    return SkinDialog::PreTranslateMessage(msg);
}

// --- painting and the mouse ---------------------------------------------------------------

BOOL YKBZ_StepDialog::OnEraseBkgnd(Dc& dc) {
    // The background comes first, or it would cover the frames.
    SkinDialog::OnEraseBkgnd(dc);
    for (int id : m_config.outlined) OutlineControl(dc, *this, id);
    // The skinned combos paint their text over the fresh background.
    for (int id : m_config.combos) {
        if (auto* combo = GetDlgItemAs<ComboBox>(id)) combo->SetCurSel(combo->GetCurSel());
    }
    return TRUE;
}

void YKBZ_StepDialog::OnMouseMove(UINT flags, Point pt) {
    for (int id : m_config.combos) {
        auto* combo = GetDlgItemAs<SkinComboBox>(id);
        // A mouse move that reaches the dialog itself means the pointer has left the combos, so a
        // highlight still set is removed.
        if (combo && combo->GetHover()) combo->ClearHover();
    }
    SkinDialog::OnMouseMove(flags, pt);
}

// --- helpers -------------------------------------------------------------------------------

bool YKBZ_StepDialog::CheckLength(int controlId, const QByteArray& text) {
    // Counts bytes, not characters. A Chinese character takes two bytes in GBK, so 24 of them pass
    // with 48 bytes and 25 are refused with 50.
    if (text.size() <= kMaxTextBytes) return true;
    Refuse(controlId, "长度不能超过50字节", "太长");
    return false;
}

void YKBZ_StepDialog::Refuse(int controlId, const char* utf8Text, const char* utf8Caption) {
    MessageBox(this, GbkText::FromUtf8(utf8Text), GbkText::FromUtf8(utf8Caption), MB_OK | MB_ICONEXCLAMATION);
    if (Wnd* control = GetDlgItem(controlId)) control->SetFocus();
}

void YKBZ_StepDialog::SelectByText(ComboBox& combo, const QByteArray& text) {
    ComboSelect::ByText(combo, text, ComboSelect::Rule{.startAfter = 0, .fallback = 0});
}

int YKBZ_StepDialog::SelectedData(const ComboBox& combo) {
    const int sel = combo.GetCurSel();
    // Item data is narrowed to int, so the values stored in the items have to fit one.
    return sel < 0 ? -1 : int(combo.GetItemData(sel));
}

QDateTime YKBZ_StepDialog::ReadDate(const QByteArray& cell) { return ServerDateTime::ReadOr(cell, Clock::Now()); }

// The text it's becomes 'it''s'. The outer quotes are included, so callers add none.
QByteArray YKBZ_StepDialog::TextLiteral(const QByteArray& text) { return '\'' + SqlLiteral::DoubleQuotes(text) + '\''; }

QByteArray YKBZ_StepDialog::DateLiteral(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    // Nine hours, five minutes and no seconds on 5 March 2024 give '2024-3-5 9:5:0'. The result is
    // plain ASCII, so toLatin1 loses nothing.
    return QString::asprintf("'%d-%d-%d %d:%d:%d'", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second())
        .toLatin1();
}

QByteArray YKBZ_StepDialog::OperatorLiteral() { return TextLiteral(MainLink::UserName()); }
