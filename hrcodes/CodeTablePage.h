#pragma once
// The code-table page: a settings page of the HR module on which staff see and edit several
// code tables side by side, each a band of a list, a record of fields and a save button. A
// sheet (CodeTableSheet.h) names the tables; this class does, for each of them:
//
// - the load chain: RefreshPage loads the first table; each load reply fills its list (the
//   server's columns, the row id as item data), clears that table's record and sends the next
//   table's load, also after an empty reply. Showing a page thus reloads every table of the
//   chain, one request in flight.
// - the whole-page push and pull: every exchange covers every table's fields, so pushing one
//   table's cleared or clicked record also overwrites what was typed in the other tables.
// - the row click: the first selected row's cells, found by their column captions in the
//   field order, into the record, then the push; a missing caption ends the copy there and
//   nothing is pushed; a click beside the rows clears the table.
// - the save: pull; trim the required fields in the record, the first empty one ends the
//   save silently; the parameters in their forms under the table's save code.
// - the answer: the last row's cells 1 and 2 as title and text of the message box (empty
//   text for a cell the row lacks), then the reload from that table on; without a row,
//   nothing or the table's own message.
// - a record is whole after every reply: a load (a showing, the reload after a kept save)
//   empties its table's record, typing and all; the reload after a refused save (result below
//   0) fills the lists only, so every record stays as it was and saves again as it stands.
// - sorting by a header click, stretching the lists to the margins, the paper with its grey
//   outlines, Enter and Esc swallowed, a click on the background focusing the heading.
//
// A page's own code goes into three hooks: after a row copy (also after a click beside the
// rows), other reply codes, other commands; and a page may refresh differently (a tree first)
// by overriding RefreshPage and loading the chain itself.
#include "CodeTableSheet.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <memory>
#include <vector>

class CodeTablePage : public ModulePage {
public:
    // One field of a table's record.
    struct FieldValue {
        QByteArray text;  // Text and Number (GBK)
        int flag = 0;     // Flag
        QDateTime date;   // Date
    };

    CodeTablePage(const DialogTemplate& tpl, const CodeTableSheet& sheet);
    ~CodeTablePage() override;

    // The first table's load.
    BOOL RefreshPage() override;

    const CodeTableSheet& Sheet() const { return m_sheet; }
    int TableCount() const { return int(m_sheet.tables.size()); }
    // The table whose caption word is `word` (UTF-8), or -1.
    int FindTable(const char* word) const;
    SkinListCtrl& List(int table) { return *m_lists[size_t(table)]; }
    // The record field bound to a control, or nullptr.
    FieldValue* Field(int control);
    const FieldValue* Field(int control) const;

    // The operations of one table (by its index in the sheet).
    BOOL LoadTable(int table);
    void ClearEdits(int table);
    void OnSelectRow(int table);
    BOOL SaveRecord(int table);

protected:
    // After a row click's copy: the row copied (-1 for a click beside the rows, the table
    // then cleared) and whether every caption was found.
    virtual void OnRowCopied(int table, int row, bool complete);
    // A reply whose code is no table's load or save code.
    virtual void OnOtherReply(uint32_t code, const uint8_t* data, int length);
    // A command that is no save button's click; TRUE when it was handled.
    virtual BOOL OnOtherCommand(int id, int code);

    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // `keepRecords`: the reload after a refused save, which leaves every record as it is.
    BOOL LoadTable(int table, bool keepRecords);
    void OnTableData(int table, const uint8_t* data, int length);
    BOOL OnSaveResult(int table, const uint8_t* data, int length);
    // Copies the row into the table's record; false at the first caption the list lacks.
    bool CopyRow(int table, int row);
    QByteArray SaveParamText(int table, const SaveParam& param) const;
    int TableOfList(int listId) const;

    const CodeTableSheet& m_sheet;
    std::vector<int> m_currentRows;
    std::vector<std::unique_ptr<SkinListCtrl>> m_lists;
    std::vector<std::vector<FieldValue>> m_records;
};
