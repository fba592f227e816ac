#include "Wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// Handles are counted up and never reused, so a late reply can never reach a newer window.
std::atomic<HWND> g_nextHandle{0x10000};
std::mutex g_registryLock;  // the registry is read from other threads (IsWindow, SendMessage)
std::unordered_map<HWND, Wnd*>& Registry() {
    static std::unordered_map<HWND, Wnd*> map;
    return map;
}

bool OnGuiThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wnd* wnd = Wnd::FromHandle(hwnd);
    return wnd ? wnd->WindowProc(msg, wParam, lParam) : 0;
}

}  // namespace

Wnd::Wnd() : m_hwnd(g_nextHandle.fetch_add(1)) {
    std::lock_guard lock(g_registryLock);
    Registry()[m_hwnd] = this;
}

Wnd::~Wnd() { ReleaseHandle(); }

void Wnd::ReleaseHandle() {
    if (!m_hwnd) return;
    std::lock_guard lock(g_registryLock);
    Registry().erase(m_hwnd);
    m_hwnd = 0;
}

LRESULT Wnd::WindowProc(UINT, WPARAM, LPARAM) { return 0; }

Wnd* Wnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard lock(g_registryLock);
    auto it = Registry().find(hwnd);
    return it == Registry().end() ? nullptr : it->second;
}

bool IsWindow(HWND hwnd) { return Wnd::FromHandle(hwnd) != nullptr; }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (OnGuiThread()) return Deliver(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { result = Deliver(hwnd, msg, wParam, lParam); },
        Qt::BlockingQueuedConnection);
    return result;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* app = QCoreApplication::instance();
    if (!app || !IsWindow(hwnd)) return FALSE;
    QMetaObject::invokeMethod(
        app, [=] { Deliver(hwnd, msg, wParam, lParam); }, Qt::QueuedConnection);
    return TRUE;
}
