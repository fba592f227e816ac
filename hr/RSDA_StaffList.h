#pragma once
// The staff roster (人力资源->基本信息), the HR module's default page: the company's department
// tree on the left; a click on a department lists its staff one server page at a time (keyset
// paging by row id, KeysetPager) in a list whose columns the server chooses; a click on a staff
// row shows the employee's detail page in the browser under the list. Showing the page reloads
// the tree and selects its top department, but lists nobody until a department is clicked.
//
// "筛选" edits the page's filter conditions (RSDA_FilterDlg); every page request carries them
// as the staff filter text (BuildStaffFilter). A right click on a row opens the action menu
// (279 for one selected row, 280 for several): one-row edits, chains over the selected rows
// (each answer echoes the field, text and number the next row takes), the internal transfer,
// the photo upload, death registration, locking, the details page and the contacts.
#include "CWebBrowser2.h"
#include "ComboBox.h"
#include "KeysetTreePage.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

struct MenuTemplate;
struct OutcomeRow;

class RSDA_StaffList : public KeysetTreePage {
public:
    static const DialogTemplate kTemplate;
    static constexpr int kFunctionId = 61034;

    // Controls besides the tree, the list, the path, the count and the buttons.
    static constexpr int IDC_DEPTS = 1012;
    static constexpr int IDC_BROWSER = CWebBrowser2::kControlId;

    // Requests of this page (the department tree is DictRequests::RequestDeptTree).
    static constexpr uint32_t MSG_DEPT_LIST = 61095;     // (id, name) into the hidden combo
    static constexpr uint32_t MSG_STAFF_PAGE = 61156;    // one page of staff
    static constexpr uint32_t MSG_STAFF_DETAIL = 61524;  // the address of the detail page
    // The page request's body is measured against this bound before it goes.
    static constexpr int kMaxPageBody = 5500;
    // The count text (UTF-8 printf form).
    static constexpr const char* kCountFormat = "数量: %d";

    // Action requests and their answers.
    static constexpr uint32_t MSG_TRANSFER = 61174;       // internal transfer, one row
    static constexpr uint32_t MSG_EDIT = 61184;           // one-row field edit
    static constexpr uint32_t MSG_CHAIN = 61194;          // chained field edit
    static constexpr uint32_t MSG_PHOTO_TICKET = 63104;   // FTP ticket of a photo upload
    static constexpr uint32_t MSG_OUT_TRANSFER = 63264;   // external transfer
    static constexpr uint32_t MSG_STATE_CHAIN = 63284;    // state, chained
    static constexpr uint32_t MSG_DEATH = 63554;          // death registration
    static constexpr uint32_t MSG_LOCK = 63604;
    static constexpr uint32_t MSG_UNLOCK = 63614;
    static constexpr uint32_t MSG_POST_CHAIN = 63804;     // post, chained
    static constexpr uint32_t MSG_SALARY_STD_CHAIN = 63854;
    static constexpr uint32_t MSG_DETAILS = 64224;        // the details page's address
    static constexpr uint32_t MSG_QQ = 66594;
    static constexpr uint32_t MSG_EMAIL = 66604;
    static constexpr uint32_t MSG_SALARY_MAKE = 63924;    // generate one month's salary, a row
    static constexpr uint32_t MSG_SALARY_DELETE = 63929;  // delete it again

    // The two action menus: one row selected, several (or none).
    static const MenuTemplate kOneRowMenu;   // 279
    static const MenuTemplate kManyRowsMenu; // 280

