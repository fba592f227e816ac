#pragma once
// 计划任务->水量跟踪计划 (function id 19824): a water-quantity tracking task is planned for a
// customer number with a kind of tracking (one of three, or typed) and a note (创建任务); 查询
// lists the tasks created between two days. Showing the page loads nothing.
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "WX_ListPage.h"

#include <QByteArray>
#include <QDateTime>

class WX_TrackPlan : public WX_ListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 234
    static constexpr int kFunctionId = 19824;

    static constexpr uint32_t MSG_CREATE_TASK = 19834;
    static constexpr uint32_t MSG_PLANNED_TASKS = 19844;

    static constexpr int IDC_CUSTOMER = 1001;
    static constexpr int IDC_NOTE = 1002;
    static constexpr int IDC_CREATE = 1003;
    static constexpr int IDC_QUERY = 1004;
    static constexpr int IDC_TASK_LIST = 1010;
    static constexpr int IDC_KIND = 1012;
    static constexpr int IDC_FIRST_DAY = 1013;
    static constexpr int IDC_LAST_DAY = 1049;

    WX_TrackPlan();
    ~WX_TrackPlan() override;

    // 创建任务, for a customer number whose integer is above 0.
    BOOL CreateTask();
    // 查询: the tasks created from the first day's 0:0:0 to the last day's 23:59:59.
    BOOL QueryTasks();

    SkinListCtrl& TaskList() { return m_list; }
    SkinComboBox& KindCombo() { return m_kind; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    SkinComboBox m_kind;
    SkinListCtrl m_list;
    QByteArray m_customer;
    QDateTime m_firstDay;
    QDateTime m_lastDay;
    QByteArray m_note;
};
