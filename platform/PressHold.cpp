/*
 * Keeps a static list of buttons, each entry with two separate reasons to hold it: work still
 * awaited, and a deadline on a running timer. A Pressing scope names the current button, HoldPress
 * enters it in the list, Dropped tests it and moves the deadline, and ReleaseAll ends only the
 * first reason. With an interval of 400 ms, a button held at 1000 and released at 1100 stays held
 * until 1400; a press dropped at 1300 moves that to 1700.
 */
#include "PressHold.h"

#include "Wnd.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace PressHold {

namespace {

struct Held {
    HWND button;
    bool awaited;  // its work is not over
    qint64 until;  // the end of the double-click interval after its last press, sent or dropped (ms)
};

HWND g_pressing = 0;

std::vector<Held>& HeldButtons() {
    static std::vector<Held> held;
    return held;
}

qint64 Now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

qint64 DoubleClickEnd() { return Now() + QApplication::doubleClickInterval(); }

bool WithinDoubleClick(const Held& h) { return Now() < h.until; }

// The result points into the vector, so it is good only until an entry is added or erased.
Held* Find(HWND button) {
    if (!button) return nullptr;
    std::vector<Held>& held = HeldButtons();
    auto it = std::find_if(held.begin(), held.end(), [button](const Held& h) { return h.button == button; });
    return it == held.end() ? nullptr : &*it;
}

bool Holds(const Held* h) { return h && (h->awaited || WithinDoubleClick(*h)); }

}  // namespace

Pressing::Pressing(HWND button) : m_previous(g_pressing) { g_pressing = button; }

Pressing::~Pressing() { g_pressing = m_previous; }

BOOL HoldPress() {
    if (!g_pressing) return FALSE;
    if (Held* h = Find(g_pressing)) {
        h->awaited = true;
        h->until = DoubleClickEnd();
    } else {
        HeldButtons().push_back(Held{g_pressing, true, DoubleClickEnd()});
    }
    return TRUE;
}

bool IsHeld(HWND button) { return Holds(Find(button)); }

bool Awaits(HWND button) {
    const Held* h = Find(button);
    return h && h->awaited;
}

bool Dropped(HWND button) {
    Held* h = Find(button);
    if (!Holds(h)) return false;
    h->until = DoubleClickEnd();
    return true;
}

int HeldCount() {
    const std::vector<Held>& held = HeldButtons();
    return int(std::count_if(held.begin(), held.end(), [](const Held& h) { return Holds(&h) && IsWindow(h.button); }));
}

void ReleaseAll() {
    std::vector<Held>& held = HeldButtons();
    for (Held& h : held) h.awaited = false;
    // Entries still inside their interval stay, though no longer awaited. Once expired they hold
    // nothing, and the next call here removes them unless HoldPress has reused them.
    held.erase(std::remove_if(held.begin(), held.end(), [](const Held& h) { return !WithinDoubleClick(h); }),
               held.end());
}

}  // namespace PressHold
