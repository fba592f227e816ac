#pragma once
// 工单管理->作废审核 (function id 11190): the void applications of one order type (查询), the
// record of the clicked application as "title : value" pairs with its order's cost items, and
// the pass (审核通过) or refusal (不通过) with a remark. Each showing asks for the order types,
// which fill their box once.
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "WX_ListPage.h"

#include <QByteArray>

class WX_VoidAudit : public WX_ListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 231
    static constexpr int kFunctionId = 11190;

    static constexpr uint32_t MSG_APPLICATIONS = 20534;
    static constexpr uint32_t MSG_APPLICATION_RECORD = 20544;
    static constexpr uint32_t MSG_ORDER_COSTS = 11344;
    static constexpr uint32_t MSG_PASS = 20554;
    static constexpr uint32_t MSG_REFUSE = 20564;

    static constexpr int IDC_REMARK = 1001;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_PASS = 1004;
    static constexpr int IDC_REFUSE = 1005;
    static constexpr int IDC_APPLICATION_LIST = 1010;
    static constexpr int IDC_COST_LIST = 1011;
    static constexpr int IDC_ORDER_TYPE = 1012;
    static constexpr int IDC_RECORD = 1014;

    WX_VoidAudit();
    ~WX_VoidAudit() override;

    BOOL RefreshPage() override;
    // 查询: "%d" of the order type, without a blank.
    BOOL QueryVoidApplications();
    // 审核通过 (20554, " 2") or 不通过 (20564, " 3") for the selected application.
    BOOL SendVoidAction(int mode, uint32_t code);

    SkinComboBox& OrderTypeCombo() { return m_orderType; }
    SkinListCtrl& ApplicationList() { return m_applications; }
    SkinListCtrl& RecordList() { return m_record; }
    SkinListCtrl& CostList() { return m_costs; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnApplicationClick();

    SkinComboBox m_orderType;
    SkinListCtrl m_applications;
    SkinListCtrl m_record;
    SkinListCtrl m_costs;
    QByteArray m_remark;
};
