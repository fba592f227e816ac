#pragma once
// The frame of a module window: a scrolling child dialog that hosts the module's pages and
// shows one of them at a time. One class serves every module; the module's table gives the
// pages, the function ids that show them, the permission request codes, the minimum page width,
// the web page name and the per-frame switches (ModuleTable.h).
//
// Pages are created hidden, in table order, into the 128-slot page table. ShowPage(id) runs the
// page's refresh step and shows it; the page is sized to max(client width, minimum width) by
// 1.2 times that, and the frame's scroll bars (hidden while their range is 0 .. 0) move it.
// The wheel posts one line scroll per 10 units of delta. Id 91025 asks the server for the
// module's web page, which opens in the desktop's browser when its address is http or https.
#include "Dialog.h"
#include "ModuleTable.h"
#include "WindowScrollBars.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ModulePage;

// Scroll bar ids and the codes of WM_HSCROLL / WM_VSCROLL (SB_...) come from WinTypes.h.

class ModuleFrame : public Dialog {
public:
    static constexpr int kPageSlots = 128;
    static constexpr COLORREF kBackground = 0x99A8AC;
    static constexpr uint32_t MSG_MODULE_WEB_PAGE = ModuleTable::kWebPageId;

    explicit ModuleFrame(const ModuleTable& table, Wnd* parent = nullptr);
    ~ModuleFrame() override;

    const ModuleTable& Table() const { return m_table; }

    // Creates the pages: 1 when all exist, 0 after the first failure (reported by a box).
    int F_CreateSubWnd();
    // Shows the page a function id names (running its refresh step), or asks for the module web
    // page for 91025. TRUE when the id was one of this frame's; a reserved page's ids are not.
    BOOL ShowPage(int functionId);
    BOOL ActivatePage(HWND page);
    void UpdateScrollRanges();
    void ScrollVisiblePage();
    BOOL RequestModuleWebPage();
    BOOL OnWebPageReply(const uint8_t* result, int length);

    // The page table: slot i (nullptr when empty or out of 0..127).
    ModulePage* PageSlot(int index) const;
    // The page a function id names, or nullptr.
    ModulePage* PageForFunction(int functionId) const;
    // Whether the id is one of this frame's: a row of its table lists it (a reserved row too,
    // whose page comes later), or it is the web page id of a frame with a web page.
    bool ClaimsFunction(int functionId) const;
    // The first visible page in table order, or nullptr.
    ModulePage* VisiblePage() const;
    int MinPageWidth() const { return m_minPageWidth; }

    // Scroll state (SB_HORZ or SB_VERT).
    int GetScrollPos(int bar) const;
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    bool IsScrollBarShown(int bar) const;
    // The client area less the scroll bars that are shown.
    Rect GetViewRect() const;
    // The thickness of a scroll bar.
    static int ScrollBarExtent();

    // Opens a web address through the desktop (the user's browser). Tests install a hook that
    // sees the address instead; only http and https addresses get this far.
    using UrlOpener = std::function<void(const QString& url)>;
    static void SetUrlOpener(UrlOpener opener);
    static bool IsWebAddress(const QString& url);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnMouseWheel(UINT flags, short delta, Point screenPt) override;
    void OnFrameHScroll(UINT code, int thumb);
    void OnFrameVScroll(UINT code, int thumb);

private:
    const ModuleTable& m_table;
    std::vector<std::unique_ptr<ModulePage>> m_pages;  // the frame owns its pages
    std::array<ModulePage*, kPageSlots> m_pageTable{};
    std::vector<int> m_pageOfSlot;                    // table entry of each created slot
    int m_minPageWidth;
    WindowScrollBars m_bars;
};
