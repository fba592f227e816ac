#pragma once
// The left pane of every module window: the function tree at the top, the chat room below,
// separated by a 10-pixel bar that the user drags, or clicks in its middle to fold and unfold
// the tree. Broadcasts (WM_NET_BROADCAST) go on to the chat room. Both children are shown only
// when both were created.
#include "Comm_Chat.h"
#include "Comm_Tree.h"
#include "Dialog.h"

#include <functional>
#include <memory>

class Comm_L : public Dialog {
public:
    static const DialogTemplate kTemplate;  // IDD 133
    static constexpr int kDefaultTreeHeight = 330;
    static constexpr int kBarHeight = 10;

    explicit Comm_L(Wnd* parent = nullptr);
    ~Comm_L() override;

    BOOL S_CreateSubWnd();
    Comm_Tree& Tree() { return m_tree; }
    Comm_Chat& Chat() { return m_chat; }
    int TreeHeight() const { return m_treeHeight; }

    // The splitter's drag end for the rubber band; tests answer it instead of the mouse.
    using DragHook = std::function<Point(Point start)>;
    static void SetDragHook(DragHook hook);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, Point pt) override;

private:
    int m_treeHeight = kDefaultTreeHeight;
    Comm_Tree m_tree;
    Comm_Chat m_chat;
};
