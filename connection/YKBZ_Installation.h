#pragma once
// The installation (安装施工), workflow step 90: the installation date, the contract and meter
// numbers, the readings of the new and the old meter, the meter's maximum reading, the
// constructor, a note and a message. It asks for the constructors (8164), then its record
// (8764); 保存 sends 8774 and stays, 提交 sends 8775 and ends when the server accepts.
//
// The three readings are whole numbers: a text that is not one is refused with the platform's
// prompt and nothing is sent.
#include "SkinComboBox.h"
#include "YKBZ_StepDialog.h"

#include <QByteArray>
#include <QDateTime>

class YKBZ_Installation : public YKBZ_StepDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 171
    static const Config kConfig;

    // Controls.
    static constexpr int IDC_BUSINESS_NUMBER = 1001;
    static constexpr int IDC_CONTRACT = 1002;
    static constexpr int IDC_SAVE = 1003;
    static constexpr int IDC_CLOSE = 1004;
    static constexpr int IDC_SUBMIT = 1005;
    static constexpr int IDC_CLOSE_SMALL = 1006;
    static constexpr int IDC_CONSTRUCTOR = 1012;
    static constexpr int IDC_DATE = 1013;
    static constexpr int IDC_METER_NUMBER = 1015;
    static constexpr int IDC_NEW_READING = 1016;
    static constexpr int IDC_OLD_READING = 1017;
    static constexpr int IDC_NOTE = 1018;
    static constexpr int IDC_MESSAGE = 1019;
    static constexpr int IDC_MAX_READING = 1020;
    static constexpr int kInitialMaxReading = 99999;

    // Requests.
    static constexpr uint32_t MSG_LOAD_INSTALLATION = 8764;
    static constexpr uint32_t MSG_SAVE_INSTALLATION = 8774;
    static constexpr uint32_t MSG_SUBMIT_INSTALLATION = 8775;

    YKBZ_Installation();
    ~YKBZ_Installation() override;

    SkinComboBox& ConstructorCombo() { return m_constructor; }
    const QDateTime& InstallationDate() const { return m_date; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupStepControls() override;
    void ReadRecord(const QList<QByteArray>& cells) override;
    bool CheckFields() override;
    void AddActionParams(RequestBlock& block, const Action& action) override;

private:
    SkinComboBox m_constructor;
    QByteArray m_businessNumberText;
    QDateTime m_date;
    QByteArray m_contract;
    QByteArray m_meterNumber;
    int m_newReading = 0;
    int m_oldReading = 0;
    int m_maxReading = kInitialMaxReading;
    QByteArray m_note;
    QByteArray m_message;
};
