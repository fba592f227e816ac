#pragma once
// 计划任务->水量跟踪审批 (function id 19874): the tasks waiting for approval between two days
// (查询 1004) and those approved between two others (查询 1006). 通过 and 不通过 send the
// selected pending tasks one by one, each after the server accepted the one before; the first
// refusal is shown and ends the run, and the pending list is listed again at the end. Showing
// the page loads nothing.
#include "SkinListCtrl.h"
#include "WX_ListPage.h"

#include <QByteArray>
#include <QDateTime>

class WX_TrackApprove : public WX_ListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 236
    static constexpr int kFunctionId = 19874;

    static constexpr uint32_t MSG_PENDING_TASKS = 19879;
    static constexpr uint32_t MSG_APPROVE = 19884;
    static constexpr uint32_t MSG_REFUSE = 19885;
    static constexpr uint32_t MSG_APPROVED_TASKS = 19889;

    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_APPROVE = 1003;
    static constexpr int IDC_QUERY_PENDING = 1004;
    static constexpr int IDC_REFUSE = 1005;
    static constexpr int IDC_QUERY_APPROVED = 1006;
    static constexpr int IDC_PENDING_LIST = 1010;
    static constexpr int IDC_APPROVED_FIRST = 1013;
    static constexpr int IDC_APPROVED_LIST = 1014;
    static constexpr int IDC_PENDING_LAST = 1015;
    static constexpr int IDC_APPROVED_LAST = 1049;
    static constexpr int IDC_PENDING_FIRST = 1050;

    WX_TrackApprove();
    ~WX_TrackApprove() override;

    BOOL QueryPending();
    BOOL QueryApproved();
    // 通过 (19884, "1") or 不通过 (19885, "2") for every selected pending task.
    void StartApproval(uint32_t code, int action);

    SkinListCtrl& PendingList() { return m_pending; }
    SkinListCtrl& ApprovedList() { return m_approved; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    // The next selected task of the run, or the pending list when none is left.
    void ApprovalStep();
    void OnApprovalReply(const uint8_t* data, int length);

    SkinListCtrl m_pending;
    SkinListCtrl m_approved;
    QDateTime m_approvedFirst;
    QDateTime m_approvedLast;
    QByteArray m_note;
    QDateTime m_pendingFirst;
    QDateTime m_pendingLast;
    uint32_t m_runCode = MSG_APPROVE;
    int m_runAction = 1;
};
