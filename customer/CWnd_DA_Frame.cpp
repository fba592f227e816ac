/*
 * Constructs the frame from the module's table and finds its customer information page by function
 * id, giving null when the cast fails.
 */
#include "CWnd_DA_Frame.h"

#include "DA_CustomerInfo.h"

const DialogTemplate CWnd_DA_Frame::kTemplate{255, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 500, 300, "", {}};

CWnd_DA_Frame::CWnd_DA_Frame(const ModuleTable& table, Wnd* parent) : ModuleFrame(table, parent) {}

CWnd_DA_Frame::~CWnd_DA_Frame() = default;

DA_CustomerInfo* CWnd_DA_Frame::CustomerInfo() const {
    return dynamic_cast<DA_CustomerInfo*>(PageForFunction(DA_CustomerInfo::kFunctionId));
}
