#pragma once
// The frame of the customer-service module: hosts the customer information page and the
// shared permission pages, shows one at a time and scrolls it (pages at least 1000 pixels
// wide, 1.2 times as high). The shared frame does the work; the module's table gives the pages.
#include "ModuleFrame.h"

class DA_CustomerInfo;

class CWnd_DA_Frame : public ModuleFrame {
public:
    static const DialogTemplate kTemplate;

    explicit CWnd_DA_Frame(const ModuleTable& table, Wnd* parent = nullptr);
    ~CWnd_DA_Frame() override;

    // The customer information page, once the frame has created it (else nullptr).
    DA_CustomerInfo* CustomerInfo() const;
};
