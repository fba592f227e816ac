#pragma once
// A page as a clerk meets it: the skin loaded, the page filling a top-level window of a clerk's
// screen size; Show once it is set up, so that it paints what it holds.
#include "SkinLibrary.h"
#include "Wnd.h"

#include <QApplication>
#include <QString>

template <class P>
struct HostedPage {
    Wnd host;
    P page;
    HostedPage(int width, int height) {
        SkinLibrary::Load(QStringLiteral(TARNWICK_BENCH_BIN_DIR "/source/Skin.rcc"));
        host.Create(WS_POPUP, Rect{0, 0, width, height}, nullptr);
        page.Create(&host);
        page.MoveWindow(0, 0, width, height, TRUE);
    }
    void Show() {
        page.ShowWindow(SW_SHOW);
        host.ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
};
