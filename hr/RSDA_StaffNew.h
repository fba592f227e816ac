#pragma once
// The new-staff page (人力资源->新增管理): a person taken over from the history roster
// ("来自历史名册", mode 1) or created new ("新建", mode 2), sent with "新增". Showing the page
// runs its combo chain (departments, history roster, nations, nationalities, marital states),
// one request after the other; each combo fills once in the page's life and keeps the user's
// choice on later showings. The answer's title and text are shown; the form keeps its values.
#include "ModulePage.h"
#include "SkinComboBox.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>

class RSDA_StaffNew : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 311
    static constexpr int kFunctionId = 63724;

    static constexpr int IDC_NAME = 1002;
    static constexpr int IDC_ADD = 1003;
    static constexpr int IDC_DEPT = 1012;
    static constexpr int IDC_SEX = 1013;
    static constexpr int IDC_HISTORY = 1014;
    static constexpr int IDC_BIRTHPLACE = 1015;
    static constexpr int IDC_ADDRESS = 1016;
    static constexpr int IDC_PHONE = 1017;
    static constexpr int IDC_ID_CARD = 1018;
    static constexpr int IDC_MOBILE = 1019;
    static constexpr int IDC_NOTE = 1020;
    static constexpr int IDC_MARRIAGE = 1021;
    static constexpr int IDC_NATION = 1024;
    static constexpr int IDC_COUNTRY = 1025;
    static constexpr int IDC_BIRTHDAY = 1049;
    static constexpr int IDC_FROM_HISTORY = 1065;
    static constexpr int IDC_CREATE = 1066;

    // The combo chain, in order, and the add request.
    static constexpr uint32_t MSG_DEPTS = 61095;
    static constexpr uint32_t MSG_HISTORY = 66584;
    static constexpr uint32_t MSG_NATIONS = 63064;
    static constexpr uint32_t MSG_COUNTRIES = 63054;
    static constexpr uint32_t MSG_MARRIAGES = 63044;
    static constexpr uint32_t MSG_ADD = 63734;

    RSDA_StaffNew();

    BOOL RefreshPage() override;

    SkinComboBox& Combo(int id);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void AddStaff();

    SkinComboBox m_dept;
    SkinComboBox m_history;
    SkinComboBox m_sex;
    SkinComboBox m_marriage;
    SkinComboBox m_nation;
    SkinComboBox m_country;
    QByteArray m_name;
    QByteArray m_idCard;
    QByteArray m_birthplace;
    QByteArray m_address;
    QByteArray m_phone;
    QByteArray m_mobile;
    QByteArray m_note;
    QDateTime m_birthday;
};
