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
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

ModuleFrame::UrlOpener& Opener() {
    static ModuleFrame::UrlOpener opener;
    return opener;
}

}  // namespace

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
    m_pages.reserve(table.pages.size());
    for (const ModuleTable::Page& entry : table.pages) {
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
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
        auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, GetWidget());
        sb->setRange(0, 0);
        sb->setSingleStep(1);
        sb->hide();
        // The frame decides every position: the bar's action becomes a scroll message and the
        // bar then shows what the frame set.
        QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, bar](int action) { OnScrollAction(bar, action); });
        QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, bar] {
            const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
            SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, uint16_t(m_bars[bar]->sliderPosition())), 0);
            SendMessage(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
            SyncScrollBar(bar);
        });
        m_bars[bar] = sb;
    }
    if (F_CreateSubWnd() <= 0) {
        // Cancelled: the window goes, so that its creator sees the failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

int ModuleFrame::F_CreateSubWnd() {
    int slot = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const ModuleTable::Page& entry = m_table.pages[i];
        ModulePage* page = m_pages[i].get();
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

ModulePage* ModuleFrame::PageForFunction(int functionId) const {
    for (int slot = 0; slot < int(m_pageOfSlot.size()); ++slot) {
        const auto& ids = m_table.pages[size_t(m_pageOfSlot[size_t(slot)])].functionIds;
        if (std::find(ids.begin(), ids.end(), functionId) != ids.end()) return m_pageTable[size_t(slot)];
    }
    return nullptr;
}

ModulePage* ModuleFrame::VisiblePage() const {
    for (ModulePage* page : m_pageTable) {
        if (page && page->IsCreated() && page->IsWindowVisible()) return page;
    }
    return nullptr;
}

BOOL ModuleFrame::ShowPage(int functionId) {
    if (m_table.webPageName && functionId == ModuleTable::kWebPageId) {
        RequestModuleWebPage();
        return TRUE;
    }
    ModulePage* page = PageForFunction(functionId);
    if (!page || !page->IsCreated()) return FALSE;
    page->RefreshPage();
    ActivatePage(page->GetSafeHwnd());
    return TRUE;
}

BOOL ModuleFrame::ActivatePage(HWND hwnd) {
    for (ModulePage* page : m_pageTable) {
        if (!page || !page->IsCreated()) continue;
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

Rect ModuleFrame::GetViewRect() const {
    Rect c = GetClientRect();
    if (IsScrollBarShown(SB_VERT)) c.right -= ScrollBarExtent();
    if (IsScrollBarShown(SB_HORZ)) c.bottom -= ScrollBarExtent();
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

void ModuleFrame::UpdateScrollRanges() {
    // Showing a bar takes room from the client area, which may call for the other bar: two
    // passes settle it, as the original platform's scroll bars did.
    for (int pass = 0; pass < 2; ++pass) {
        for (ModulePage* page : m_pageTable) {
            if (!page || !page->IsCreated() || !page->GetWidget()->isVisibleTo(GetWidget())) continue;
            const Rect c = GetViewRect();
            Rect r = page->GetWindowRect();
            ScreenToClient(&r);
            if (r.Width() > c.Width()) {
                const int maxPos = r.Width() - c.Width();
                SetScrollRange(SB_HORZ, 0, maxPos);
                if (GetScrollPos(SB_HORZ) > maxPos) SetScrollPos(SB_HORZ, maxPos);
            } else {
                SetScrollRange(SB_HORZ, 0, 0);
                SetScrollPos(SB_HORZ, 0);
            }
            if (r.Height() > c.Height()) {
                const int maxPos = r.Height() - c.Height();
                SetScrollRange(SB_VERT, 0, maxPos);
                if (GetScrollPos(SB_VERT) > maxPos) SetScrollPos(SB_VERT, maxPos);
            } else {
                SetScrollRange(SB_VERT, 0, 0);
                SetScrollPos(SB_VERT, 0);
            }
        }
    }
    ScrollVisiblePage();
}

void ModuleFrame::ScrollVisiblePage() {
    for (ModulePage* page : m_pageTable) {
        if (!page || !page->IsCreated() || !page->GetWidget()->isVisibleTo(GetWidget())) continue;
        const Rect r = page->GetWindowRect();
        page->MoveWindow(-GetScrollPos(SB_HORZ), -GetScrollPos(SB_VERT), r.Width(), r.Height(), TRUE);
        return;
    }
}

int ModuleFrame::GetScrollPos(int bar) const { return bar == SB_HORZ || bar == SB_VERT ? m_scroll[size_t(bar)].pos : 0; }

void ModuleFrame::GetScrollRange(int bar, int* minPos, int* maxPos) const {
    const ScrollState s = bar == SB_HORZ || bar == SB_VERT ? m_scroll[size_t(bar)] : ScrollState{};
    if (minPos) *minPos = s.min;
    if (maxPos) *maxPos = s.max;
}

bool ModuleFrame::IsScrollBarShown(int bar) const {
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    return m_scroll[size_t(bar)].max > m_scroll[size_t(bar)].min;
}

void ModuleFrame::SetScrollRange(int bar, int minPos, int maxPos) {
    ScrollState& s = m_scroll[size_t(bar)];
    s.min = minPos;
    s.max = maxPos;
    SyncScrollBar(bar);
}

void ModuleFrame::SetScrollPos(int bar, int pos) {
    ScrollState& s = m_scroll[size_t(bar)];
    s.pos = std::clamp(pos, s.min, std::max(s.min, s.max));
    SyncScrollBar(bar);
}

void ModuleFrame::SyncScrollBar(int bar) {
    QScrollBar* sb = m_bars[size_t(bar)];
    if (!sb) return;
    const ScrollState& s = m_scroll[size_t(bar)];
    const QSignalBlocker block(sb);
    sb->setRange(s.min, s.max);
    sb->setPageStep(bar == SB_VERT ? std::max(20, s.max / 3) : 20);
    if (!sb->isSliderDown()) sb->setValue(s.pos);
    sb->setVisible(s.max > s.min);
    LayoutScrollBars();
}

void ModuleFrame::LayoutScrollBars() {
    if (!GetWidget()) return;
    const Rect c = GetClientRect();
    const bool h = IsScrollBarShown(SB_HORZ);
    const bool v = IsScrollBarShown(SB_VERT);
    const int vw = ScrollBarExtent();
    const int hh = ScrollBarExtent();
    if (m_bars[SB_VERT]) {
        m_bars[SB_VERT]->setGeometry(c.right - vw, 0, vw, std::max(0, c.Height() - (h ? hh : 0)));
        m_bars[SB_VERT]->raise();
    }
    if (m_bars[SB_HORZ]) {
        m_bars[SB_HORZ]->setGeometry(0, c.bottom - hh, std::max(0, c.Width() - (v ? vw : 0)), hh);
        m_bars[SB_HORZ]->raise();
    }
}

void ModuleFrame::OnScrollAction(int bar, int action) {
    QScrollBar* sb = m_bars[size_t(bar)];
    UINT code = SB_ENDSCROLL;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    SendMessage(bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, uint16_t(sb->sliderPosition())), 0);
    sb->setSliderPosition(m_scroll[size_t(bar)].pos);
}

void ModuleFrame::OnFrameHScroll(UINT code, int thumb) {
    ScrollState& s = m_scroll[SB_HORZ];
    switch (code) {
    case SB_LINELEFT: SetScrollPos(SB_HORZ, std::max(s.min, s.pos - 1)); break;
    case SB_PAGELEFT: SetScrollPos(SB_HORZ, std::max(s.min, s.pos - 20)); break;
    case SB_LINERIGHT: SetScrollPos(SB_HORZ, std::min(s.max, s.pos + 1)); break;
    case SB_PAGERIGHT: SetScrollPos(SB_HORZ, std::min(s.max, s.pos + 20)); break;
    case SB_THUMBTRACK: SetScrollPos(SB_HORZ, thumb); break;
    default: break;  // thumb released, left, right, end: nothing more
    }
    ScrollVisiblePage();
}

void ModuleFrame::OnFrameVScroll(UINT code, int thumb) {
    ScrollState& s = m_scroll[SB_VERT];
    const int page = std::max(20, s.max / 3);
    switch (code) {
    case SB_LINEUP: SetScrollPos(SB_VERT, std::max(s.min, s.pos - 1)); break;
    case SB_PAGEUP: SetScrollPos(SB_VERT, std::max(s.min, s.pos - page)); break;
    case SB_LINEDOWN: SetScrollPos(SB_VERT, std::min(s.max, s.pos + 1)); break;
    case SB_PAGEDOWN: SetScrollPos(SB_VERT, std::min(s.max, s.pos + page)); break;
    case SB_THUMBTRACK: SetScrollPos(SB_VERT, thumb); break;
    default: break;
    }
    ScrollVisiblePage();
}

BOOL ModuleFrame::OnMouseWheel(UINT flags, short delta, Point screenPt) {
    if (!m_table.wheelScrolls) return Dialog::OnMouseWheel(flags, delta, screenPt);
    if (m_table.wheelByPage) {
        if (delta < 0) OnFrameVScroll(SB_PAGEDOWN, 0);
        if (delta > 0) OnFrameVScroll(SB_PAGEUP, 0);
        return Dialog::OnMouseWheel(flags, delta, screenPt);
    }
    const int n = delta / 10;
    for (int i = 0; i < n; ++i) PostMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    for (int i = 0; i < -n; ++i) PostMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    return Dialog::OnMouseWheel(flags, delta, screenPt);
}

void ModuleFrame::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    LayoutScrollBars();
    if (cx <= 0 || cy <= 0) return;
    // The client area the page sees is the frame's less its scroll bars.
    const int w = std::max(GetViewRect().Width(), m_minPageWidth);
    const int h = int(double(w) * 1.2);
    for (ModulePage* page : m_pageTable) {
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
    std::vector<Cell> cells(size_t(rs.ColumnCount()));
    ResultSet::RowCursor cursor(rs);
    QByteArray address;
    bool any = false;
    while (cursor.Next(cells.data())) {
        address = cells[0].bytes();
        any = true;
    }
    if (!any) return FALSE;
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

int ModuleFrame::ScrollBarExtent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void ModuleFrame::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

bool ModuleFrame::IsWebAddress(const QString& url) {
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
        if (m_table.handlesReplies) {
            const auto* block = reinterpret_cast<const uint8_t*>(wParam);
            const int length = int(lParam);
            if (block && length >= 4) {
                uint32_t code = 0;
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
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}
