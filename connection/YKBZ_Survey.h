#pragma once
// The survey (业务查勘), workflow step 60: the surveyor and the survey date, the old master
// meter (account, reading, whether it is closed), the new meter (calibre, type, model), a note
// and a message, and two lists that its editors keep: the budget materials (预算编辑) and the
// water-use split (用水类型编辑).
//
// It asks for the surveyors (8194), the meter types (10024) and models (10034), the budget
// (8584, with the total of its 预算金额 column beside the button) and the water-use split
// (8664), one after the other, then its record (8545). 保存 sends 8554 and stays, 提交 8555 and
// 驳回 8556 end the dialog when the server accepts. A view-only survey opens neither editor.
//
// The survey owns its two editors: each button replaces the editor it still holds; an editor's
// successful save calls RequestBudgetList or RequestWaterUseList, which run the rest of the
// chain, so the survey reloads its lists and its whole record.
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "YKBZ_StepDialog.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>

class YKBZ_MaterialEdit;
class YKBZ_WaterTypeEdit;

class YKBZ_Survey : public YKBZ_StepDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 162
    static const Config kConfig;

    // Controls.
    static constexpr int IDC_BUSINESS_NUMBER = 1001;
    static constexpr int IDC_BUDGET_EDIT = 1003;
    static constexpr int IDC_WATER_TYPE_EDIT = 1004;
    static constexpr int IDC_SAVE = 1005;
    static constexpr int IDC_CLOSE = 1006;
    static constexpr int IDC_SUBMIT = 1007;
    static constexpr int IDC_REJECT = 1008;
    static constexpr int IDC_CLOSE_SMALL = 1009;
    static constexpr int IDC_BUDGET_LIST = 1010;
    static constexpr int IDC_WATER_USE_LIST = 1011;
    static constexpr int IDC_METER_TYPE = 1012;
    static constexpr int IDC_DATE = 1013;
    static constexpr int IDC_METER_MODEL = 1014;
    static constexpr int IDC_ACCOUNT = 1015;
    static constexpr int IDC_READING = 1016;
    static constexpr int IDC_CALIBRE = 1017;
    static constexpr int IDC_NOTE = 1020;
    static constexpr int IDC_SURVEYOR = 1021;
    static constexpr int IDC_CLOSED = 1022;
    static constexpr int IDC_MESSAGE = 1023;
    static constexpr int IDC_BUDGET_TOTAL = 1028;

    // Requests.
    static constexpr uint32_t MSG_BUDGET_LIST = 8584;
    static constexpr uint32_t MSG_WATER_USE_LIST = 8664;
    static constexpr uint32_t MSG_LOAD_SURVEY = 8545;
    static constexpr uint32_t MSG_SAVE_SURVEY = 8554;
    static constexpr uint32_t MSG_SUBMIT_SURVEY = 8555;
    static constexpr uint32_t MSG_REJECT_SURVEY = 8556;

    YKBZ_Survey();
    ~YKBZ_Survey() override;

    // 8584 {"%d" module id}; its reply goes on with the water-use list and the record.
    BOOL RequestBudgetList();
    // 8664 {"%d" module id, "%d" module id}; its reply goes on with the record.
    BOOL RequestWaterUseList();

    // The editors' buttons: the editor held is replaced by a new one. FALSE when its window
    // could not be created.
    BOOL OpenBudgetEdit();
    BOOL OpenWaterTypeEdit();
    YKBZ_MaterialEdit* BudgetEdit() const { return m_budgetEdit.get(); }
    YKBZ_WaterTypeEdit* WaterTypeEdit() const { return m_waterTypeEdit.get(); }

    SkinComboBox& SurveyorCombo() { return m_surveyor; }
    SkinComboBox& MeterTypeCombo() { return m_meterType; }
    SkinComboBox& MeterModelCombo() { return m_meterModel; }
    SkinListCtrl& BudgetList() { return m_budget; }
    SkinListCtrl& WaterUseList() { return m_waterUse; }
    const QDateTime& SurveyDate() const { return m_date; }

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
    void OnBudgetReply(const uint8_t* data, int length);
    void CloseEditors();

    SkinComboBox m_surveyor;
    SkinComboBox m_meterType;
    SkinComboBox m_meterModel;
    SkinListCtrl m_budget;
    SkinListCtrl m_waterUse;
    int m_budgetRow = -1;
    int m_waterUseRow = -1;
    QByteArray m_businessNumberText;
    QDateTime m_date;
    QByteArray m_account;
    QByteArray m_reading;
    int m_closed = 0;
    QByteArray m_calibre;
    QByteArray m_note;
    QByteArray m_message;
    std::unique_ptr<YKBZ_MaterialEdit> m_budgetEdit;
    std::unique_ptr<YKBZ_WaterTypeEdit> m_waterTypeEdit;
};
