#pragma once
// The requests that only the customer archive's editors send: the customer statuses (a
// dictionary no other module asks for) and the saves. The shared dictionaries go through
// DictRequests.
#include "WinTypes.h"

#include <cstdint>

class Wnd;

namespace SF_DA_Requests {

constexpr uint32_t MSG_STATUS_LIST = 7046;  // customer statuses (id, name)
constexpr uint32_t MSG_SAVE_CUSTOMER = 7174;  // SET clause on the customer table
constexpr uint32_t MSG_SAVE_BANK = 7184;      // a bank record: SET clause or value list
constexpr uint32_t MSG_WATER_TYPES = 7156;     // a customer's basic water-use types
constexpr uint32_t MSG_SURCHARGES = 7157;      // a customer's surcharge types
constexpr uint32_t MSG_TYPE_LIST = 7053;       // basic water-price types on offer (id, name)
constexpr uint32_t MSG_SURCHARGE_LIST = 7054;  // surcharge types on offer (id, name)
constexpr uint32_t MSG_SAVE_WATER_TYPE = 7194; // one row of the water-use split
constexpr uint32_t MSG_SAVE_RELIEF = 7204;     // a quantity-relief record

// The editors' dictionaries and saves go with kind 2 and kind 1.
constexpr uint32_t kDictKind = 2;
constexpr uint32_t kSaveKind = 1;

// The simple request {kind, window, 0, 0, 7046, employee number}.
BOOL RequestStatusList(Wnd* window, uint32_t kind = kDictKind);

}  // namespace SF_DA_Requests
