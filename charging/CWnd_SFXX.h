#pragma once
// Module 3, charging (收费管理): the left pane (function tree from root 16024, default node
// 16034, and the chat room) beside the frame SFXX_Frame, which hosts the charging pages and
// the three shared permission pages, never narrower than 1000 pixels, and opens the module
// web page ("?p1=sf_default"). Creation failures read "error: SFXX::S_CreateSubWnd 1"/"2" and
// "error: SFXX_Frame::F_CreateSubWnd n". The shared module window and frame do the work.
//
//   ModuleWnd::Register(CWnd_SFXX::Table());   // in main
#include "ModuleTable.h"

namespace CWnd_SFXX {

// The window's and the frame's templates (IDD 192 and 193).
extern const DialogTemplate kWindowTemplate;
extern const DialogTemplate kFrameTemplate;

const ModuleTable& Table();

}  // namespace CWnd_SFXX
