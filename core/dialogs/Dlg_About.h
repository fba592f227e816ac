#pragma once
// The About box of the main window's system menu: the application icon, the product line, a
// one-line notice and "确定".
#include "Dialog.h"
#include "DialogTemplate.h"

class Dlg_About : public Dialog {
public:
    static const DialogTemplate kTemplate;  // IDD 100
    explicit Dlg_About(Wnd* parent = nullptr) : Dialog(kTemplate, parent) {}

protected:
    BOOL OnEraseBkgnd(Dc& dc) override;
};
