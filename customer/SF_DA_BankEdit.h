#pragma once
// The bank-information editor of a customer: one bank record (bank, branch, account holder,
// account number, the branch's phones, a note) edited, or a new one added. It loads the bank
// list; in edit mode it then copies the record's row from the views' bank table, matching
// each column title (blanks trimmed) to a field. The save (7184) sends a SET clause on the
// record, or in add mode a value list with the customer id, and the record id ("-1" when
// adding) and the mode. In edit mode nothing is saved before the row has been copied; in add
// mode nothing without a bank chosen.
#include "SF_DA_Editor.h"

#include <QHash>

class SF_DA_BankEdit : public SF_DA_Editor {
public:
    static const DialogTemplate kTemplate;  // IDD 151
    static const Config kConfig;

    enum Mode { kEdit = 0, kAdd = 1 };

    // Controls.
    static constexpr int IDC_BRANCH = 1001;        // 银行分理处
    static constexpr int IDC_HOLDER = 1002;        // 开户名
    static constexpr int IDC_ACCOUNT = 1003;       // 银行帐号
    static constexpr int IDC_BANK = 1012;          // 银行名称
    static constexpr int IDC_BRANCH_PHONE = 1015;  // 银行分理处电话
    static constexpr int IDC_BRANCH_MOBILE = 1016; // 银行分理处手机
    static constexpr int IDC_NOTE = 1017;          // 备注
    static constexpr int IDC_SAVE = 1004;          // "Button2"
    static constexpr int IDC_CLOSE = 1005;         // "Button3"

    SF_DA_BankEdit();
    ~SF_DA_BankEdit() override;

    // Before creation: the record (its row's item data in the views' bank table; -1 to add)
    // and the mode.
    void SetRecord(int recordId, Mode mode) {
        m_recordId = recordId;
        m_mode = mode;
    }
    int RecordId() const { return m_recordId; }
    Mode EditMode() const { return m_mode; }
    int ControlOf(const QByteArray& caption) const { return m_captions.value(caption, 0); }
    // Edit mode: the record's row has been found and copied.
    bool Copied() const { return m_copied; }

protected:
    BOOL SetupEditor() override;
    void StartEditor() override;
    void OnSave() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void CopyFromViews();

    int m_recordId = -1;
    Mode m_mode = kEdit;
    QHash<QByteArray, int> m_captions;
    bool m_copied = false;
};
