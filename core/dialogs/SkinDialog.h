#pragma once
// The common behaviour of the client's small skinned dialogs (input, date, message, password,
// the choice dialogs and the transfer dialog): a borderless pop-up whose top 50 pixels drag it
// like a caption, the skin frame painted in the erase step, a bold and a normal "宋体" 12-pixel
// font for the texts the dialog paints itself, and a close button from the "IDB_BTN_DLG_SIMPLE"
// strip in the top right corner of the title band that cancels the dialog and loses its hover
// look when the mouse moves over the dialog. Enter and Esc work as in any pop-up dialog.
//
// A dialog derives from it, passes the id of its close button (and of its own OK and cancel
// buttons, whose clicks run OnOK and OnCancel), paints its own texts on top of the frame in
// OnEraseBkgnd (after calling SkinDialog::OnEraseBkgnd) and calls SkinDialog::OnInitDialog
// from its own.
#include "BitmapButton.h"
#include "Dialog.h"
#include "Font.h"

#include <QByteArray>

class SkinDialog : public Dialog {
public:
    static constexpr int kDragStrip = 50;

    // `okId` and `cancelId`: the dialog's buttons that end it through OnOK and OnCancel; 0 for none.
    SkinDialog(const DialogTemplate& tpl, Wnd* parent, int closeId = 1003, int okId = 0, int cancelId = 0);

    BitmapButton& CloseButton() { return m_btnClose; }
    int CloseButtonId() const { return m_closeId; }
    const Font& BoldFont() const { return m_fontBold; }
    const Font& NormalFont() const { return m_fontNormal; }

    // HTCAPTION for a screen point within the window's top 50 pixels, HTCLIENT elsewhere.
    static UINT DragStripHitTest(const Wnd& wnd, Point screenPt);
    // The two dialog fonts: "宋体", 12 pixels, weight 700 and 400.
    static void CreateDialogFonts(Font& bold, Font& normal);
    // A 1-pixel 0xAAAAAA outline just outside the child control `id`.
    static void OutlineControl(Dc& dc, const Wnd& dialog, int id);
    // A 1-pixel 0xA9A9A9 frame just outside the child control `id` (lists and trees).
    static void FrameControl(Dc& dc, const Wnd& dialog, int id);
    // A child control's rectangle in the dialog's client coordinates (empty when missing).
    static Rect ChildRect(const Wnd& dialog, int id);

protected:
    // The caption, else the frame's title.
    QByteArray PopUpTitle() const override;
    // Creates the fonts and sets up the close button; FALSE when the strip cannot be loaded or
    // the control cannot be taken over (the dialog opens all the same).
    BOOL OnInitDialog() override;
    // The skin frame with an empty title; the dialog's title is its own text.
    BOOL OnEraseBkgnd(Dc& dc) override;
    UINT OnNcHitTest(Point screenPt) override;
    void OnMouseMove(UINT flags, Point pt) override;
    BOOL OnCommand(int id, int code) override;

    // A text in one of the dialog fonts, transparent, in the rectangle of the child `id`.
    void DrawTextIn(Dc& dc, const QByteArray& gbk, int id, const Font& font, UINT format);

    // The frame's title (GBK); empty for the dialogs that paint their title themselves.
    QByteArray m_frameTitle;

private:
    Font m_fontBold;
    Font m_fontNormal;
    BitmapButton m_btnClose;
    int m_closeId;
    int m_okId;
    int m_cancelId;
};
