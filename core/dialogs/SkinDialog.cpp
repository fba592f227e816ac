/*
 * Gives small pop-up dialogs their shared look and the ways they end. OnInitDialog makes the fonts
 * and places the close button, OnEraseBkgnd paints the frame, and OnCommand turns clicks on the
 * ids given to the constructor into OnOK or OnCancel. The static helpers take the dialog as an
 * argument and work from a child's current rectangle.
 */
#include "SkinDialog.h"

#include "Dc.h"
#include "GbkText.h"
#include "Pen.h"
#include "SkinPainter.h"

SkinDialog::SkinDialog(const DialogTemplate& tpl, Wnd* parent, int closeId, int okId, int cancelId)
    : Dialog(tpl, parent), m_closeId(closeId), m_okId(okId), m_cancelId(cancelId) {}

UINT SkinDialog::DragStripHitTest(const Wnd& wnd, Point screenPt) {
    Rect strip = wnd.GetWindowRect();
    // With the window's top at y 200, 249 still drags and 250 does not.
    strip.bottom = strip.top + kDragStrip;
    return strip.PtInRect(screenPt) ? HTCAPTION : HTCLIENT;
}

void SkinDialog::CreateDialogFonts(Font& bold, Font& normal) {
    const QByteArray face = GbkText::FromUtf8("宋体");
    bold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, face);
    normal.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

Rect SkinDialog::ChildRect(const Wnd& dialog, int id) {
    Wnd* child = dialog.GetDlgItem(id);
    if (!child) return {};
    Rect r = child->GetWindowRect();
    dialog.ScreenToClient(&r);
    return r;
}

namespace {

// A 1-pixel line in `pen` just outside the child control `id`.
void PenAround(Dc& dc, const Wnd& dialog, int id, const Pen& pen) {
    // ChildRect gives an empty rectangle for a missing child, and inflating that would still draw
    // a small box at the dialog's corner.
    if (!dialog.GetDlgItem(id)) return;
    Rect r = SkinDialog::ChildRect(dialog, id);
    r.InflateRect(1, 1);
    const Pen* old = dc.SelectObject(&pen);
    SkinPainter::PenFrame(dc, r);
    dc.SelectObject(old);
}

}  // namespace

void SkinDialog::OutlineControl(Dc& dc, const Wnd& dialog, int id) {
    static const Pen grey(PS_SOLID, 1, 0xAAAAAA);
    PenAround(dc, dialog, id, grey);
}

void SkinDialog::FrameControl(Dc& dc, const Wnd& dialog, int id) {
    static const Pen grey(PS_SOLID, 1, 0xA9A9A9);
    PenAround(dc, dialog, id, grey);
}

BOOL SkinDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    CreateDialogFonts(m_fontBold, m_fontNormal);
    // The strip is loaded before the button is placed, because its cell width and height size the
    // button below.
    if (!m_btnClose.LoadStateBitmap("IDB_BTN_DLG_SIMPLE")) return FALSE;
    if (!m_btnClose.SubclassDlgItem(m_closeId, this)) return FALSE;
    // The strip is drawn for this place in the title band.
    const Rect inner = SkinPainter::DialogInnerRect(GetClientRect());
    // An inner rectangle with right 236 and top 4 puts the button at x 210, y 12.
    m_btnClose.MoveWindow(inner.right - 26, inner.top + 8, m_btnClose.CellWidth(), m_btnClose.Strip().GetSize().cy);
    m_btnClose.ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL SkinDialog::OnEraseBkgnd(Dc& dc) {
    SkinPainter::PaintDialogFrame(dc, this, m_frameTitle);
    return TRUE;
}

QByteArray SkinDialog::PopUpTitle() const {
    const QByteArray caption = Dialog::PopUpTitle();
    return caption.isEmpty() ? m_frameTitle : caption;
}

UINT SkinDialog::OnNcHitTest(Point screenPt) { return DragStripHitTest(*this, screenPt); }

void SkinDialog::OnMouseMove(UINT flags, Point pt) {
    // A move that reaches the dialog itself means the pointer is no longer over the button.
    if (m_btnClose.HoverFlag()) m_btnClose.ClearHover();
    Dialog::OnMouseMove(flags, pt);
}

BOOL SkinDialog::OnCommand(int id, int code) {
    // An id of 0 stands for "no such button", so a command with id 0 must not match it. A derived
    // OnCancel, such as the one in Dlg_Transfer, also gets the close button's clicks.
    if (code == int(BN_CLICKED) && id != 0) {
        if (id == m_closeId || id == m_cancelId) {
            OnCancel();
            return TRUE;
        }
        if (id == m_okId) {
            OnOK();
            return TRUE;
        }
    }
    return Dialog::OnCommand(id, code);
}

void SkinDialog::DrawTextIn(Dc& dc, const QByteArray& gbk, int id, const Font& font, UINT format) {
    if (!GetDlgItem(id)) return;
    Rect r = ChildRect(*this, id);
    const Font* oldFont = dc.SelectObject(&font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(gbk, &r, format);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
}
