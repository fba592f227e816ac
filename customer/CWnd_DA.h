#pragma once
// Module 8, customer service (客户档案): the module the main window opens at start-up. The
// left pane (function tree from root 51024, default node 51124, and the chat room) and, right
// of the bar, the frame CWnd_DA_Frame with the customer information page, the change-order
// review page and the three shared permission pages, never narrower than 1000 pixels, and the
// module web page ("?p1=da_default"). The shared module window and frame do the work.
//
//   ModuleWnd::Register(CWnd_DA::Table());   // in main
#include "ModuleTable.h"

namespace CWnd_DA {

constexpr int kModuleNumber = 8;

// The window's and the frame's templates (IDD 254 and 255).
extern const DialogTemplate kWindowTemplate;
extern const DialogTemplate kFrameTemplate;

const ModuleTable& Table();

}  // namespace CWnd_DA
