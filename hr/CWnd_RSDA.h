#pragma once
// Module 9, HR records (人事档案): the left pane (function tree from root 61024, default node
// 61034, and the chat room) and, right of the bar, the frame CWnd_RSDA_Frame with its fifteen
// pages: the staff roster, the HR code-table and settings pages (from hrcodes), the three
// shared permission pages, the new-staff page and the archive depot; pages are never narrower
// than 900 pixels, and the module web page is "?p1=rsda_default". Creation failures read
// "error: CWnd_RSDA::S_CreateSubWnd 1"/"2" and "error: CWnd_RSDA_Frame::F_CreateSubWnd n".
// The shared module window and frame do the work.
//
//   ModuleWnd::Register(CWnd_RSDA::Table());   // in main
#include "ModuleTable.h"

namespace CWnd_RSDA {

constexpr int kModuleNumber = 9;

// The window's and the frame's templates (IDD 271 and 272).
extern const DialogTemplate kWindowTemplate;
extern const DialogTemplate kFrameTemplate;

const ModuleTable& Table();

}  // namespace CWnd_RSDA