    // Menu commands.
    enum Command : UINT {
        ID_DETAILS = 32807,
        ID_NAME = 32809,
        ID_SEX = 32810,
        ID_MOBILE = 32811,
        ID_PHONE = 32812,
        ID_ICQ = 32813,
        ID_EMAIL = 32814,
        ID_OUT_TRANSFER = 32835,
        ID_TRANSFER = 32840,
        ID_AWARDS = 32842,
        ID_BIRTHDAY = 32843,
        ID_COUNTRY = 32844,
        ID_NATION = 32845,
        ID_BIRTHPLACE = 32846,
        ID_ID_CARD = 32849,
        ID_MARRIAGE = 32851,
        ID_ADDRESS = 32852,
        ID_IDENTITY = 32859,
        ID_PHOTO = 32864,
        ID_QQ = 32883,
        ID_MAIL = 32884,
        ID_POSITIONS = 32889,
        ID_WORK_HISTORY = 32891,
        ID_TRAINING = 32892,
        ID_EDUCATION = 32895,
        ID_TITLES = 32897,
        ID_FAMILY = 32898,
        ID_PARTY = 32899,
        ID_RETIREMENT = 32900,
        ID_DEATH = 32901,
        ID_LOCK = 32902,
        ID_UNLOCK = 32903,
        ID_STATE = 32904,
        ID_CONTRACT = 32905,
        ID_POST = 32906,
        ID_SALARY_STD = 32907,
        ID_INSURANCE = 32908,
        ID_ADJUST = 32910,
        ID_SALARY_STD_HISTORY = 32911,
        ID_ASSESS_DEPT = 32974,
        ID_ASSESS_PERSON = 32975,
        ID_SALARY_MAKE = 32976,
        ID_SALARY_DELETE = 32977,
        ID_SALARY_EDIT = 32978,
    };

    // The 27 captions the filter editor offers, in order (UTF-8).
    static const QList<const char*>& FilterCaptions();

    RSDA_StaffList();
    ~RSDA_StaffList() override;

    // The frame's refresh step: the department tree (61084). The staff list keeps its rows.
    BOOL RefreshPage() override;

    ComboBox& DepartmentCombo() { return m_depts; }
    CWebBrowser2& Browser() { return m_browser; }
    // The selection cursor of a chain: the next selected row + 1, 0 when none is left.
    int ChainCursor() const { return m_cursor; }

    // Runs a menu command on the selected rows, as the menus do.
    void RunCommand(UINT command);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    Wnd& Pane() override { return m_browser; }

private:
    void OnDeptTreeReply(const uint8_t* data, int length);
    void OnDetailReply(const uint8_t* data, int length);
    void OnListClick();

    // --- actions ------------------------------------------------------------------------------
    void OnListRightClick();
    BOOL InputText(const char* prompt, QByteArray* text);
    BOOL InputDate(const char* title, QByteArray* text);
    int ChooseSex();
    // A dictionary choice (Dlg_MultiChoose); false on cancel or with nothing chosen.
    bool ChooseValue(const char* title, const char* label, uint32_t dictionary, int* id, QByteArray* text);
    int FirstSelectedRow() const;
    // Sets the cursor to the first selected row + 1; false when none is selected.
    bool StartCursor();
    // The row at the cursor, the cursor moved past it; -1 when none is left.
    int TakeCursorRow();
    // The next row of a chain, the controls read first; none left: -1, the first page asked again.
    int NextChainRow();
    // A chain step's answer: false (the chain ends) without a row or when refused, the refusal
    // shown and, with `reloadOnRefusal`, the first page asked again.
    bool ChainGoesOn(const OutcomeRow& answer, bool reloadOnRefusal);
    BOOL SendRowEdit(uint32_t code, const QByteArray& text, int number, int field);
    BOOL SendChainedEdit(uint32_t code, const QByteArray& text, int number, int field);
    RequestBlock EditBlock(uint32_t code, int row, const QByteArray& text, int number, int field) const;
    void OnEditResult(const uint8_t* data, int length);
    void OnChainResult(const uint8_t* data, int length, uint32_t code);
    void StartTransfer();
    BOOL SendTransferStep(int department);
    void OnTransferResult(const uint8_t* data, int length);
    void RequestPhotoTicket();
    void OnPhotoTicket(const uint8_t* data, int length);
    void RegisterDeath();
    void SetLock(bool lock);
    void OnDetailsReply(const uint8_t* data, int length);
    void RequestContact(uint32_t code);
    void OnContactReply(const uint8_t* data, int length, bool qq);
    void ShowUnknownError();

    // --- histories, salary and assessment ---------------------------------------------------
    bool OpenHistory(UINT command);
    void EditMonthSalary();
    void OpenSalaryAdjust();
    void OpenAssessment(int subjectFlag);
    void StartSalaryRun(bool generate);
    BOOL SendSalaryStep(uint32_t code, const QByteArray& month, int mode);
    void OnSalaryResult(const uint8_t* data, int length, uint32_t code);

    ComboBox m_depts;
    CWebBrowser2 m_browser;
    int m_cursor = 0;
};
