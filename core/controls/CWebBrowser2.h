#pragma once
// The client's web browser control. Pages that show a server-named web page or report place it
// in their dialog template as control 1072 (CtlKind::WebBrowser), bind it to a CWebBrowser2
// member with DDX_Control and call Navigate with the address. It is created by its class name
// as well ("CWebBrowser2"). Only http and https addresses are loaded; anything else shows as
// plain text (see WebBrowser).
#include "WebBrowser.h"

#include <memory>

class CWebBrowser2 : public WebBrowser {
public:
    static constexpr const char* kClassName = "CWebBrowser2";
    static constexpr int kControlId = 1072;

    // Dynamic creation: a new, not yet created object.
    static std::unique_ptr<Wnd> CreateObject();
    virtual const char* GetRuntimeClassName() const { return kClassName; }

    // Creates the control window; the class name and create context are accepted as callers
    // pass them.
    virtual BOOL Create(const char* className, const QByteArray& windowName, DWORD style, const Rect& rect,
                        Wnd* parent, UINT id, void* context = nullptr);
    using WebBrowser::Create;
};
