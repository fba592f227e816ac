/*
 * Drives a page of code tables from the sheet alone, with lists, records and current rows kept in
 * parallel vectors under the sheet's table index. Loads run from LoadTable through OnReply to
 * OnTableData, which asks for the next table. A row click runs from OnNotify through OnSelectRow
 * to CopyRow and fills the record; a save runs from OnCommand through SaveRecord, and its answer
 * starts a reload in OnSaveResult. The records stand between screen and server, so code must pull
 * with UpdateData(TRUE) before reading them and push with UpdateData(FALSE) after changing them.
 */
#include "CodeTablePage.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "ServerDateTime.h"
#include "SqlLiteral.h"

#include <QString>

#include <cstring>

namespace {

// Blanks (the space character only) off both ends.
QByteArray TrimBlanks(const QByteArray& text) {
    // The two ends close in on each other: "  12 " gives begin 2 and end 4, hence "12". Text of
    // blanks alone ends with begin equal to end and yields an empty result.
    int begin = 0;
    int end = int(text.size());
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.mid(begin, end - begin);
}

// Always two decimals, so 12.5 becomes "12.50"; used both for cells copied into a record and for
// amounts sent.
QByteArray FormatAmount(double value) { return QString::asprintf("%.2f", value).toLatin1(); }

}  // namespace

// The page keeps a reference to the sheet, not a copy, so the sheet must outlive the page and keep
// its tables and fields unchanged in number and order.
CodeTablePage::CodeTablePage(const DialogTemplate& tpl, const CodeTableSheet& sheet)
    : ModulePage(tpl), m_sheet(sheet) {
    const size_t n = sheet.tables.size();
    m_currentRows.assign(n, -1);
    m_records.resize(n);
    for (size_t t = 0; t < n; ++t) {
        // Each list is its own heap object, so the reference handed out below stays valid while
        // m_lists grows.
        m_lists.push_back(std::make_unique<SkinListCtrl>());
        AddList(*m_lists.back(), sheet.tables[t].list);
        SortOnHeaderClick(*m_lists.back());
        m_records[t].resize(sheet.tables[t].fields.size());
        // Dates start at now, as a cleared record has them.
        for (FieldValue& v : m_records[t]) v.date = Clock::Now();
    }
    SetLook({.paper = true, .outlined = sheet.outlined});
}

CodeTablePage::~CodeTablePage() = default;

// Compares the bytes exactly and returns the first match; `word` must not be null.
int CodeTablePage::FindTable(const char* word) const {
    for (int t = 0; t < TableCount(); ++t) {
        if (std::strcmp(m_sheet.tables[size_t(t)].word, word) == 0) return t;
    }
    return -1;
}

// Searches the tables in sheet order, so a control id used twice would find only its first field.
// The pointer stays valid for the page's life, because the records are sized once in the
// constructor.
CodeTablePage::FieldValue* CodeTablePage::Field(int control) {
    for (size_t t = 0; t < m_records.size(); ++t) {
        const std::vector<CodeField>& fields = m_sheet.tables[t].fields;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (fields[f].control == control) return &m_records[t][f];
        }
    }
    return nullptr;
}

const CodeTablePage::FieldValue* CodeTablePage::Field(int control) const {
    return const_cast<CodeTablePage*>(this)->Field(control);
}

int CodeTablePage::TableOfList(int listId) const {
    for (int t = 0; t < TableCount(); ++t) {
        if (m_sheet.tables[size_t(t)].list == listId) return t;
    }
    return -1;
}

void CodeTablePage::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    for (size_t t = 0; t < m_records.size(); ++t) {
        const std::vector<CodeField>& fields = m_sheet.tables[t].fields;
        for (size_t f = 0; f < fields.size(); ++f) {
            FieldValue& v = m_records[t][f];
            // Number travels as plain text like Text: typed amounts are not reformatted here, only
            // those copied from a row.
            switch (fields[f].kind) {
            case CodeField::Kind::Text:
            case CodeField::Kind::Number: DDX_Text(dx, fields[f].control, v.text); break;
            case CodeField::Kind::Flag: DDX_Check(dx, fields[f].control, v.flag); break;
            case CodeField::Kind::Date: DDX_DateTimeCtrl(dx, fields[f].control, v.date); break;
            }
        }
    }
}

BOOL CodeTablePage::RefreshPage() { return LoadTable(0); }

BOOL CodeTablePage::LoadTable(int table) { return LoadTable(table, false); }

// The range check also ends the load chain, since a `next` of -1 returns here with nothing sent. A
// `next` leading back to an earlier table would keep the requests going round.
BOOL CodeTablePage::LoadTable(int table, bool keepRecords) {
    if (table < 0 || table >= TableCount()) return FALSE;
    const CodeTable& t = m_sheet.tables[size_t(table)];
    RequestBlock block = Request(t.loadCode);
    if (t.loadForm != CodeTable::LoadForm::CodeOnly) block.AddWord(uint32_t(EmployeeNumber()));
    // A load empties its table's record whole (a re-showing, the reload after a kept save); the
    // reload after a refused save is marked and leaves every record as the clerk left it.
    if (keepRecords) block.KeepTyping();
    return Send(block);
}

