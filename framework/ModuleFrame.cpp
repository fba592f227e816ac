/*
 * Hosts the pages of one module as child windows and shows one at a time, all driven by a
 * ModuleTable. The constructor makes the page objects, OnInitDialog creates their windows through
 * F_CreateSubWnd, and ShowPage then maps a function id to a page slot. Resizing, showing a page
 * and scrolling all end in ScrollVisiblePage, which places the page from the bar positions. The
 * module's web page takes another path: a request goes out, and its reply comes back through
 * WindowProc to OnWebPageReply.
 */
#include "ModuleFrame.h"

#include "Dc.h"
#include "GbkText.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "ModulePage.h"
#include "Perm_Period.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "ResultSet.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// One opener shared by all frames, built on first use; while it is empty, addresses go to the
// desktop's browser.
ModuleFrame::UrlOpener& Opener() {
    static ModuleFrame::UrlOpener opener;
    return opener;
}

}  // namespace

// The kind is what later makes F_CreateSubWnd hand the page the matching codes of the table, here
// roleDefCodes.
ModuleTable::Page ModuleTable::Page::RoleDef(int errorNumber, std::vector<int> ids) {
    Page p = Of<Perm_RoleDef>(errorNumber, std::move(ids));
    p.kind = Kind::RoleDef;
    return p;
}

ModuleTable::Page ModuleTable::Page::RoleAssign(int errorNumber, std::vector<int> ids) {
    Page p = Of<Perm_RoleAssign>(errorNumber, std::move(ids));
    p.kind = Kind::RoleAssign;
    return p;
}

ModuleTable::Page ModuleTable::Page::Period(int errorNumber, std::vector<int> ids) {
    Page p = Of<Perm_Period>(errorNumber, std::move(ids));
    p.kind = Kind::Period;
    return p;
}

ModuleFrame::ModuleFrame(const ModuleTable& table, Wnd* parent)
    : Dialog(*table.frameTemplate, parent), m_table(table), m_minPageWidth(table.minPageWidth) {
    MarkOpaqueWhenCovered();
    m_pages.reserve(table.pages.size());
    for (const ModuleTable::Page& entry : table.pages) {
        // A null is kept for an entry without a maker, so that m_pages and table.pages share their
        // indexes; F_CreateSubWnd relies on that.
        m_pages.push_back(entry.make ? entry.make() : nullptr);
    }
}

ModuleFrame::~ModuleFrame() {
    // The pages' windows go before the frame's own.
    for (auto& page : m_pages) {
        if (page && page->IsCreated()) page->DestroyWindow();
    }
}

