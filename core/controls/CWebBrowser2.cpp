/*
 * Adapts creation by class name to WebBrowser::Create, ignoring the class name and context.
 */
#include "CWebBrowser2.h"

std::unique_ptr<Wnd> CWebBrowser2::CreateObject() { return std::make_unique<CWebBrowser2>(); }

BOOL CWebBrowser2::Create(const char*, const QByteArray& windowName, DWORD style, const Rect& rect, Wnd* parent,
                          UINT id, void*) {
    if (!WebBrowser::Create(style, rect, parent, int(id))) return FALSE;
    // The window must exist first.
    if (!windowName.isEmpty()) SetWindowText(windowName);
    return TRUE;
}
