/*
 * Sends the three list requests for a window and a kind, two as simple requests and the catalogue
 * as a code-only one.
 */
#include "YKBZ_Requests.h"

#include "MainLink.h"
#include "Wnd.h"

namespace YKBZ_Requests {

namespace {

// A null window is allowed and gives a null handle.
HWND YkbzReplyWindow(Wnd* window) { return window ? window->GetSafeHwnd() : HWND(0); }

}  // namespace

BOOL RequestSurveyorList(Wnd* window, uint32_t kind) {
    return MainLink::SendSimple(MSG_SURVEYOR_LIST, YkbzReplyWindow(window), kind);
}

BOOL RequestConstructorList(Wnd* window, uint32_t kind) {
    return MainLink::SendSimple(MSG_CONSTRUCTOR_LIST, YkbzReplyWindow(window), kind);
}

BOOL RequestMaterialCatalogue(Wnd* window, uint32_t kind) {
    return MainLink::SendCodeOnly(MSG_MATERIAL_CATALOGUE, YkbzReplyWindow(window), kind);
}

}  // namespace YKBZ_Requests
