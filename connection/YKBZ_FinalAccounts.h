#pragma once
// The final accounts (工程决算), workflow step 100: the materials and amounts really used (kept
// in its final-accounts editor, 决算编辑), their total, the settlement date, a note and a
// message. It asks for the material list (8814), then its record (8794), and shows the total of
// the 决算金额 column when the record comes. 保存 sends 8804 and stays, 提交 8805 and 驳回 8806
// end the dialog when the server accepts.
//
// The dialog owns its editor as the survey owns its editors; the editor's successful save calls
// RequestFinalAccountsList, which reloads the list and the record.
#include "SkinListCtrl.h"
#include "YKBZ_StepDialog.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>

class YKBZ_MaterialEdit;

class YKBZ_FinalAccounts : public YKBZ_StepDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 172
    static const Config kConfig;

    // Controls.
    static constexpr int IDC_BUSINESS_NUMBER = 1001;
    static constexpr int IDC_NOTE = 1002;
    static constexpr int IDC_EDIT = 1003;
    static constexpr int IDC_SAVE = 1004;
    static constexpr int IDC_CLOSE = 1005;
    static constexpr int IDC_SUBMIT = 1006;
    static constexpr int IDC_REJECT = 1007;
    static constexpr int IDC_CLOSE_SMALL = 1008;
    static constexpr int IDC_MATERIALS = 1010;
    static constexpr int IDC_TOTAL = 1011;
    static constexpr int IDC_DATE = 1013;
    static constexpr int IDC_MESSAGE = 1015;

    // Requests.
    static constexpr uint32_t MSG_MATERIAL_LIST = 8814;
    static constexpr uint32_t MSG_LOAD_FINAL_ACCOUNTS = 8794;

    YKBZ_FinalAccounts();
    ~YKBZ_FinalAccounts() override;

    // 8814 {"%d" module id}; its reply goes on with the record.
    BOOL RequestFinalAccountsList();
    // 决算编辑: the editor held is replaced by a new one. FALSE when its window could not be made.
    BOOL OpenFinalAccountsEdit();
    YKBZ_MaterialEdit* FinalAccountsEdit() const { return m_edit.get(); }

    SkinListCtrl& Materials() { return m_materials; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupStepControls() override;
    void ReadRecord(const QList<QByteArray>& cells) override;
    bool CheckFields() override;
    void AddActionParams(RequestBlock& block, const Action& action) override;
    void OnOwnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    void OnDestroy() override;

private:
    void CloseEditor();

    SkinListCtrl m_materials;
    int m_materialsRow = -1;
    QByteArray m_businessNumberText;
    QDateTime m_date;
    QByteArray m_note;
    QByteArray m_message;
    std::unique_ptr<YKBZ_MaterialEdit> m_edit;
};
