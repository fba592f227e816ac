#include "CWnd_DA.h"

#include "CWnd_DA_Frame.h"
#include "DA_CustomerInfo.h"

namespace {

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = CWnd_DA::kModuleNumber;
    t.word = "CWnd_DA";
    t.windowClass = "CWnd_DA";
    t.frameClass = "CWnd_DA_Frame";
    t.title = "客户档案";
    t.windowTemplate = &CWnd_DA::kTemplate;
    t.frameTemplate = &CWnd_DA_Frame::kTemplate;
    t.treeRoot = 51024;
    t.defaultNode = DA_CustomerInfo::kFunctionId;
    t.webPageName = "da_default";
    t.minPageWidth = 1000;
    t.pages = {ModuleTable::Page::Of<DA_CustomerInfo>(1, {DA_CustomerInfo::kFunctionId}),
               ModuleTable::Page::RoleDef(3, {51724}), ModuleTable::Page::RoleAssign(4, {51734}),
               ModuleTable::Page::Period(5, {51744})};
    t.roleDefCodes = {51634, 51644, 51624};
    t.roleAssignCodes = {51784, 51794, 51634, 51754, 51804, 51624, 31044, 31124, 51774, 31114};
    t.periodCodes = {51824, 51834, 51844, 51624, 31824};
    return t;
}

}  // namespace

const DialogTemplate CWnd_DA::kTemplate{254, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};

const ModuleTable& CWnd_DA::ModuleInfo() {
    static const ModuleTable table = MakeTable();
    return table;
}

CWnd_DA::CWnd_DA(Wnd* parent) : ModuleWnd(ModuleInfo(), parent) {}

CWnd_DA::~CWnd_DA() = default;

CWnd_DA_Frame& CWnd_DA::DaFrame() { return static_cast<CWnd_DA_Frame&>(Frame()); }

std::unique_ptr<ModuleFrame> CWnd_DA::MakeFrame() { return std::make_unique<CWnd_DA_Frame>(ModuleInfo()); }
