#pragma once
// The repair module's embedded web page (template 232): a browser control (1072) over the whole
// page. The frame creates and sizes it with the other pages, but no function id shows it and no
// request names it, so it stays hidden and blank and never loads the page engine.
#include "CWebBrowser2.h"
#include "ModulePage.h"

class WX_WebPage : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 232

    WX_WebPage();
    ~WX_WebPage() override;

    CWebBrowser2& Browser() { return m_browser; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnSize(UINT type, int cx, int cy) override;
    // The browser covers the page: nothing to paint.
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    CWebBrowser2 m_browser;
};
