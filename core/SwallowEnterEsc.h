#pragma once
// Module windows, frames, the left pane and pages keep Enter and Esc to themselves: in them
// Esc closes nothing and Enter presses no button, not even a focused one (the dialog's default
// handling, which would press it, comes after a window's own PreTranslateMessage). Only the
// pop-up dialogs use the keys.
//
//   class SFXX_Frame : public SwallowEnterEsc<Dialog> {
//   public:
//       SFXX_Frame() : SwallowEnterEsc<Dialog>(kTemplate) {}
//   };
//
// A class that has its own PreTranslateMessage calls IsEnterOrEsc first and returns TRUE for it.
#include "WinTypes.h"

#include <utility>

template <class Base>
class SwallowEnterEsc : public Base {
public:
    template <class... Args>
    explicit SwallowEnterEsc(Args&&... args) : Base(std::forward<Args>(args)...) {}

    // A key press of Enter or Esc: swallowed, never dispatched.
    static bool IsEnterOrEsc(const MSG& msg) {
        return msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
    }

    BOOL PreTranslateMessage(MSG& msg) override {
        if (IsEnterOrEsc(msg)) return TRUE;
        return Base::PreTranslateMessage(msg);
    }
};
