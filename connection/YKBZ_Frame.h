#pragma once
// The work area of the new-connection module: a child dialog right of the left pane, without
// pages or scrolling, that shows the application list across the top, the flow chart at the
// bottom left and the step list at the bottom right, separated by two 8-pixel bars the user
// drags. The list's height (200) and the chart's width (280) shrink with the area and stay
// shrunk when it grows again.
//
// A function id that the flow-management frame does not claim becomes the list's node id and
// its query (SetListNode).
#include "ModulePage.h"
#include "YKBZ_Flow.h"
#include "YKBZ_List.h"
#include "YKBZ_Step.h"

class YKBZ_Frame : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 155
    static constexpr int kBar = 8;
    static constexpr int kInitialListHeight = 200;
    static constexpr int kInitialFlowWidth = 280;
    static constexpr COLORREF kBarColor = 0xA9A9A9;

    YKBZ_Frame();
    ~YKBZ_Frame() override;

    // Creates the list, the chart and the step list; 1 when all exist (then shown), 0 after the
    // first failure, reported by a box "error: YKBZ_Frame::F_CreateSubWnd n".
    int F_CreateSubWnd();
    // The list's node id := functionId, then its query.
    BOOL SetListNode(int functionId);

    YKBZ_List& List() { return m_list; }
    YKBZ_Flow& Flow() { return m_flow; }
    YKBZ_Step& Step() { return m_step; }
    int ListHeight() const { return m_listHeight; }
    int FlowWidth() const { return m_flowWidth; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, Point pt) override;

private:
    bool ChildrenCreated() const;
    Rect ChildRect(Wnd& child) const;

    YKBZ_List m_list;
    YKBZ_Flow m_flow;
    YKBZ_Step m_step;
    int m_listHeight = kInitialListHeight;
    int m_flowWidth = kInitialFlowWidth;
};