BOOL ModuleFrame::OnInitDialog() {
    Dialog::OnInitDialog();
    // The page step given to the bars has to match what OnFrameHScroll and OnFrameVScroll move by:
    // 20 across, and down a third of the range but at least 20 (range 300 gives 100, range 45
    // gives 20).
    m_bars.Create(this, [](int bar, int maxPos) { return bar == SB_VERT ? std::max(20, maxPos / 3) : 20; });
    if (F_CreateSubWnd() <= 0) {
        // Cancelled: the window goes, so that its creator sees the failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Fills the slots in table order and stops at the first page that fails, returning 0 with the
// earlier pages still created; OnInitDialog then destroys the frame. Each entry that gets a slot
// also adds its table index to m_pageOfSlot, so the two must advance together.
int ModuleFrame::F_CreateSubWnd() {
    int slot = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const ModuleTable::Page& entry = m_table.pages[i];
        ModulePage* page = m_pages[i].get();
        // Tested before the null check below, which would report a reserved entry without a page
        // object as an error.
        if (entry.kind == ModuleTable::Page::Kind::Reserved && slot < kPageSlots) {
            // Its page comes later: the slot stays empty.
            m_pageOfSlot.push_back(int(i));
            ++slot;
            continue;
        }
        if (!page || slot >= kPageSlots || !page->Create(this)) {
            AfxMessageBox(QByteArray("error: ") + m_table.frameClass + "::F_CreateSubWnd " +
                          QByteArray::number(entry.errorNumber));
            return 0;
        }
        m_pageTable[size_t(slot++)] = page;
        m_pageOfSlot.push_back(int(i));
        switch (entry.kind) {
        case ModuleTable::Page::Kind::RoleDef:
            page->SetRequestCodes(m_table.roleDefCodes.data(), int(m_table.roleDefCodes.size()));
            break;
        case ModuleTable::Page::Kind::RoleAssign:
            page->SetRequestCodes(m_table.roleAssignCodes.data(), int(m_table.roleAssignCodes.size()));
            break;
        case ModuleTable::Page::Kind::Period:
            page->SetRequestCodes(m_table.periodCodes.data(), int(m_table.periodCodes.size()));
            break;
        case ModuleTable::Page::Kind::Plain:
        case ModuleTable::Page::Kind::Reserved:
            break;
        }
    }
    return 1;
}

ModulePage* ModuleFrame::PageSlot(int index) const {
    if (index < 0 || index >= kPageSlots) return nullptr;
    return m_pageTable[size_t(index)];
}

// The first slot that lists the id wins. A reserved entry's slot is empty, so its ids give null
// here although ClaimsFunction says yes to them.
ModulePage* ModuleFrame::PageForFunction(int functionId) const {
    for (int slot = 0; slot < int(m_pageOfSlot.size()); ++slot) {
        const auto& ids = m_table.pages[size_t(m_pageOfSlot[size_t(slot)])].functionIds;
        if (std::find(ids.begin(), ids.end(), functionId) != ids.end()) return m_pageTable[size_t(slot)];
    }
    return nullptr;
}

// Looks at the table alone, so it answers the same before any page window exists.
bool ModuleFrame::ClaimsFunction(int functionId) const {
    if (m_table.webPageName && functionId == ModuleTable::kWebPageId) return true;
    for (const ModuleTable::Page& entry : m_table.pages) {
        if (std::find(entry.functionIds.begin(), entry.functionIds.end(), functionId) != entry.functionIds.end()) return true;
    }
    return false;
}

ModulePage* ModuleFrame::VisiblePage() const {
    for (ModulePage* page : m_pageTable) {
        if (page && page->IsCreated() && page->IsWindowVisible()) return page;
    }
    return nullptr;
}

BOOL ModuleFrame::ShowPage(int functionId) {
    if (m_table.webPageName && functionId == ModuleTable::kWebPageId) {
        // The answer is TRUE whether or not the request went out; the browser opens only once the
        // reply arrives.
        RequestModuleWebPage();
        return TRUE;
    }
    ModulePage* page = PageForFunction(functionId);
    if (!page || !page->IsCreated()) return FALSE;
    // Refreshed before it is brought forward, and also when it is already the page in front.
    page->RefreshPage();
    ActivatePage(page->GetSafeHwnd());
    return TRUE;
}

// Hides every created page but the one with this handle. A handle that belongs to no page
// therefore leaves them all hidden, and the result is still TRUE.
BOOL ModuleFrame::ActivatePage(HWND hwnd) {
    for (ModulePage* page : m_pageTable) {
        if (!page || !page->IsCreated()) continue;
        // isVisibleTo leaves the frame's own visibility out of account, so the right page is found
        // even while the frame is hidden.
        const bool shown = page->GetWidget()->isVisibleTo(GetWidget());
        if (page->GetSafeHwnd() == hwnd) {
            if (!shown) page->ShowWindow(SW_SHOW);
        } else if (shown) {
            page->ShowWindow(SW_HIDE);
        }
    }
    UpdateScrollRanges();
    return TRUE;
}

Rect ModuleFrame::GetViewRect() const { return m_bars.ViewRect(); }

void ModuleFrame::UpdateScrollRanges() {
    // Showing a bar takes room from the client area, which may call for the other bar: two
    // passes settle it, as the original platform's scroll bars did.
    for (int pass = 0; pass < 2; ++pass) {
        for (ModulePage* page : m_pageTable) {
            if (!page || !page->IsCreated() || !page->GetWidget()->isVisibleTo(GetWidget())) continue;
            // Read again in each pass, because the ranges set in the first may have changed the
            // view.
            const Rect c = GetViewRect();
            Rect r = page->GetWindowRect();
            ScreenToClient(&r);
            if (r.Width() > c.Width()) {
                const int maxPos = r.Width() - c.Width();
                m_bars.SetScrollRange(SB_HORZ, 0, maxPos);
                // A page 800 wide in a view of 600 has the range 0 to 200; a position of 250 left
                // from a smaller view is pulled back to 200.
                if (GetScrollPos(SB_HORZ) > maxPos) m_bars.SetScrollPos(SB_HORZ, maxPos);
            } else {
                m_bars.SetScrollRange(SB_HORZ, 0, 0);
                m_bars.SetScrollPos(SB_HORZ, 0);
            }
            if (r.Height() > c.Height()) {
                const int maxPos = r.Height() - c.Height();
                m_bars.SetScrollRange(SB_VERT, 0, maxPos);
                if (GetScrollPos(SB_VERT) > maxPos) m_bars.SetScrollPos(SB_VERT, maxPos);
            } else {
                m_bars.SetScrollRange(SB_VERT, 0, 0);
                m_bars.SetScrollPos(SB_VERT, 0);
            }
        }
    }
    ScrollVisiblePage();
}

void ModuleFrame::ScrollVisiblePage() {
    for (ModulePage* page : m_pageTable) {
        if (!page || !page->IsCreated() || !page->GetWidget()->isVisibleTo(GetWidget())) continue;
        const Rect r = page->GetWindowRect();
        // Scrolling moves the page the opposite way: position 120 puts its left edge at -120. The
        // size stays as OnSize set it.
        page->MoveWindow(-GetScrollPos(SB_HORZ), -GetScrollPos(SB_VERT), r.Width(), r.Height(), TRUE);
        return;
    }
}

int ModuleFrame::GetScrollPos(int bar) const { return m_bars.GetScrollPos(bar); }

void ModuleFrame::GetScrollRange(int bar, int* minPos, int* maxPos) const { m_bars.GetScrollRange(bar, minPos, maxPos); }

bool ModuleFrame::IsScrollBarShown(int bar) const { return m_bars.IsShown(bar); }

// Line and page steps are held within the bar's range. Codes that change nothing still end in
// ScrollVisiblePage, which just puts the page where the bars say.
void ModuleFrame::OnFrameHScroll(UINT code, int thumb) {
    int lo = 0;
    int hi = 0;
    m_bars.GetScrollRange(SB_HORZ, &lo, &hi);
    const int pos = m_bars.GetScrollPos(SB_HORZ);
    switch (code) {
    case SB_LINELEFT: m_bars.SetScrollPos(SB_HORZ, std::max(lo, pos - 1)); break;
    case SB_PAGELEFT: m_bars.SetScrollPos(SB_HORZ, std::max(lo, pos - 20)); break;
    case SB_LINERIGHT: m_bars.SetScrollPos(SB_HORZ, std::min(hi, pos + 1)); break;
    case SB_PAGERIGHT: m_bars.SetScrollPos(SB_HORZ, std::min(hi, pos + 20)); break;
    case SB_THUMBTRACK: m_bars.SetScrollPos(SB_HORZ, thumb); break;
    default: break;  // thumb released, left, right, end: nothing more
    }
    ScrollVisiblePage();
}

void ModuleFrame::OnFrameVScroll(UINT code, int thumb) {
    int lo = 0;
    int hi = 0;
    m_bars.GetScrollRange(SB_VERT, &lo, &hi);
    const int pos = m_bars.GetScrollPos(SB_VERT);
    // Must stay the same as the step function given to the bars in OnInitDialog.
    const int page = std::max(20, hi / 3);
    switch (code) {
    case SB_LINEUP: m_bars.SetScrollPos(SB_VERT, std::max(lo, pos - 1)); break;
    case SB_PAGEUP: m_bars.SetScrollPos(SB_VERT, std::max(lo, pos - page)); break;
    case SB_LINEDOWN: m_bars.SetScrollPos(SB_VERT, std::min(hi, pos + 1)); break;
    case SB_PAGEDOWN: m_bars.SetScrollPos(SB_VERT, std::min(hi, pos + page)); break;
    case SB_THUMBTRACK: m_bars.SetScrollPos(SB_VERT, thumb); break;
    default: break;
    }
    ScrollVisiblePage();
}

BOOL ModuleFrame::OnMouseWheel(UINT flags, short delta, Point screenPt) {
    if (!m_table.wheelScrolls) return Dialog::OnMouseWheel(flags, delta, screenPt);
    if (m_table.wheelByPage) {
        // One page per wheel message, however large delta is.
        if (delta < 0) OnFrameVScroll(SB_PAGEDOWN, 0);
        if (delta > 0) OnFrameVScroll(SB_PAGEUP, 0);
        return Dialog::OnMouseWheel(flags, delta, screenPt);
    }
    // One line step for every 10 units: a delta of 120 posts 12 line-ups, -120 posts 12 line-downs
    // through the second loop, and anything under 10 either way posts none. The posted messages
    // come back through WindowProc to OnFrameVScroll.
    const int n = delta / 10;
    for (int i = 0; i < n; ++i) PostMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    for (int i = 0; i < -n; ++i) PostMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    return Dialog::OnMouseWheel(flags, delta, screenPt);
}

void ModuleFrame::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    // The bars are laid out first, since GetViewRect below depends on them.
    m_bars.Layout();
    if (cx <= 0 || cy <= 0) return;
    // The client area the page sees is the frame's less its scroll bars.
    const int w = std::max(GetViewRect().Width(), m_minPageWidth);
    // The height follows the width: a view 900 wide with a minimum of 1000 gives pages of 1000 x
    // 1200, and the bars reach the rest.
    const int h = int(double(w) * 1.2);
    for (ModulePage* page : m_pageTable) {
        // Hidden pages are sized too, so they fit when shown later. The move to (0, 0) drops the
        // scroll offset, which UpdateScrollRanges puts back for the visible page.
        if (page && page->IsCreated()) page->MoveWindow(0, 0, w, h, FALSE);
    }
    UpdateScrollRanges();
}

