/*
 * Sends the customer-status request for the given window, or with a null handle without one.
 */
#include "SF_DA_Requests.h"

#include "MainLink.h"
#include "Wnd.h"

namespace SF_DA_Requests {

BOOL RequestStatusList(Wnd* window, uint32_t kind) {
    return MainLink::SendSimple(MSG_STATUS_LIST, window ? window->GetSafeHwnd() : HWND(0), kind);
}

}  // namespace SF_DA_Requests
