#pragma once
// Module 5, invoice stock (票据管理): the left pane (function tree from root 11524, default node
// 11534, and the chat room) beside the frame Bill_Frame, which hosts the eight invoice-stock
// pages and the three shared permission pages, never narrower than 800 pixels, and opens the
// module web page ("?p1=bill_default"). Creation failures read "error: Bill::S_CreateSubWnd
// 1"/"2" and "error: Bill_Frame::F_CreateSubWnd n". The shared module window and frame do the
// work. The module lives in the charging folder beside the charging module.
//
//   ModuleWnd::Register(CWnd_Bill::Table());   // in main
#include "ModuleTable.h"

namespace CWnd_Bill {

constexpr int kModuleNumber = 5;

// The window's and the frame's templates (IDD 185 and 186).
extern const DialogTemplate kWindowTemplate;
extern const DialogTemplate kFrameTemplate;

const ModuleTable& Table();

}  // namespace CWnd_Bill
