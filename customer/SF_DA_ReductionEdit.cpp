/*
 * Edits one relief record's quantity and note and sends them to the server as a single save. The
 * opener calls SetRecord before the window is created, the exchange moves both fields between
 * controls and members, OnSave builds the request, and OnEditorReply finishes the editor once
 * TakeAnswer accepts the answer.
 */
#include "SF_DA_ReductionEdit.h"

#include "DataExchange.h"
#include "MainLink.h"
#include "SF_DA_Clause.h"
#include "SF_DA_Requests.h"

namespace {

constexpr DlgItemTemplate kReductionItems[] = {
    {-1, CtlKind::Static, "减免水量:", WS_VISIBLE | SS_RIGHT, 12, 42, 40, 9},
    {SF_DA_ReductionEdit::IDC_QUANTITY, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 56, 40, 120, 12},
    {-1, CtlKind::Static, "备注:", WS_VISIBLE | SS_RIGHT, 12, 60, 40, 9},
    {SF_DA_ReductionEdit::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 56, 58, 120, 12},
    {SF_DA_ReductionEdit::IDC_SAVE, CtlKind::Button, "Button1", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 40, 82, 50, 14},
    {SF_DA_ReductionEdit::IDC_CLOSE, CtlKind::Button, "Button2", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 106, 82, 50, 14},
};

}  // namespace

const DialogTemplate SF_DA_ReductionEdit::kTemplate{153, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 196, 108, "",
                                                    PackedItems<kReductionItems>};

const SF_DA_Editor::Config SF_DA_ReductionEdit::kConfig{
    .dialogTemplate = &SF_DA_ReductionEdit::kTemplate,
    .inset = 10,
    .saveId = IDC_SAVE,
    .closeId = IDC_CLOSE,
    .outlined = {IDC_QUANTITY, IDC_NOTE},
    .combos = {},
};

SF_DA_ReductionEdit::SF_DA_ReductionEdit() : SF_DA_Editor(kConfig) {}

SF_DA_ReductionEdit::~SF_DA_ReductionEdit() = default;

void SF_DA_ReductionEdit::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_QUANTITY, m_quantity);
    DDX_Text(dx, IDC_NOTE, m_note);
}

void SF_DA_ReductionEdit::OnSave() {
    // A quantity that is no whole number: the exchange says so and nothing goes out.
    if (!UpdateData(TRUE)) return;
    // The parameters go by position, ending with the mode (0 edit, 1 add). A relief of 12 added
    // for customer 345 goes as 345, 12, user, note, 1.
    RequestBlock block = Request(SF_DA_Requests::MSG_SAVE_RELIEF, SF_DA_Requests::kSaveKind);
    block.AddInt(m_key);
    block.AddInt(m_quantity);
    block.AddParam(SF_DA_Clause::Quoted(MainLink::UserName()));
    block.AddParam(SF_DA_Clause::Quoted(m_note));
    block.AddInt(int(m_mode));
    SendSave(block);
}

// TakeAnswer runs only for the save's own code; when it returns false, Finish is not called.
void SF_DA_ReductionEdit::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    if (code == SF_DA_Requests::MSG_SAVE_RELIEF && TakeAnswer(data, length)) Finish();
}
