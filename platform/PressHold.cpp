#include "PressHold.h"

#include <algorithm>
#include <vector>

namespace PressHold {

namespace {

HWND g_pressing = 0;

std::vector<HWND>& Held() {
    static std::vector<HWND> held;
    return held;
}

}  // namespace

Pressing::Pressing(HWND button) : m_previous(g_pressing) { g_pressing = button; }

Pressing::~Pressing() { g_pressing = m_previous; }

BOOL HoldPress() {
    if (!g_pressing) return FALSE;
    if (!IsHeld(g_pressing)) Held().push_back(g_pressing);
    return TRUE;
}

bool IsHeld(HWND button) {
    const std::vector<HWND>& held = Held();
    return button && std::find(held.begin(), held.end(), button) != held.end();
}

int HeldCount() { return int(Held().size()); }

void ReleaseAll() { Held().clear(); }

}  // namespace PressHold
