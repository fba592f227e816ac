/*
 * Fills a page with one web browser control and keeps it at the page's size.
 */
#include "WX_WebPage.h"

#include "DataExchange.h"

namespace {

constexpr DlgItemTemplate kWebPageItems[] = {
    {CWebBrowser2::kControlId, CtlKind::WebBrowser, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 482, 247},
};

}  // namespace

const DialogTemplate WX_WebPage::kTemplate{232, WS_CHILD, "宋体", 9, 0, 0, 482, 247, "", PackedItems<kWebPageItems>};

WX_WebPage::WX_WebPage() : ModulePage(kTemplate) {}

WX_WebPage::~WX_WebPage() = default;

void WX_WebPage::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, CWebBrowser2::kControlId, m_browser);
}

void WX_WebPage::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // At 800 by 600 the control is 802 by 604 from -2, so it ends at x 800 and y 602.
    if (m_browser.IsCreated()) m_browser.MoveWindow(-2, -2, cx + 2, cy + 4, TRUE);
}

// TRUE reports the background as erased, since the browser covers the page.
BOOL WX_WebPage::OnEraseBkgnd(Dc&) { return TRUE; }
