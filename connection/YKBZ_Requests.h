#pragma once
// The module's own lists that its step dialogs and its settings dialogs ask for alike: the
// step dialogs with kind 2 (their editors 3), the settings dialogs with kind 1. Each has the
// form of a ChainLink's request, so a step's chain names it directly. Each returns what the
// send returned.
#include "WinTypes.h"

#include <cstdint>

class Wnd;

namespace YKBZ_Requests {

constexpr uint32_t MSG_MATERIAL_CATALOGUE = 8144;  // materials with 材料类别, 材料名称, 规格说明, 计量单位, 单价
constexpr uint32_t MSG_CONSTRUCTOR_LIST = 8164;    // constructors (id, name)
constexpr uint32_t MSG_SURVEYOR_LIST = 8194;       // surveyors (id, name)

// The simple requests {kind, window, 0, 0, code, employee number}.
BOOL RequestSurveyorList(Wnd* window, uint32_t kind);
BOOL RequestConstructorList(Wnd* window, uint32_t kind);
// The code-only request {kind, window, 0, 0, 8144}: 20 bytes.
BOOL RequestMaterialCatalogue(Wnd* window, uint32_t kind);

}  // namespace YKBZ_Requests
