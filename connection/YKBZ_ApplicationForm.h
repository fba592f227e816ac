#pragma once
// The application form (业务申请表), workflow step 50: the applicant's name, address and
// telephones, the kind of business, the business area, the customer category and the number of
// people who will use the water. One dialog serves a new application (业务受理: business
// number, step flag and module id all -1) and step 50 of an existing one.
//
// It asks for the business types (8184), the business areas (7034) and the customer
// categories (7048), one after the other, and then, for a form saved before (module id 1 or
// more), its record (8525). 保 存 sends 8534 (mode 0 for a stored form, 1 for a new one), 提 交
// sends 8535 (mode 3, and the form ends when the server accepts). With a step flag below 1 both
// buttons are disabled, but a form never saved keeps 保 存.
//
// The answer to a new form's save carries no id, so the form can never become the application
// the server stored: every later save or submit from it would store another. So a new form sends
// one action at a time, and once the server kept it, the form ends (the list is asked again,
// where the clerk opens the application with its id) and sends nothing more.
#include "SkinComboBox.h"
#include "YKBZ_StepDialog.h"

#include <QByteArray>
#include <QDateTime>

class YKBZ_ApplicationForm : public YKBZ_StepDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 159
    static const Config kConfig;

    // Controls.
    static constexpr int IDC_BUSINESS_NUMBER = 1001;
    static constexpr int IDC_MESSAGE = 1002;
    static constexpr int IDC_SAVE = 1003;
    static constexpr int IDC_CLOSE = 1004;
    static constexpr int IDC_SUBMIT = 1005;
    static constexpr int IDC_CLOSE_SMALL = 1006;
    static constexpr int IDC_BUSINESS_TYPE = 1012;
    static constexpr int IDC_DATE = 1013;
    static constexpr int IDC_AREA = 1014;
    static constexpr int IDC_USER_NAME = 1015;
    static constexpr int IDC_FULL_NAME = 1016;
    static constexpr int IDC_ADDRESS = 1017;
    static constexpr int IDC_METER_LOCATION = 1018;
    static constexpr int IDC_ID_CARD = 1019;
    static constexpr int IDC_PHONE = 1020;
    static constexpr int IDC_CATEGORY = 1021;
    static constexpr int IDC_MOBILE = 1022;
    static constexpr int IDC_PEOPLE = 1023;
    static constexpr int IDC_NOTE = 1046;

    // Requests.
    static constexpr uint32_t MSG_BUSINESS_TYPES = 8184;
    static constexpr uint32_t MSG_LOAD_FORM = 8525;
    static constexpr uint32_t MSG_SAVE_FORM = 8534;
    static constexpr uint32_t MSG_SUBMIT_FORM = 8535;
    static constexpr int kMaxPeople = 99999999;

    YKBZ_ApplicationForm();
    ~YKBZ_ApplicationForm() override;

    SkinComboBox& BusinessTypeCombo() { return m_businessType; }
    SkinComboBox& AreaCombo() { return m_area; }
    SkinComboBox& CategoryCombo() { return m_category; }
    const QDateTime& ApplicationDate() const { return m_date; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupStepControls() override;
    bool LoadsRecord() const override { return ModuleId() >= 1; }
    void ReadRecord(const QList<QByteArray>& cells) override;
    bool CheckFields() override;
    void AddActionParams(RequestBlock& block, const Action& action) override;
    int ModeOf(const Action& action) const override;
    bool ActionWanted(const Action& action) const override;
    void OnActionSaved(const Action& action) override;
    bool EndsOnSuccess(const Action& action) const override;
    void ApplyViewOnly() override;

private:
    SkinComboBox m_businessType;
    SkinComboBox m_area;
    SkinComboBox m_category;
    QByteArray m_businessNumberText;
    QDateTime m_date;
    QByteArray m_userName;
    QByteArray m_fullName;
    QByteArray m_address;
    QByteArray m_meterLocation;
    QByteArray m_idCard;
    QByteArray m_people;
    QByteArray m_phone;
    QByteArray m_mobile;
    QByteArray m_note;
    QByteArray m_message;
    bool m_newFormKept = false;  // the server kept this new form once
};
