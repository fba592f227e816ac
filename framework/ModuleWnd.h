#pragma once
// A module window: the child dialog of the main window that holds, side by side, the left pane
// (function tree above, chat room below) and the module's frame, separated by a bar (10 pixels
// unless the table says otherwise) that the user drags, or clicks in its middle to fold and
// unfold the pane when the table gives it a grip. One class serves
// every module; the module's table (ModuleTable.h) gives its numbers and texts.
//
// The main window relays three messages to it: WM_NET_BROADCAST goes on to the pane (chat),
// WM_SELECT_BROADCAST makes the frame show the function's page, WM_BUSY is accepted and ignored.
//
// A module with more than one frame (laid over one another right of the bar, one shown at a
// time) derives from it: FrameWindows lists them in creation order, OnNavigate routes a
// function id between them, CreateModuleControls (and CreateControlsBeforeFrame, for children
// made between two frames) adds its own children (tool buttons). The layout, the splitter and
// the painting serve every frame alike.
#include "Comm_L.h"
#include "Dialog.h"
#include "ModuleFrame.h"
#include "ModuleTable.h"

#include <functional>
#include <memory>
#include <vector>

class ModuleWnd : public Dialog {
public:
    static constexpr int kDefaultPaneWidth = 180;
    // The bar's width unless the module's table sets another.
    static constexpr int kBarWidth = 10;

    explicit ModuleWnd(const ModuleTable& table, Wnd* parent = nullptr);
    ~ModuleWnd() override;

    // Registers the module's window with the main window's switcher under the table's number.
    // T is the module's window class (a ModuleWnd constructible from a null parent).
    template <class T>
    static void Register(const ModuleTable& table);
    // The same for a module that needs no class of its own.
    static void Register(const ModuleTable& table);

    const ModuleTable& Table() const { return m_table; }
    const char* GetRuntimeClassName() const { return m_table.windowClass; }

    BOOL InitModuleWindow();
    BOOL S_CreateSubWnd();

    Comm_L& Pane() { return m_pane; }
    // The frame that hosts the module's pages.
    ModuleFrame& Frame() { return *m_frame; }
    int PaneWidth() const { return m_paneWidth; }
    const Rect& ContentRect() const { return m_content; }

    // The splitter's drag, for the rubber band: the cursor's screen position when the button
    // comes up. Tests set a hook that answers the drag's end point instead of tracking the mouse.
    using DragHook = std::function<Point(Point start)>;
    static void SetDragHook(DragHook hook);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    // The frame object of the module (a module with its own frame class overrides it).
    virtual std::unique_ptr<ModuleFrame> MakeFrame();
    // The windows right of the bar, in creation order: creation failures report 2, 3, ...;
    // the first is shown, the others start hidden; all take the same rectangle. By default
    // the page frame alone.
    virtual std::vector<Dialog*> FrameWindows();
    // The module's own children that come before frame `index` (1, 2, ...) in creation order;
    // FALSE cancels the module window before that frame is made. None by default.
    virtual BOOL CreateControlsBeforeFrame(int index) {
        (void)index;
        return TRUE;
    }
    // The module's own children, created after the frames; FALSE cancels the module window.
    virtual BOOL CreateModuleControls() { return TRUE; }
    // A function id chosen in the tree (ids below 0 never get here). By default the page frame
    // shows its page.
    virtual void OnNavigate(int functionId);

private:
    Point TrackDrag(Point start);
    bool FramesCreated() const;

    const ModuleTable& m_table;
    Rect m_content;
    int m_paneWidth = kDefaultPaneWidth;
    Comm_L m_pane;
    std::unique_ptr<ModuleFrame> m_frame;
    std::vector<Dialog*> m_frames;
};

#include "ModuleRegistry.h"

template <class T>
void ModuleWnd::Register(const ModuleTable& table) {
    ModuleRegistry::Register(table.number, ModuleRegistry::Entry{
        [] { return std::unique_ptr<Dialog>(new T(nullptr)); },
        [](const Wnd* w) { return dynamic_cast<const T*>(w) != nullptr; }});
}
