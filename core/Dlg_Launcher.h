#pragma once
// The bar across the top of the main window, created from template 130 as a child of the
// main window. Its buttons, painting, dragging and the change-password exchange are built on
// this class by the launcher bar's own work.
#include "Dialog.h"
#include "DialogTemplate.h"

class Dlg_Launcher : public Dialog {
public:
    static const DialogTemplate kTemplate;  // IDD 130
    explicit Dlg_Launcher(Wnd* parent = nullptr) : Dialog(kTemplate, parent) {}
};
