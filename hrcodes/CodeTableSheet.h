#pragma once
// A code-table page told as data: its code tables, one band of the page each, in the order of
// their load chain, and the edits the page frames. CodeTablePage does what every code-table
// page does with them; a page's own code (an arrow column, a signed score, trees, editor
// buttons, fonts, extra columns) goes into its hooks.
//
//   const CodeTableSheet sheet{
//       .tables = {{
//           .word = "身份", .loadCode = 61854, .saveCode = 61864, .list = 1010,
//           .fields = {CodeField::Text(1001, "身份ID"), CodeField::Text(1002, "身份名称"),
//                      CodeField::Flag(1022, "标志"), CodeField::Text(1015, "备注")},
//           .save = {SaveParam::Int(1001), SaveParam::Quote(1002), SaveParam::Flag(1022),
//                    SaveParam::Quote(1015), SaveParam::Operator(), SaveParam::Mode()},
//           .required = {1001}, .saveButton = 1003,
//       }},
//       .outlined = {1001, 1002, 1015},
//   };
//
// Codes are written per table as the server knows them, never computed. Texts are UTF-8.
#include <cstdint>
#include <vector>

// One field of a table's record, bound to its control; a row click copies the cell under its
// caption into it.
struct CodeField {
    enum class Kind {
        Text,    // an edit's text; the row click copies the cell's text
        Number,  // an edit's text; the row click writes the cell's decimal value as "%.2f"
        Flag,    // a check box; the row click ticks it when the cell reads the tick word
        Date,    // a date picker; the row click reads the cell as a date (now when it is none)
    };
    int control = 0;
    Kind kind = Kind::Text;
    // The column caption the row click reads; nullptr: the row click leaves the field alone.
    const char* caption = nullptr;
    // Flag: the cell text that ticks it.
    const char* tickWord = "有效";
    // Text and Number: what the field holds once its table is cleared.
    const char* cleared = "";

    static CodeField Text(int control, const char* caption, const char* cleared = "") {
        return {control, Kind::Text, caption, "有效", cleared};
    }
    static CodeField Number(int control, const char* caption, const char* cleared = "") {
        return {control, Kind::Number, caption, "有效", cleared};
    }
    static CodeField Flag(int control, const char* caption, const char* tickWord = "有效") {
        return {control, Kind::Flag, caption, tickWord, ""};
    }
    static CodeField Date(int control, const char* caption) { return {control, Kind::Date, caption, "有效", ""}; }
};

// One parameter of a table's save, in its form.
struct SaveParam {
    enum class Form {
        Int,        // "%d" of the field's integer value (leading digits; 0 without)
        Quote,      // the field as an SQL literal of at most 48 bytes
        QuoteLong,  // the same of at most 498 bytes
        Flag,       // "%d": 1 when the check box is ticked, else 0
        Date,       // "'%d-%d-%d'" of the date's year, month and day
        Amount,     // "%.2f" of the field's decimal value, negated while `negatedBy` is ticked
        Operator,   // "%d" of the logged-in user's employee number
        Mode,       // "%d": 1 when a row of the table's own list has the ID as item data, else 2
    };
    Form form = Form::Int;
    int control = 0;
    int negatedBy = 0;

    static SaveParam Int(int control) { return {Form::Int, control, 0}; }
    static SaveParam Quote(int control) { return {Form::Quote, control, 0}; }
    static SaveParam QuoteLong(int control) { return {Form::QuoteLong, control, 0}; }
    static SaveParam Flag(int control) { return {Form::Flag, control, 0}; }
    static SaveParam Date(int control) { return {Form::Date, control, 0}; }
    static SaveParam Amount(int control, int negatedBy = 0) { return {Form::Amount, control, negatedBy}; }
    static SaveParam Operator() { return {Form::Operator, 0, 0}; }
    static SaveParam Mode() { return {Form::Mode, 0, 0}; }
};

// One code table: a list of the server's rows, a record of fields and a save.
struct CodeTable {
    enum class LoadForm {
        Simple,    // {kind, page, 0, 0, code, employee number}
        CodeOnly,  // {kind, page, 0, 0, code}: 20 bytes
    };
    struct Message {
        const char* title = nullptr;
        const char* text = nullptr;
    };

    // The word the server's captions carry ("身份"), which names the table.
    const char* word = "";
    uint32_t loadCode = 0;
    LoadForm loadForm = LoadForm::Simple;
    // 0: the table has no save (a list only).
    uint32_t saveCode = 0;
    int list = 0;
    // The record, in the order a row click copies it.
    std::vector<CodeField> fields;
    // The save's parameters, in the order they travel.
    std::vector<SaveParam> save;
    // Fields that must not be empty once their blanks are trimmed (in the record), ID first;
    // the ID's integer value decides the mode.
    std::vector<int> required;
    int saveButton = 0;
    // The table whose load this table's reply sends (an index into the sheet); -1: none.
    int next = -1;
    // Shown for a save answer without a row; without a title nothing is shown.
    Message noRow;
    // false: the list keeps its template size when the page is resized (a hidden band's).
    bool stretched = true;
};

// The usual table: an ID, a name, the validity flag ("标志") and a note ("备注"), and where a
// table has one an order ("顺序") after them; the save sends them in that order (the texts as
// short literals, or long ones with `longTexts`) before the operator and the mode. The ID is
// required.
struct PlainCodeTable {
    const char* word = "";
    const char* idCaption = "";
    const char* nameCaption = "";
    uint32_t loadCode = 0;
    uint32_t saveCode = 0;
    int list = 0;
    int id = 0;
    int name = 0;
    int flag = 0;
    int note = 0;
    int order = 0;  // 0: none
    bool longTexts = false;
    int saveButton = 0;
    int next = -1;
};

inline CodeTable PlainTable(const PlainCodeTable& t) {
    CodeTable table{.word = t.word, .loadCode = t.loadCode, .saveCode = t.saveCode, .list = t.list};
    table.fields = {CodeField::Text(t.id, t.idCaption), CodeField::Text(t.name, t.nameCaption),
                    CodeField::Flag(t.flag, "标志"), CodeField::Text(t.note, "备注")};
    const auto text = t.longTexts ? &SaveParam::QuoteLong : &SaveParam::Quote;
    table.save = {SaveParam::Int(t.id), text(t.name), SaveParam::Flag(t.flag), text(t.note)};
    if (t.order) {
        table.fields.push_back(CodeField::Text(t.order, "顺序"));
        table.save.push_back(SaveParam::Int(t.order));
    }
    table.save.push_back(SaveParam::Operator());
    table.save.push_back(SaveParam::Mode());
    table.required = {t.id};
    table.saveButton = t.saveButton;
    table.next = t.next;
    return table;
}

struct CodeTableSheet {
    // In chain order: RefreshPage loads the first.
    std::vector<CodeTable> tables;
    // The edits outlined in grey, in paint order.
    std::vector<int> outlined;
};
