#pragma once
// Making a window or control active the way the user's click would, for suites that link the
// platform layer.
#include "TestUtil.h"
#include "Wnd.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace testutil {

// Shows the window and waits until it is the active one.
inline void ShowActive(Wnd& w) {
    w.ShowWindow(SW_SHOW);
    QApplication::setActiveWindow(w.GetWidget());
    ASSERT_TRUE(WaitUntil([&] { return w.GetWidget()->isActiveWindow(); }));
}

// Focuses the control and activates its window, which a modal dialog in a hook already is.
inline void FocusIn(Wnd* control) {
    QApplication::setActiveWindow(control->GetWidget()->window());
    control->SetFocus();
}

}  // namespace testutil
