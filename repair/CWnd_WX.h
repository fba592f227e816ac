#pragma once
// Module 4, repair and maintenance (日常维护): the left pane (function tree from root 11024,
// default node 11224, and the chat room) beside the frame WX_Frame, which hosts the work-order,
// repair-fee, tracking and web pages and the three shared permission pages, never narrower than
// 800 pixels, and opens the module web page ("?p1=wx_default"). Creation failures read
// "error: WX::S_CreateSubWnd 1"/"2" and "error: WX_Frame::F_CreateSubWnd n". The shared module
// window and frame do the work.
//
//   ModuleWnd::Register(CWnd_WX::Table());   // in main
#include "ModuleTable.h"

namespace CWnd_WX {

constexpr int kModuleNumber = 4;

// The window's template (IDD 177) and the frame's (139, a plain child without scroll styles:
// the frame's bars come and go with its scroll ranges).
extern const DialogTemplate kWindowTemplate;
extern const DialogTemplate kFrameTemplate;

const ModuleTable& Table();

}  // namespace CWnd_WX
