#pragma once
// A press of a push button as a user's press of its own, for suites that link the platform layer:
// a button held only for the double-click interval after its last press (PressHold) is pressed
// once that interval is over; a press while its work is awaited is made at once (and dropped).
#include "Button.h"
#include "PressHold.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace testutil {

inline void PressOfItsOwn(Button& button) {
    const HWND h = button.GetSafeHwnd();
    if (PressHold::IsHeld(h) && !PressHold::Awaits(h)) {
        EXPECT_TRUE(WaitUntil([h] { return !PressHold::IsHeld(h); }));
    }
    button.Click();
}

}  // namespace testutil