// The first table in sheet order that owns the code takes the reply, so codes must be unique
// across the sheet. The test for 0 keeps a table without a save from claiming a reply with code 0.
void CodeTablePage::OnReply(uint32_t code, const uint8_t* data, int length) {
    for (int t = 0; t < TableCount(); ++t) {
        const CodeTable& table = m_sheet.tables[size_t(t)];
        if (code == table.loadCode) {
            OnTableData(t, data, length);
            return;
        }
        if (table.saveCode != 0 && code == table.saveCode) {
            OnSaveResult(t, data, length);
            return;
        }
    }
    OnOtherReply(code, data, length);
}

// The list is filled in either case; the reload mark decides only about the record, and it is
// handed on so that the later tables keep theirs too.
void CodeTablePage::OnTableData(int table, const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, m_lists[size_t(table)].get(), &m_scratch,
                                     &m_currentRows[size_t(table)]);
    // The reload after a refusal: the records stay as they were, the program's values and the
    // clerk's typing alike, and so does the rest of the chain.
    const bool keepRecords = IsTakingReload();
    if (!keepRecords) ClearEdits(table);
    LoadTable(m_sheet.tables[size_t(table)].next, keepRecords);
}

void CodeTablePage::ClearEdits(int table) {
    if (table < 0 || table >= TableCount()) return;
    const std::vector<CodeField>& fields = m_sheet.tables[size_t(table)].fields;
    // A list without a record has nothing to clear, and pushes nothing.
    if (fields.empty()) return;
    for (size_t f = 0; f < fields.size(); ++f) {
        FieldValue& v = m_records[size_t(table)][f];
        v.text = GbkText::FromUtf8(fields[f].cleared);
        v.flag = 0;
        v.date = Clock::Now();
    }
    UpdateData(FALSE);
}

// Fields are copied one by one, so on false those before the missing caption already hold the new
// row's values and the rest still hold the old ones.
bool CodeTablePage::CopyRow(int table, int row) {
    SkinListCtrl& list = *m_lists[size_t(table)];
    const std::vector<CodeField>& fields = m_sheet.tables[size_t(table)].fields;
    for (size_t f = 0; f < fields.size(); ++f) {
        const CodeField& field = fields[f];
        // A field without a caption keeps its value from before the click.
        if (!field.caption) continue;
        const int column = list.Header().FindColumnByCaption(GbkText::FromUtf8(field.caption));
        if (column < 0) return false;
        const QByteArray cell = list.GetItemText(row, column);
        FieldValue& v = m_records[size_t(table)][f];
        switch (field.kind) {
        case CodeField::Kind::Text: v.text = cell; break;
        case CodeField::Kind::Number: v.text = FormatAmount(CRuntime::Atof(cell)); break;
        // The cell must equal the tick word byte for byte in GBK; any other text clears the flag.
        case CodeField::Kind::Flag: v.flag = cell == GbkText::FromUtf8(field.tickWord) ? 1 : 0; break;
        case CodeField::Kind::Date: v.date = ServerDateTime::ReadOr(cell, Clock::Now()); break;
        }
    }
    return true;
}

void CodeTablePage::OnSelectRow(int table) {
    // A list without a record has no row click.
    if (table < 0 || table >= TableCount() || m_sheet.tables[size_t(table)].fields.empty()) return;
    // Starting at -1 makes the search include row 0; a negative result means that no row is
    // selected.
    const int row = m_lists[size_t(table)]->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        ClearEdits(table);
        OnRowCopied(table, -1, true);
        return;
    }
    const bool complete = CopyRow(table, row);
    // A caption the list lacks leaves the copied fields unshown until the next push.
    if (complete) UpdateData(FALSE);
    // The hook runs after the push, so a page that changes the record in it must push again
    // itself.
    OnRowCopied(table, row, complete);
}

