#pragma once
// The twins RSDA_SalaryAdjust (this month's adjustments of one salary item of one employee) and
// RSDA_AssessReg (this month's assessment entries of a department or an employee): a read-only
// list of entries, each a rule with a quantity, an occurrence time and a note. "增加"/"新增"
// asks for the rule, the quantity, the time and the note in four small dialogs (any cancel
// ends it) and adds the entry; "删除" deletes the selected entry at once. Every change reloads
// the list. The twins differ only by their Variant.
//
// Every request carries ten parameters: record id, the owner (staff id or owner id), the item
// id or the subject flag, "1", note, rule id, quantity, time, employee number, mode (1 list,
// 2 add, 3 delete).
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinDialog.h"
#include "SkinListCtrl.h"

#include <QByteArray>

#include <cstdint>

class RSDA_RuleRegister : public SkinDialog {
public:
    static constexpr int IDC_SUBJECT = 1001;
    static constexpr int IDC_CLOSE = 1003;
    static constexpr int IDC_ADD = 1004;
    static constexpr int IDC_DELETE = 1005;
    static constexpr int IDC_LIST = 1010;

    struct Variant {
        uint32_t listCode;
        uint32_t rulesCode;  // the rule list Dlg_MultiChoose asks for
        uint32_t addCode;
        uint32_t deleteCode;
        const char* choosePrompt;  // UTF-8
        const char* chooseLabel;
        const char* listTime;      // parameter 8 of the list request, UTF-8, as sent
        bool flagAsThird;          // parameter 3 is the subject flag as 0 or 1
        bool subjectLine;          // edit 1001 shows the subject line
    };

    int m_kind = 2;
    QByteArray m_title;    // GBK; the caption band
    QByteArray m_subject;  // GBK; the subject line, where the variant shows one

    SkinListCtrl& List() { return m_list; }

    // The request of `code` with its ten parameters.
    RequestBlock EntryBlock(uint32_t code, int recordId, const QByteArray& note, int rule, int quantity,
                            const QByteArray& time, int mode) const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    RSDA_RuleRegister(const DialogTemplate& tpl, Wnd* parent, const Variant& variant);

    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;

    // Parameters 2 and 3: the owner, and the item id or the subject flag.
    int m_owner = -1;
    int m_third = 0;

private:
    void Load();
    void Add();
    void Delete();
    void OnAnswer(const uint8_t* data, int length);

    const Variant& m_variant;
    SkinListCtrl m_list;
    NetBuffer m_scratch;
    int m_currentRow = -1;
};
