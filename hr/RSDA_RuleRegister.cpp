/*
 * Keeps a server-held list of entries in step with the user's changes. Opening the dialog requests
 * the list, and adding or deleting sends a request whose answer leads to a fresh list request, so
 * the rows are not edited locally. Load, Add and Delete build their requests with EntryBlock,
 * which puts in this window's handle. The answers arrive in WindowProc as WM_NET_REPLY and are
 * told apart by the codes of the Variant.
 */
#include "RSDA_RuleRegister.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "Dlg_Date.h"
#include "Dlg_Input.h"
#include "Dlg_MultiChoose.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "SqlLiteral.h"
#include "WireProtocol.h"

namespace {

QByteArray RuleText(const char* utf8) { return GbkText::FromUtf8(utf8); }

}  // namespace

// The variant is kept by reference, so the caller must pass one that outlives the dialog, such as
// a static constant.
RSDA_RuleRegister::RSDA_RuleRegister(const DialogTemplate& tpl, Wnd* parent, const Variant& variant)
    : SkinDialog(tpl, parent, IDC_CLOSE), m_variant(variant) {}

void RSDA_RuleRegister::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    if (m_variant.subjectLine) DDX_Text(dx, IDC_SUBJECT, m_subject);
}

BOOL RSDA_RuleRegister::OnInitDialog() {
    m_frameTitle = m_title;
    const BOOL closeReady = SkinDialog::OnInitDialog();
    const ListSetup setup{.pickHeader = true, .columns = {20}};
    setup.ApplyHeader(m_list);
    // Apply is tested first, so the list is set up even when the close button failed. Either
    // failure ends the dialog before a request goes out.
    if (!setup.Apply(m_list, *this, IDC_LIST) || !closeReady) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    Load();
    return TRUE;
}

// The note is quoted here but the time goes in as given, so the caller must pass it as a finished
// SQL literal: Add quotes it and Delete passes an empty one.
RequestBlock RSDA_RuleRegister::EntryBlock(uint32_t code, int recordId, const QByteArray& note, int rule, int quantity,
                                           const QByteArray& time, int mode) const {
    RequestBlock block(uint32_t(m_kind), GetSafeHwnd(), code);
    block.AddInt(recordId).AddInt(m_owner).AddInt(m_third).AddParam("1");
    block.AddParam(SqlQuote(note)).AddInt(rule).AddInt(quantity).AddParam(time);
    block.AddParam(MainLink::EmployeeText()).AddInt(mode);
    return block;
}

void RSDA_RuleRegister::Load() {
    MainLink::Send(EntryBlock(m_variant.listCode, -1, {}, -1, 0, m_variant.listTime, 1));
}

void RSDA_RuleRegister::Add() {
    // A dialog opened from this one runs under the flag its opener holds.
    Dlg_MultiChoose choose(this);
    choose.m_title = RuleText(m_variant.choosePrompt);
    choose.m_labels = {RuleText(m_variant.chooseLabel)};
    choose.m_codes = {QByteArray::number(m_variant.rulesCode)};
    choose.m_kind = m_kind + 1;
    // m_codes goes in holding the code of the rule list and comes back holding the chosen id. An
    // empty list and "-1" both count as no choice.
    if (choose.DoModal() != IDOK || choose.m_codes.value(0, "-1") == "-1") return;
    const int rule = CRuntime::Atoi(choose.m_codes[0]);

    Dlg_Input quantityInput(this);
    quantityInput.m_prompt = RuleText("请输入数量：");
    quantityInput.m_value = "1";
    if (quantityInput.DoModal() != IDOK) return;
    const int quantity = CRuntime::Atoi(quantityInput.m_value);

    Dlg_Date date(this);
    date.m_title = RuleText("请输入发生时间：");
    date.m_date = Clock::Now();
    if (date.DoModal() != IDOK) return;
    const QDate d = date.m_date.date();
    const QTime t = date.m_date.time();
    // The parts are not zero-padded: 5 March 2024, 09:07:00 becomes "2024-3-5 9:7:0".
    const QByteArray time =
        QString::asprintf("%d-%d-%d %d:%d:%d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()).toLatin1();

    Dlg_Input noteInput(this);
    noteInput.m_prompt = RuleText("请输入备注：");
    if (noteInput.DoModal() != IDOK) return;

    MainLink::Send(EntryBlock(m_variant.addCode, -1, noteInput.m_value, rule, quantity, SqlQuote(time), 2));
}

void RSDA_RuleRegister::Delete() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    const int id = int(m_list.GetItemData(row));
    // Item data holds the record id; a row without a positive one has nothing to delete on the
    // server.
    if (id <= 0) return;
    MainLink::Send(EntryBlock(m_variant.deleteCode, id, {}, -1, 0, "''", 3));
}

void RSDA_RuleRegister::OnAnswer(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) return;
    // Cell 0 is the result, cells 1 and 2 the title and text of a refusal. The list is reloaded
    // after a refusal too.
    if (CRuntime::Atoi(cells.value(0)) <= 0) MainLink::ShowMessage(cells.value(1), cells.value(2), FALSE);
    Load();
}

LRESULT RSDA_RuleRegister::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NET_REPLY) return SkinDialog::WindowProc(msg, wParam, lParam);
    const auto* block = reinterpret_cast<const uint8_t*>(wParam);
    // The first four bytes are the request code, so a shorter block cannot be matched and is
    // dropped.
    if (!block || lParam < 4) return 0;
    const uint32_t code = wire::ReadU32(block);
    const uint8_t* data = block + 4;
    const int length = int(lParam) - 4;
    if (code == m_variant.listCode) {
        ResultReader::FillListFromResult(data, length, &m_list, &m_scratch, &m_currentRow);
    } else if (code == m_variant.addCode || code == m_variant.deleteCode) {
        OnAnswer(data, length);
    }
    return 0;
}

BOOL RSDA_RuleRegister::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_ADD) {
            Add();
            return TRUE;
        }
        if (id == IDC_DELETE) {
            Delete();
            return TRUE;
        }
    }
    return SkinDialog::OnCommand(id, code);
}
