#pragma once
// Module 7, the SMS and announcement platform (短信平台): the left pane (function tree from root
// 31024, default node 31034, and the chat room) beside the frame CWnd_DXPT_Frame, which hosts
// the SMS order pages (create, audit, stop), the two announcement pages and the three shared
// permission pages, never narrower than 800 pixels, and opens the module web page
// ("?p1=dxpt_default"). The shared module window and frame do the work.
//
//   ModuleWnd::Register(CWnd_DXPT::Table());   // in main
#include "ModuleTable.h"

namespace CWnd_DXPT {

constexpr int kModuleNumber = 7;

const ModuleTable& Table();

}  // namespace CWnd_DXPT
