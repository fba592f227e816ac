#pragma once
// The two pages that decide on existing SMS orders: 审核工单 (DXPT_SmsAudit, approve or reject)
// and 短信中止 (DXPT_SmsStop, stop). One design, two tables: the user lists the orders of a
// date range with 查询, selects rows and presses a decision; the page sends one decision per
// selected row, in list order, each after the answer to the previous one, all with the same
// remark, and lists the orders again once every row went through. Showing a page loads nothing.
#include "DateTimeCtrl.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <cstdint>

class DXPT_SmsOrders : public ModulePage {
public:
    // Controls both pages have.
    static constexpr int IDC_REMARK = 1001;
    static constexpr int IDC_ROW_COUNT = 1002;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_LIST = 1010;
    static constexpr int IDC_START_DATE = 1013;
    static constexpr int IDC_END_DATE = 1049;

    struct Decision {
        int buttonId = 0;  // 0: no such decision
        uint32_t code = 0;
        const char* flag = "";
    };
    // What makes the page the audit or the stop page.
    struct Kind {
        const DialogTemplate* tpl;
        int functionId;
        uint32_t listCode;
        std::array<Decision, 2> decisions;
        int selectAllId;
        int invertId;
    };
    static const Kind kAudit;  // DXPT_SmsAudit, IDD 261: 通过 31094 "1", 不通过 31104 "2"
    static const Kind kStop;   // DXPT_SmsStop, IDD 290: 中止 31944 "1"

    explicit DXPT_SmsOrders(const Kind& kind);
    ~DXPT_SmsOrders() override;

    const Kind& PageKind() const { return m_kind; }

    // 查询: the orders between the two dates (from 0:0:0 of the first to 23:59:59 of the last).
    void QueryOrders();
    // A decision button: one request per selected row (nothing without a selection).
    void DecideSelected(const Decision& decision);
    void SelectAllRows();
    void InvertSelection();

    SkinListCtrl& List() { return m_list; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnOrderList(const uint8_t* data, int length);
    void SendNextDecision();
    void OnDecisionResult(const uint8_t* data, int length);

    const Kind& m_kind;
    int m_rowCursor = 0;
    const Decision* m_running = nullptr;
    SkinListCtrl m_list;
    QDateTime m_startDate;
    QDateTime m_endDate;
    QByteArray m_remark;
    QByteArray m_rowCount;
};
