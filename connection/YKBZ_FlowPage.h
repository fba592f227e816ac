#pragma once
// The two pages of the flow-management frame, one page configured by its row: the work-order
// review (流程管理->工单审核, YKBZ_OrderReview) and the flow abort (流程管理->流程中止,
// YKBZ_FlowAbort). 查询 lists the work orders (9134) or the applications (9034) of a range of
// days; a click on one shows its detail rows (9074) with the rows that apply in light green and
// the 应用 column hidden; the decision buttons send the chosen row with a note (通过 9044 and
// 不通过 9054, or 中止 9084), show the server's answer and, with an answer row, query again with
// the dates then in the pickers. Nothing loads when the page is shown.
#include "GridListCtrl.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>

class YKBZ_FlowPage : public ModulePage {
public:
    // One decision button.
    struct Decision {
        int buttonId;
        uint32_t code;
        const char* mode;
    };
    // What differs between the two pages.
    struct Row {
        const DialogTemplate* dialogTemplate;
        uint32_t listCode;
        // The review page sends the row's 业务编号 text (the column must exist); the abort page
        // its row id.
        bool byBusinessNumber;
        Decision decisions[2];  // a code of 0: none
    };
    static const DialogTemplate kOrderReviewTemplate;  // IDD 298
    static const DialogTemplate kFlowAbortTemplate;    // IDD 296
    static const Row kOrderReview;
    static const Row kFlowAbort;

    // Controls.
    static constexpr int IDC_CAPTION = 1000;
    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_DECIDE = 1004;
    static constexpr int IDC_REFUSE = 1005;
    static constexpr int IDC_UPPER = 1010;
    static constexpr int IDC_FROM = 1013;
    static constexpr int IDC_LOWER = 1014;
    static constexpr int IDC_TO = 1049;
    static constexpr int kLockedColumns = 100;

    static constexpr uint32_t MSG_DETAILS = 9074;
    static constexpr COLORREF kAppliedBackground = 0xAAEE96;
    static constexpr COLORREF kAppliedText = 0x0C0C00;

    explicit YKBZ_FlowPage(const Row& row);
    ~YKBZ_FlowPage() override;

    const Row& PageRow() const { return m_row; }
    SkinListCtrl& Upper() { return m_upper; }
    GridListCtrl& Lower() { return m_lower; }
    const QDateTime& From() const { return m_from; }
    const QDateTime& To() const { return m_to; }

    // 查询: the list of the days in the pickers.
    BOOL QueryFlowList();
    // A decision button; FALSE when nothing was sent.
    BOOL SendFlowDecision(const Decision& decision);

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnUpperClick();
    void OnDetails(const uint8_t* data, int length);
    // The first selected upper row, and with it its 业务编号 text on the review page; false
    // when a condition fails.
    bool ChosenRow(int* row, QByteArray* businessNumber) const;

    const Row& m_row;
    SkinListCtrl m_upper;
    GridListCtrl m_lower;
    int m_lowerRow = -1;
    QDateTime m_from;
    QDateTime m_to;
    QByteArray m_note;
};