BOOL ModuleFrame::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), kBackground);
    return TRUE;
}

BOOL ModuleFrame::RequestModuleWebPage() {
    MainLink::SendSimple(MSG_MODULE_WEB_PAGE, GetSafeHwnd());
    return TRUE;
}

BOOL ModuleFrame::OnWebPageReply(const uint8_t* result, int length) {
    ResultSet rs(reinterpret_cast<const char*>(result), length);
    if (!rs.IsValid() || !rs.HasTitles() || rs.ColumnCount() < 1) return FALSE;
    // One cell per column, as the cursor fills a whole row at a time although only the first
    // column is used.
    std::vector<Cell> cells(size_t(rs.ColumnCount()));
    ResultSet::RowCursor cursor(rs);
    QByteArray address;
    bool any = false;
    while (cursor.Next(cells.data())) {
        // Each row overwrites the one before, so the last row's address is used.
        address = cells[0].bytes();
        any = true;
    }
    if (!any) return FALSE;
    // The page name is added before the test, so IsWebAddress judges the complete address.
    const QString url = GbkText::ToUnicode(address + "?p1=" + m_table.webPageName);
    // The address comes from the server: only web addresses go to the browser, never a
    // program or a local file.
    if (!IsWebAddress(url)) return FALSE;
    if (Opener()) {
        Opener()(url);
    } else {
        QDesktopServices::openUrl(QUrl(url));
    }
    return TRUE;
}

