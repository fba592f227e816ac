#pragma once
// What the receipt (领票) and hand-in (交票) pages share: a person (combo 1012) and an invoice
// code (combo 1014), both filled the first time only, from the employees and then, in every
// case, the invoice codes; the first and last number of the run (edits 1001, 1002) and a note
// (1015), sent with button 1004 as eight parameters; the records of a date range (button 1003).
// An outcome of 0 or more counts as done: the run and note are emptied and the records listed
// again; a refusal keeps them.
#include "Bill_Page.h"
#include "SkinComboBox.h"

#include <QDateTime>

class Bill_RunPage : public Bill_Page {
public:
    struct Codes {
        uint32_t send;   // the receipt or hand-in
        uint32_t query;  // its records of a date range
    };

    BOOL RefreshPage() override;
    // Sends the run: "-1", code, employee, person, start, end, note, "0".
    void SendRun();
    void QueryRuns();

    SkinComboBox& PersonCombo() { return m_person; }
    SkinComboBox& CodeCombo() { return m_code; }

protected:
    // `upperEnd`: the last number is upper-cased too (the first always is).
    Bill_RunPage(const DialogTemplate& tpl, std::vector<int> outlinedEdits, Codes codes, bool upperEnd);

    void DoDataExchange(DataExchange& dx) override;
    // The replies the two pages share; false for a code that is not one of them.
    bool OnRunReply(uint32_t code, const uint8_t* data, int length);
    void OnReply(uint32_t code, const uint8_t* data, int length) override { OnRunReply(code, data, length); }

    SkinComboBox m_person;
    SkinComboBox m_code;
    QByteArray m_start;  // 起始发票号
    QByteArray m_end;    // 终止发票号
    QByteArray m_note;   // 备注
    QDateTime m_from;    // 开始时间
    QDateTime m_to;      // 结束时间

private:
    const Codes m_codes;
    const bool m_upperEnd;
};
