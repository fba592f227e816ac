#pragma once
// The SMS order page (短信发送->创建工单): the user writes the message, sets the sending period,
// the retries after a failed delivery and a remark, collects recipients (name and mobile) from
// the departments and their staff, by hand or from a text file, and presses 创建. The page asks
// the server for a new order and then sends the recipients one row at a time, each with the
// whole message, the period and the order number, the next row only after the answer to the
// previous one.
//
// Before anything goes out, 创建 checks what would make an order that can never get a row (no
// retries, no content) and what would not fit a row's 2000-byte request body: the order is then
// not asked for at all. A row's size differs from another's only by its name and number, so the
// widest pair of them is kept as the rows come in, and the check builds no row: 创建 of half a
// million recipients sends its order at once.
#include "DateTimeCtrl.h"
#include "ModulePage.h"
#include "PermRequestCodes.h"
#include "SkinListCtrl.h"
#include "ToolTipCtrl.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>

class DXPT_SmsCreate : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 252
    static constexpr int kFunctionId = 31034;
    // A phone list past this is no office's: a big office's million recipients, names of ten
    // characters, take some 34 MB. Refused, never read.
    static constexpr qint64 kPhoneListBound = qint64(64) << 20;
    // Nor a list of more recipients than a big office has, however short its lines: refused once
    // the reading passes it, nothing added.
    static constexpr int kPhoneListRows = 1000000;
    // Shown under "提示" for such a list.
    static const char* const kTooManyRowsText;

    // Controls.
    static constexpr int IDC_CONTENT = 1001;
    static constexpr int IDC_RETRY = 1002;
    static constexpr int IDC_IMPORT_TEXT = 1003;
    static constexpr int IDC_ADD_BY_HAND = 1004;
    static constexpr int IDC_ADD_DEPARTMENTS = 1005;
    static constexpr int IDC_ADD_STAFF = 1006;
    static constexpr int IDC_REMOVE = 1007;
    static constexpr int IDC_CREATE = 1009;
    static constexpr int IDC_RECIPIENTS = 1010;
    static constexpr int IDC_DEPARTMENTS = 1011;
    static constexpr int IDC_IMPORT_EXCEL = 1012;
    static constexpr int IDC_START_DATE = 1013;
    static constexpr int IDC_END_TIME = 1014;
    static constexpr int IDC_COUNT = 1015;
    static constexpr int IDC_REMARK = 1016;
    static constexpr int IDC_ALL_DEPARTMENTS = 1022;
    static constexpr int IDC_STAFF = 1048;
    static constexpr int IDC_START_TIME = 1049;
    static constexpr int IDC_END_DATE = 1050;
    static constexpr int IDC_ALL_STAFF = 1059;
    static constexpr int IDC_ALL_RECIPIENTS = 1064;

    // Requests.
    static constexpr uint32_t MSG_DEPARTMENT_LIST = PermRequestCodes::MSG_DEPARTMENT_LIST;
    static constexpr uint32_t MSG_DEPARTMENT_STAFF = PermRequestCodes::MSG_DEPARTMENT_STAFF;
    static constexpr uint32_t MSG_DEPARTMENTS_STAFF = PermRequestCodes::MSG_DEPARTMENTS_STAFF;
    static constexpr uint32_t MSG_SMS_ORDER_NEW = 31055;
    static constexpr uint32_t MSG_SMS_RECIPIENT = 31054;

    // A recipient row's request body (code and parameters) is never longer than this.
    static constexpr int kMaxRecipientBody = 2000;
    // The message the content edit starts with (UTF-8); the import dialog fills its placeholders.
    static const char* const kMessageTemplate;
    // Shown under "提示" when a recipient row would not fit its request body.
    static const char* const kTooLongText;

    DXPT_SmsCreate();
    ~DXPT_SmsCreate() override;

    // The frame's refresh step: the department list (result 1).
    BOOL RefreshPage() override;

    // The buttons and the list clicks, as the user gives them.
    void CreateOrder();
    void RequestDepartmentStaff();
    void AddDepartmentsStaff();
    void AddSelectedStaff();
    void RemoveSelectedRecipients();
    void AddRecipientByHand();
    void ImportTextFile();
    // EXCEL导入: the workbook, its phone column and its sheet asked for, then the import dialog
    // with the page's message, retries and period; nothing comes back to the recipients.
    void ImportExcelFile();
    // A select-all box of one of the three lists, as it is now ticked or cleared.
    void SelectAll(int boxId);

    SkinListCtrl& Recipients() { return m_recipients; }
    SkinListCtrl& Departments() { return m_departments; }
    SkinListCtrl& Staff() { return m_staff; }
    const ToolTipCtrl& ToolTips() const { return m_toolTip; }
    int OrderNumber() const { return m_orderNumber; }

    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void RequestNextDepartmentStaff();
    void OnDepartmentsStaff(const uint8_t* data, int length);
    void OnOrderCreated(const uint8_t* data, int length);
    void SendNextRecipient();
    void OnRecipientResult(const uint8_t* data, int length);
    void UpdateCharCount();
    // The row as the list holds it: texts of columns 1 and 2.
    void AppendRecipient(const QByteArray& name, const QByteArray& mobile);
    // `count` recipient rows from `first` came in (all of them: the widest pair starts over).
    void NoteRows(int first, int count);
    // Rows whose widest pair is `widest` came in; `all`: they are all the rows there are.
    void NoteWidest(int widest, bool all);
    // Rows were taken out: the widest pair may be narrower now.
    void RecipientsTakenOut();
    // A request of this page with the department id of `row` as its one parameter.
    void SendForDepartment(uint32_t code, int row);
    RequestBlock RecipientRequest(const QByteArray& name, const QByteArray& mobile, int orderNumber) const;
    bool CanMakeRows() const;
    // Every recipient row's request fits its body, with the widest order number.
    bool EveryRowFits();

    ToolTipCtrl m_toolTip;
    int m_orderNumber = 0;
    int m_recipientCursor = 0;
    int m_departmentCursor = 0;
    int m_curRecipient = -1;
    int m_curDepartment = -1;
    int m_curStaff = -1;
    SkinListCtrl m_recipients;
    SkinListCtrl m_departments;
    SkinListCtrl m_staff;
    // The quoted name and number of the widest recipient row, together; exact unless rows were
    // taken out since, and then no narrower than the widest row left.
    int m_widestPair = 0;
    bool m_widestExact = true;
    QByteArray m_retry = "1";
    QDateTime m_startDate;
    QDateTime m_startTime;
    QDateTime m_endDate;
    QByteArray m_content;
    QByteArray m_count;
    QByteArray m_remark;
    QDateTime m_endTime;
};
