#include "ModulePage.h"

#include <cstring>

void ModulePage::SetRequestCodes(const uint32_t*, int) {}

void ModulePage::OnReply(uint32_t, const uint8_t*, int) {}

LRESULT ModulePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        const int length = int(lParam);
        if (!block || length < 4) return 0;
        uint32_t code = 0;
        std::memcpy(&code, block, 4);
        OnReply(code, block + 4, length - 4);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

BOOL ModulePage::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}