// Reads the records as they stand, so SaveRecord pulls and trims before calling it. A control
// without a field counts as empty text, an unticked flag or today's date, depending on the form.
QByteArray CodeTablePage::SaveParamText(int table, const SaveParam& param) const {
    const FieldValue* field = Field(param.control);
    const QByteArray text = field ? field->text : QByteArray();
    switch (param.form) {
    // Converting to a number and back means that only an integer is sent: "007" goes out as "7".
    case SaveParam::Form::Int: return QByteArray::number(CRuntime::Atoi(text));
    case SaveParam::Form::Quote: return SqlQuote(text);
    case SaveParam::Form::QuoteLong: return SqlQuoteLong(text);
    case SaveParam::Form::Flag: return field && field->flag ? "1" : "0";
    case SaveParam::Form::Date: {
        const QDate day = field && field->date.isValid() ? field->date.date() : Clock::Today();
        return QString::asprintf("'%d-%d-%d'", day.year(), day.month(), day.day()).toLatin1();
    }
    case SaveParam::Form::Amount: {
        // With the `negatedBy` box ticked, "12.5" is sent as "-12.50". Negating 0 gives a negative
        // zero, which would print as "-0.00", so any zero is replaced by a plain 0.0.
        double value = CRuntime::Atof(text);
        const FieldValue* negating = param.negatedBy ? Field(param.negatedBy) : nullptr;
        if (negating && negating->flag) value = -value;
        return FormatAmount(value == 0 ? 0.0 : value);
    }
    case SaveParam::Form::Operator: return EmployeeText();
    case SaveParam::Form::Mode: {
        // The first required field serves as the ID and is compared as an integer, so "007"
        // matches a row whose item data is 7. The answer depends on the rows now in the list,
        // which makes the last load decide between 1 and 2.
        const std::vector<int>& required = m_sheet.tables[size_t(table)].required;
        const FieldValue* id = required.empty() ? nullptr : Field(required.front());
        const int wanted = CRuntime::Atoi(id ? id->text : QByteArray());
        const SkinListCtrl& list = *m_lists[size_t(table)];
        for (int row = 0; row < list.GetItemCount(); ++row) {
            if (int(list.GetItemData(row)) == wanted) return "1";
        }
        return "2";
    }
    }
    // Reached only by a form value outside the enum.
    return {};
}

// Every early FALSE leaves before a request is built, so nothing is sent. TRUE or FALSE at the end
// is the result of Send and says nothing about the server's verdict, which arrives in
// OnSaveResult.
BOOL CodeTablePage::SaveRecord(int table) {
    if (table < 0 || table >= TableCount()) return FALSE;
    const CodeTable& t = m_sheet.tables[size_t(table)];
    if (t.saveCode == 0) return FALSE;
    if (!UpdateData(TRUE)) return FALSE;
    for (int control : t.required) {
        FieldValue* field = Field(control);
        // A required control must also be a field of some table in the sheet, or the save cannot
        // go out.
        if (!field) return FALSE;
        // The trimmed text goes back into the record, where SaveParamText picks it up for the
        // request.
        field->text = TrimBlanks(field->text);
        if (field->text.isEmpty()) return FALSE;
    }
    RequestBlock block = Request(t.saveCode);
    for (const SaveParam& param : t.save) block.AddParam(SaveParamText(table, param));
    return Send(block);
}

BOOL CodeTablePage::OnSaveResult(int table, const uint8_t* data, int length) {
    // A row shorter than an answer row shows empty text where its cells are missing.
    const OutcomeRow outcome = ShowOutcome(data, length);
    // The reload starts at the saved table, so tables earlier in the chain are not asked for
    // again.
    if (outcome.hasRow) {
        // A refused record stays whole on screen, so that the clerk mends it and saves again.
        LoadTable(table, outcome.Refused());
        return TRUE;
    }
    // Without a row there is no reload, so the list and the typed record stay as they are.
    const CodeTable::Message& noRow = m_sheet.tables[size_t(table)].noRow;
    if (noRow.title) ShowMessage(GbkText::FromUtf8(noRow.title), GbkText::FromUtf8(noRow.text), TRUE);
    return FALSE;
}

void CodeTablePage::OnRowCopied(int, int, bool) {}

void CodeTablePage::OnOtherReply(uint32_t, const uint8_t*, int) {}

// FALSE passes the command on to ModulePage.
BOOL CodeTablePage::OnOtherCommand(int, int) { return FALSE; }

// A save click counts as handled even when SaveRecord sends nothing, so it never reaches
// OnOtherCommand. The button of a table whose save code is 0 does reach it.
BOOL CodeTablePage::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        for (int t = 0; t < TableCount(); ++t) {
            const CodeTable& table = m_sheet.tables[size_t(t)];
            if (table.saveCode != 0 && table.saveButton == id) {
                SaveRecord(t);
                return TRUE;
            }
        }
    }
    if (OnOtherCommand(id, code)) return TRUE;
    return ModulePage::OnCommand(id, code);
}

// A null header gives table -1 and goes to the base class, as does every notification other than a
// click on a list with a record.
BOOL CodeTablePage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    const int table = header ? TableOfList(id) : -1;
    if (table < 0) return ModulePage::OnNotify(id, header, result);
    if (header->code == NM_CLICK && !m_sheet.tables[size_t(table)].fields.empty()) {
        if (result) *result = 0;
        OnSelectRow(table);
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

// A size message can come before the controls exist, so the heading and every list must be there
// before any stretching; a single list not yet created puts it off for all.
void CodeTablePage::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId)) return;
    for (const auto& list : m_lists) {
        if (!list->IsCreated()) return;
    }
    for (const CodeTable& table : m_sheet.tables) {
        if (table.stretched) StretchToMargins(table.list, true, false, cx, cy);
    }
    Invalidate();
}
