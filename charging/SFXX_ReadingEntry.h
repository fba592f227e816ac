#pragma once
// 抄表管理->抄表录入 (function id 16064): staff type one customer's current reading after
// another. Enter moves from 户号 to 本期行至 to 水量 and then saves; the page proposes the volume
// the readings give, saves it (16154) and moves on to the next customer of the meter book,
// wrapping from the last row to the first. A customer with a stored reading (record number
// above 0) is not saved over; 取消抄表 (16155) is always available.
//
// Chains, each next request sent from the previous reply: employees 7051 -> reading cycles
// 16104 -> tier types 8944 (each combo filled only while empty) on every showing; customer
// 16114 -> book customers 16144 (when the book changed) -> water-use types 7154 -> pending
// meter changes 16124. The page shows no messages of its own: a failed check does nothing.
#include "MeterReading.h"
#include "ModulePage.h"
#include "NumberEdit.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"

#include <QByteArray>

class SFXX_ReadingEntry : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 197

    static constexpr uint32_t MSG_BOOK_CUSTOMERS = 16144;
    static constexpr uint32_t MSG_CUSTOMER_WATER_TYPES = 7154;
    static constexpr uint32_t MSG_PENDING_METER_CHANGES = 16124;

    // Controls the page and its tests name.
    enum : int {
        IDC_CUSTOMER = 1050,
        IDC_CURRENT = 1028,
        IDC_VOLUME = 1029,
        IDC_ACTUAL = 1059,
        IDC_OK = 1003,
        IDC_CANCEL_READING = 1004,
        IDC_COUNT = 1037,
        IDC_CUSTOMER_LIST = 1011,
        IDC_CHANGE_LIST = 1014,
        IDC_WATER_LIST = 1010,
        IDC_READER = 1012,
        IDC_CYCLE = 1013,
        IDC_TIER = 1024,
        IDC_CHANGED = 1064,
    };
    // The 24 edits, framed in grey.
    static const int kEditIds[24];

    SFXX_ReadingEntry();
    ~SFXX_ReadingEntry() override;

    BOOL RefreshPage() override;
    // Enter runs the Enter step; Esc is swallowed.
    BOOL PreTranslateMessage(MSG& msg) override;

    // Enter anywhere on the page but on a push button (Enter presses that), and 确定 after it
    // moved the focus to 水量.
    void EnterStep();
    // Loads customer `customer` (above 0) as a fresh start: record number and loaded 户号 -1.
    BOOL LoadCustomer(int customer);
    // The pointer to the next row of the customer list (wrapping to row 0) and its customer loaded.
    BOOL NextCustomer();
    // The 22 reading parameters from the form as it stands, with `action`.
    BOOL SendReadingRequest(uint32_t code, int action);

    // State, for the module and its tests.
    int RecordNumber() const { return m_record; }
    int LoadedCustomer() const { return m_loaded; }
    int CurrentBook() const { return m_book; }
    SkinListCtrl& CustomerList() { return m_customers; }
    SkinListCtrl& ChangeList() { return m_changes; }
    SkinListCtrl& WaterList() { return m_waterTypes; }
    SkinComboBox& ReaderCombo() { return m_reader; }
    SkinComboBox& CycleCombo() { return m_cycle; }
    SkinComboBox& TierCombo() { return m_tier; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    void OnCustomerReply(const uint8_t* data, int length);
    void OnBookCustomersReply(const uint8_t* data, int length);
    void OnSaveReply(const uint8_t* data, int length);
    BOOL RequestWaterTypes();
    void OnCustomerListClick();
    // The pointer ">" on or off the customer list's row (rows outside the list are left alone).
    void MarkRow(int row, bool mark);
    // Makes `row` the current row: scrolled into view, selected, with the pointer.
    void PointAt(int row);
    int CustomerColumn(const char* utf8Caption);
    // The four reading columns of the current row, from texts (nothing when it is outside).
    void SetReadingColumns(const QByteArray& previous, const QByteArray& current, const QByteArray& volume,
                           const QByteArray& actual);
    // The edit with the focus among 户号, 本期行至 and 水量 gets its whole text selected.
    void SelectFocusedNumber();
    int FocusedId() const;
    MeterReading::Readings FormReadings() const;

    NumberEdit m_customerEdit;
    NumberEdit m_currentEdit;
    NumberEdit m_volumeEdit;
    SkinComboBox m_reader;
    SkinComboBox m_cycle;
    SkinComboBox m_tier;
    SkinListCtrl m_customers;
    SkinListCtrl m_changes;
    SkinListCtrl m_waterTypes;

    int m_record = -1;
    int m_loaded = -1;
    int m_book = -1;
    int m_changeRow = -1;
    int m_waterRow = -1;

    // Fields (GBK texts), by control.
    QByteArray m_customer;        // 1050 户号
    QByteArray m_month;           // 1026 抄表月份
    QByteArray m_name;            // 1002 用户名称
    QByteArray m_status;          // 1015 用户状态
    QByteArray m_location;        // 1017 装表位置
    QByteArray m_fullName;        // 1016 用户全名称
    QByteArray m_reduction;       // 1030 水量减免
    QByteArray m_caliber;         // 1018 水表口径
    QByteArray m_meterType;       // 1019 水表类型
    QByteArray m_meterModel;      // 1020 水表型号
    QByteArray m_maximum;         // 1022 水表最大读数
    QByteArray m_previous;        // 1023 上期行至
    QByteArray m_previousDate;    // 1046 上期抄表日
    QByteArray m_previousVolume;  // 1021 上期水量
    QByteArray m_currentDate;     // 1058 本期抄表日
    QByteArray m_average;         // 1057 平均水量
    QByteArray m_changeBase;      // 1060 最新拆换底度
    QByteArray m_changeStart;     // 1062 最新拆换起度
    QByteArray m_pending;         // 1061 待处理拆换水量
    QByteArray m_current;         // 1028 本期行至
    QByteArray m_actual;          // 1059 实际水量
    QByteArray m_volume;          // 1029 水量
    QByteArray m_note;            // 1063 备注
    QByteArray m_bookName;        // 1001 表册
    int m_changed = 0;            // 1064 存在拆换信息
};
