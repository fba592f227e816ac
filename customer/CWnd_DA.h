#pragma once
// Module 8, customer service: the module the main window opens at start-up. The left pane
// (function tree and chat) and, right of the splitter, the frame CWnd_DA_Frame with the
// customer information page and the permission pages.
//
//   ModuleWnd::Register<CWnd_DA>(CWnd_DA::ModuleInfo());   // in main
#include "ModuleWnd.h"

class CWnd_DA_Frame;

class CWnd_DA : public ModuleWnd {
public:
    static constexpr int kModuleNumber = 8;
    static const DialogTemplate kTemplate;

    // The module's numbers, texts and pages.
    static const ModuleTable& ModuleInfo();

    explicit CWnd_DA(Wnd* parent = nullptr);
    ~CWnd_DA() override;

    CWnd_DA_Frame& DaFrame();

protected:
    std::unique_ptr<ModuleFrame> MakeFrame() override;
};
