#pragma once
// Module 6, the document centre (文档中心): the left pane (function tree from root 21024, default
// node 21524, and the chat room) beside the frame CWnd_Doc_Frame with the browse and structure
// pages (and the slot of the audit page to come), never narrower than 800 pixels. Unlike the
// other frames it has no web page, handles no reply and does not scroll with the wheel. The
// launcher bar keeps its button hidden: the module opens through the switcher by its number.
//
//   ModuleWnd::Register(CWnd_Doc::Table());   // in main
#include "ModuleTable.h"

namespace CWnd_Doc {

constexpr int kModuleNumber = 6;

const ModuleTable& Table();

}  // namespace CWnd_Doc
