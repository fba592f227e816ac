#pragma once
// The staff roster (人力资源->基本信息), the HR module's default page: the company's department
// tree on the left; a click on a department lists its staff one server page at a time (keyset
// paging by row id, KeysetPager) in a list whose columns the server chooses; a click on a staff
// row shows the employee's detail page in the browser under the list. Showing the page reloads
// the tree and selects its top department, but lists nobody until a department is clicked.
//
// The filter conditions, their editor and the staff filter builder come with the roster's
// filter; until then every page request carries an empty filter text.
#include "CWebBrowser2.h"
#include "ComboBox.h"
#include "KeysetPager.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"
#include "ToolTipCtrl.h"
#include "TreeCtrl.h"

#include <QByteArray>

#include <cstdint>

class RSDA_StaffList : public ModulePage {
public:
    static const DialogTemplate kTemplate;
    static constexpr int kFunctionId = 61034;

    // Controls.
    static constexpr int IDC_PATH = 1001;
    static constexpr int IDC_COUNT = 1002;
    static constexpr int IDC_FILTER = 1003;
    static constexpr int IDC_FIRST = 1004;
    static constexpr int IDC_PREV = 1005;
    static constexpr int IDC_NEXT = 1006;
    static constexpr int IDC_LAST = 1007;
    static constexpr int IDC_TREE = 1009;
    static constexpr int IDC_LIST = 1010;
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

    RSDA_StaffList();
    ~RSDA_StaffList() override;

    // The frame's refresh step: the department tree (61084). The staff list keeps its rows.
    BOOL RefreshPage() override;

    // The paging buttons: each needs a selected department and does nothing without one.
    void OnFirstPage();
    void OnPrevPage();
    void OnNextPage();
    void OnLastPage();

    // The selected department's id (its tree item's data); false when none is selected.
    bool SelectedDepartment(int* id) const;

    SkinListCtrl& List() { return m_list; }
    TreeCtrl& Tree() { return m_tree; }
    ComboBox& DepartmentCombo() { return m_depts; }
    CWebBrowser2& Browser() { return m_browser; }
    ToolTipCtrl& ToolTips() { return m_tips; }
    KeysetPager& Pager() { return m_pager; }
    // The texts of edits 1001 and 1002 as the page holds them (GBK).
    const QByteArray& PathText() const { return m_path; }
    const QByteArray& CountText() const { return m_count; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // A paging step of the pager for the selected department; none: nothing.
    void PageWith(BOOL (KeysetPager::*step)(int));
    void OnDeptTreeReply(const uint8_t* data, int length);
    void OnStaffPageReply(const uint8_t* data, int length);
    void OnDetailReply(const uint8_t* data, int length);
    void OnTreeClick();
    void OnListClick();
    void DragTreeSplitter();
    void DragBrowserSplitter();

    ToolTipCtrl m_tips;
    SkinListCtrl m_list;
    ComboBox m_depts;
    TreeCtrl m_tree;
    CWebBrowser2 m_browser;
    QByteArray m_path;
    QByteArray m_count;
    KeysetPager m_pager;
};
