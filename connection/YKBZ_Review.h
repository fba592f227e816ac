#pragma once
// The two review steps, one dialog configured by its twin row: the application review (业务审核,
// step 70) after the survey and the final-accounts review (决算审核, step 110) after the final
// accounts. The reviewer records a date, a note and a message and saves, rejects or passes the
// step; reject and submit end the dialog when the server accepts.
//
// The record is loaded at once (no dictionaries). An action sends the 业务编号 text as the
// field shows it, unquoted. Step 70 sends the date field's date and time, step 110 the field's
// day with the time of day of the press.
#include "YKBZ_StepDialog.h"

#include <QByteArray>
#include <QDateTime>

class YKBZ_Review : public YKBZ_StepDialog {
public:
    static const DialogTemplate kApplicationReviewTemplate;  // IDD 166
    static const DialogTemplate kFinalReviewTemplate;        // IDD 174
    static const Config kApplicationReview;
    static const Config kFinalReview;

    // Controls.
    static constexpr int IDC_BUSINESS_NUMBER = 1001;
    static constexpr int IDC_NOTE = 1002;
    static constexpr int IDC_SAVE = 1003;
    static constexpr int IDC_CLOSE = 1004;
    static constexpr int IDC_REJECT = 1005;
    static constexpr int IDC_SUBMIT = 1006;
    static constexpr int IDC_CLOSE_SMALL = 1007;
    static constexpr int IDC_DATE = 1013;
    static constexpr int IDC_MESSAGE = 1015;

    explicit YKBZ_Review(const Config& config);
    ~YKBZ_Review() override;

    const QDateTime& ReviewDate() const { return m_date; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void ReadRecord(const QList<QByteArray>& cells) override;
    bool CheckFields() override;
    void AddActionParams(RequestBlock& block, const Action& action) override;

private:
    QByteArray m_businessNumberText;
    QDateTime m_date;
    QByteArray m_note;
    QByteArray m_message;
};
