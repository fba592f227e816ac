#pragma once
// The HR pages that list a tree node's rows one server page at a time (the staff roster, the
// archive depot): the tree on the left (1009), the chosen node's path (1001), the list (1010)
// paged by KeysetPager with its count (1002) and the paging buttons "|<" "<" ">" ">|"
// (1004-1007, tipped 首页 上一页 下一页 尾页), a pane under the list, "筛选" (1003) over the
// page's filter conditions, and the two splitters: the strip right of the tree and the one
// above the pane.
//
// A click on a tree node shows its path and asks for the node's first page; the tree's answer
// selects its root and shows its path. Each page differs by its Setup, the pane under its list
// and what it does besides.
#include "FilterCondition.h"
#include "KeysetPager.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"
#include "ToolTipCtrl.h"
#include "TreeCtrl.h"

#include <QByteArray>
#include <QList>

class KeysetTreePage : public ModulePage {
public:
    static constexpr int IDC_PATH = 1001;
    static constexpr int IDC_COUNT = 1002;
    static constexpr int IDC_FILTER = 1003;
    static constexpr int IDC_FIRST = 1004;
    static constexpr int IDC_PREV = 1005;
    static constexpr int IDC_NEXT = 1006;
    static constexpr int IDC_LAST = 1007;
    static constexpr int IDC_TREE = 1009;
    static constexpr int IDC_LIST = 1010;

    struct Setup {
        KeysetPager::Setup pager;
        // The filter text every page request carries, built from the page's conditions.
        QByteArray (*buildFilter)(const FilterTable&);
        // The captions the filter editor offers (UTF-8), and its title (none: its own).
        const QList<const char*>& (*filterCaptions)();
        const char* filterTitle = nullptr;
        // The pane under the list that the second splitter sizes.
        int paneId = 0;
        // Whether a paging step reads the controls before it asks.
        bool readBeforePaging = false;
    };

    // The paging buttons: each needs a selected tree node and does nothing without one.
    void OnFirstPage();
    void OnPrevPage();
    void OnNextPage();
    void OnLastPage();
    // "筛选": the filter editor over a copy of the conditions, copied back after IDOK.
    void OnFilter();

    // The selected tree node's id (its tree item's data); false when none is selected.
    bool SelectedNode(int* id) const;

    SkinListCtrl& List() { return m_list; }
    TreeCtrl& Tree() { return m_tree; }
    ToolTipCtrl& ToolTips() { return m_tips; }
    KeysetPager& Pager() { return m_pager; }
    // The page's filter conditions (written only by "筛选").
    FilterTable& Filters() { return m_filters; }
    // The texts of edits 1001 and 1002 as the page holds them (GBK).
    const QByteArray& PathText() const { return m_path; }
    const QByteArray& CountText() const { return m_count; }

protected:
    KeysetTreePage(const DialogTemplate& tpl, const Setup& setup, const ListSetup& listSetup);
    ~KeysetTreePage() override;

    // The pane under the list.
    virtual Wnd& Pane() = 0;

    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    // A click on a tree node; everything else goes to ModulePage.
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnLButtonDown(UINT flags, Point pt) override;

    // The tree's answer: the tree filled, its root selected and its path shown.
    void OnTreeReply(const uint8_t* data, int length);
    // A page's answer: rows, count text and keys, unless it holds no complete row.
    void OnListPageReply(const uint8_t* data, int length);

    ToolTipCtrl m_tips;
    SkinListCtrl m_list;
    TreeCtrl m_tree;
    QByteArray m_path;
    QByteArray m_count;
    KeysetPager m_pager;
    FilterTable m_filters;

private:
    void PageWith(BOOL (KeysetPager::*step)(int));
    void OnTreeClick();
    void DragTreeSplitter();
    void DragPaneSplitter();

    Setup m_setup;
};
