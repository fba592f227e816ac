#pragma once
// 日常维护->录入 (function id 11324): the orders of one type that wait for their costs. The user
// picks an order, adds and deletes its cost items (a cost name and an amount each), may correct
// its contacts and the new values its type allows, and submits it with a remark (提交工单),
// after which the server moves it on to audit.
#include "NumberEdit.h"
#include "WX_StepPage.h"

#include <array>

class WX_OrderEntry : public WX_StepPage {
public:
    static const DialogTemplate kTemplate;  // IDD 220
    static constexpr int kFunctionId = 11324;

    static constexpr uint32_t MSG_STEP_LIST = 11334;
    static constexpr uint32_t MSG_ADD_COST = 11354;
    static constexpr uint32_t MSG_DELETE_COST = 11355;
    static constexpr uint32_t MSG_SUBMIT = 11364;

    static constexpr int IDC_AMOUNT = 1001;
    static constexpr int IDC_SUBMIT = 1004;
    static constexpr int IDC_ADD_COST = 1005;
    static constexpr int IDC_DELETE_COST = 1006;
    static constexpr int IDC_COST_NAME = 1013;
    static constexpr int IDC_NEW_METER_TYPE = 1021;
    static constexpr int IDC_NEW_METER_MODEL = 1024;
    static constexpr int IDC_REMARK = 1062;

    // The cost names of combo 1013, in their order; the first is chosen at set-up.
    static const std::array<const char*, 6> kCostNames;

    WX_OrderEntry();
    ~WX_OrderEntry() override;

    // 加入费用: the amount, for an amount above 0.
    BOOL AddCost();
    // 删除费用: the selected cost item.
    BOOL DeleteCost();
    // The eight cost parameters for the selected order: FALSE (nothing sent) without a selected
    // step row, without the column 户号, or for a selected row that is not the order the pane
    // shows (the clerk is asked to choose one).
    BOOL SendCostChange(int costId, double amount, int mode, uint32_t code);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void UpdateFieldStates() override;
    void OnStepPageReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;

private:
    NumberEdit m_amountEdit;
};
