#pragma once
// The customer archive's work area, right of the module window's bar. It hosts no pages: it
// lays out the query bar at the top left, the result list at the top right and, below both
// across the whole width, the scroll container B with the information views. The user drags
// the 5-pixel gaps between them: the one right of the query bar sets the bar's width, the one
// above B the height of the bar and the list.
#include "B.h"
#include "Dialog.h"
#include "SF_DA_CustList.h"
#include "SF_DA_QueryBar.h"

class DA_Frame : public Dialog {
public:
    static const DialogTemplate kTemplate;
    static constexpr COLORREF kBackground = 0xBEBEBE;
    static constexpr int kGap = 5;
    static constexpr int kFirstBarWidth = 280;
    static constexpr int kFirstBarHeight = 120;

    // `infoTable`: the table of B.
    explicit DA_Frame(const ModuleTable& infoTable = B::Table(), Wnd* parent = nullptr);
    ~DA_Frame() override;

    // Creates the query bar, the result list and B in this order: 1 when all three exist, 0
    // after the first failure ("error: DA_Frame::F_CreateSubWnd() n").
    int F_CreateSubWnd();

    SF_DA_QueryBar& QueryBar() { return m_queryBar; }
    SF_DA_CustList& CustList() { return m_custList; }
    B& InfoContainer() { return m_info; }
    int QueryBarWidth() const { return m_barWidth; }
    int QueryBarHeight() const { return m_barHeight; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    // Creates area `number` (1 to 3) as a child of the frame.
    virtual BOOL CreateArea(int number, Dialog& area);

private:
    bool AreasCreated() const;
    Rect AreaRect(const Wnd& area) const;
    void DragBarEdge(const Rect& bar, const Rect& list);
    void DragInfoTop(const Rect& bar, const Rect& list, const Rect& info);

    SF_DA_QueryBar m_queryBar;
    SF_DA_CustList m_custList;
    B m_info;
    int m_barHeight = kFirstBarHeight;
    int m_barWidth = kFirstBarWidth;
};
