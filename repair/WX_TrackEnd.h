#pragma once
// 计划任务->水量跟踪结束 (function id 19924): the tasks created between two days (查询) and the
// end of the selected one with a note (任务结束), after which the list is asked for again.
// Showing the page loads nothing.
#include "SkinListCtrl.h"
#include "WX_ListPage.h"

#include <QByteArray>
#include <QDateTime>

class WX_TrackEnd : public WX_ListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 237
    static constexpr int kFunctionId = 19924;

    static constexpr uint32_t MSG_TASKS = 19934;
    static constexpr uint32_t MSG_END_TASK = 19944;

    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_END = 1004;
    static constexpr int IDC_TASK_LIST = 1010;
    static constexpr int IDC_FIRST_DAY = 1013;
    static constexpr int IDC_LAST_DAY = 1049;

    WX_TrackEnd();
    ~WX_TrackEnd() override;

    BOOL QueryTasks();
    // 任务结束: nothing at all without a selected task.
    void EndTasks();
    // The task list from a reply (the page's list with its row index); a null or empty result
    // leaves it as it was. Always TRUE.
    BOOL FillPageListAlt(const uint8_t* data, int length) { return FillPageList(data, length); }

    SkinListCtrl& TaskList() { return m_list; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void EndStep();

    SkinListCtrl m_list;
    QDateTime m_firstDay;
    QDateTime m_lastDay;
    QByteArray m_note;
};
