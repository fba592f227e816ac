/*
 * Lays out the About box from a fixed template and paints the application icon during the
 * background erase, after the base class has drawn its background.
 */
#include "Dlg_About.h"

#include "Dc.h"
#include "SkinLibrary.h"

namespace {

constexpr DlgItemTemplate kAboutItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 11, 17, 21, 20},  // where the icon is painted
    {0xFFFF, CtlKind::Static, "KORVEL 1.0 版", WS_VISIBLE | SS_LEFT | SS_LEFTNOWORDWRAP, 40, 10, 119, 8},
    {0xFFFF, CtlKind::Static, "水务企业信息平台客户端", WS_VISIBLE | SS_LEFT | SS_LEFTNOWORDWRAP, 40, 25, 119, 8},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 178, 7, 50, 14},
};

}  // namespace

const DialogTemplate Dlg_About::kTemplate{100, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, "宋体", 9, 0, 0,
                                          235, 55, "关于 KORVEL", PackedItems<kAboutItems>};

BOOL Dlg_About::OnEraseBkgnd(Dc& dc) {
    Dialog::OnEraseBkgnd(dc);
    const QImage icon = SkinLibrary::Bitmap("ICON_128");
    // Item 1000 lacks WS_VISIBLE and serves only as a position. Its rectangle comes in screen
    // coordinates, so it is converted before painting.
    const Wnd* place = GetDlgItem(1000);
    if (!icon.isNull() && place) {
        Rect r = place->GetWindowRect();
        ScreenToClient(&r);
        // The longer side becomes 32: a 64 by 48 image is drawn 32 by 24, from the top left
        // corner.
        const QImage scaled = icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (QPainter* p = dc.Painter()) p->drawImage(r.left, r.top, scaled);
    }
    return TRUE;
}
