#pragma once
// The about box, template 100: the program icon, "Brevantis 1.0 版", a second line and 确定.
#include "Dialog.h"

class CAboutDlg : public Dialog {
public:
    static const DialogTemplate kTemplate;
    // The static that shows icon 128.
    static constexpr int kIconId = 1000;

    explicit CAboutDlg(Wnd* parent = nullptr) : Dialog(kTemplate, parent) {}

protected:
    BOOL OnInitDialog() override;
};
