#pragma once
// 计划任务->水量跟踪录入 (function id 19974): the operator looks up a customer's account (查询
// 1003: name, address, meter position, last tracked reading and date, monthly average), records
// a tracked reading with the day and the person who provided it (录入), and lists (查询 1006)
// or deletes (删除) the readings recorded for a customer. Showing the page loads nothing.
#include "SkinListCtrl.h"
#include "WX_ListPage.h"

#include <QByteArray>
#include <QDateTime>

#include <map>

class WX_TrackEntry : public WX_ListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 238
    static constexpr int kFunctionId = 19974;

    static constexpr uint32_t MSG_ACCOUNT = 19984;
    static constexpr uint32_t MSG_ENTER_READING = 19994;
    static constexpr uint32_t MSG_DELETE_READING = 20004;
    static constexpr uint32_t MSG_READINGS = 20014;

    static constexpr int IDC_CUSTOMER = 1001;
    static constexpr int IDC_QUERY_CUSTOMER = 1002;
    static constexpr int IDC_QUERY_ACCOUNT = 1003;
    static constexpr int IDC_ENTER = 1004;
    static constexpr int IDC_DELETE = 1005;
    static constexpr int IDC_QUERY_READINGS = 1006;
    static constexpr int IDC_READING_LIST = 1010;
    static constexpr int IDC_PROVIDED_DAY = 1013;
    static constexpr int IDC_LAST_PROVIDED_TIME = 1014;
    static constexpr int IDC_NAME = 1015;
    static constexpr int IDC_FULL_NAME = 1016;
    static constexpr int IDC_ADDRESS = 1017;
    static constexpr int IDC_POSITION = 1018;
    static constexpr int IDC_LAST_READING = 1019;
    static constexpr int IDC_READING = 1020;
    static constexpr int IDC_PROVIDER = 1022;
    static constexpr int IDC_NOTE = 1023;
    static constexpr int IDC_AVERAGE = 1046;
    static constexpr int IDC_LAST_PROVIDED_DAY = 1049;
    static constexpr int IDC_PROVIDED_TIME = 1050;
    static constexpr int IDC_DELETE_NOTE = 1058;

    WX_TrackEntry();
    ~WX_TrackEntry() override;

    // 查询 1003: empties the account, then asks for it (a number above 0).
    BOOL QueryAccount();
    // 录入 (a number above 0).
    BOOL EnterReading();
    // 删除: the selected reading.
    BOOL DeleteReading();
    // The readings of the query number (at least 1).
    BOOL QueryReadings();

    SkinListCtrl& ReadingList() { return m_list; }
    QByteArray Text(int id) const;
    QDateTime Date(int id) const;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    BOOL SendReadings();
    void OnAccountReply(const uint8_t* data, int length);

    SkinListCtrl m_list;
    std::map<int, QByteArray> m_texts;
    std::map<int, QDateTime> m_dates;
};