int ModuleFrame::ScrollBarExtent() { return WindowScrollBars::Extent(); }

void ModuleFrame::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

bool ModuleFrame::IsWebAddress(const QString& url) {
    // Strict mode refuses a malformed address, where Qt's default tolerant mode would try to
    // repair it. The host test also drops relative addresses, which have none.
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty()) return false;
    const QString scheme = u.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

LRESULT ModuleFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HSCROLL:
        OnFrameHScroll(LOWORD(wParam), int(HIWORD(wParam)));
        return 0;
    case WM_VSCROLL:
        OnFrameVScroll(LOWORD(wParam), int(HIWORD(wParam)));
        return 0;
    case WM_NET_REPLY:
        // A reply is a four-byte code followed by the result, with the total length in lParam. The
        // web page needs both handlesReplies and webPageName set; other replies end here with 0
        // and do not reach Dialog.
        if (m_table.handlesReplies) {
            const auto* block = reinterpret_cast<const uint8_t*>(wParam);
            const int length = int(lParam);
            if (block && length >= 4) {
                uint32_t code = 0;
                // Copied rather than read through a cast pointer, as the block need not be aligned
                // for a 32-bit read.
                std::memcpy(&code, block, 4);
                if (code == MSG_MODULE_WEB_PAGE && m_table.webPageName) OnWebPageReply(block + 4, length - 4);
            }
        }
        return 0;
    default:
        return Dialog::WindowProc(msg, wParam, lParam);
    }
}

BOOL ModuleFrame::PreTranslateMessage(MSG& msg) {
    // Enter and Escape are swallowed, because a dialog would take them as OK and Cancel and close
    // the module window.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}
