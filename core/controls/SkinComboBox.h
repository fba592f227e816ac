#pragma once
// A combo box whose drop-down button is a cell of a four-cell bitmap strip (normal, hover,
// pressed, disabled side by side, each strip width / 4 wide). The erase step draws a 1-pixel
// outline in the frame colour and the cell of the current state at the button's place; the
// paint step draws no frame or arrow of its own, only the chosen item's text, as the original
// showed it when the page re-selected the item.
//
// State: 0 normal, 1 hover (the mouse entered the button; the hover flag stays set until the
// parent calls ClearHover from its own mouse-move handler), 2 pressed, 3 disabled (set when
// erased while disabled, kept until a mouse event in the button changes it). Without a strip
// there is no button: only the outline, and the mouse changes nothing.
#include "ComboBox.h"

#include <QFont>
#include <QImage>

class SkinComboBox : public ComboBox {
public:
    static constexpr COLORREF kFrameColor = 0xAAAAAA;

    SkinComboBox() = default;
    ~SkinComboBox() override;

    // Attaches the strip ("IDB_COMBO_BTN"); FALSE for a null bitmap.
    BOOL SetButtonBitmap(const QImage& strip);
    // Hover flag 0; state 1 becomes 0; the button is repainted.
    void ClearHover();

    int GetHover() const { return m_hover; }
    int GetState() const { return m_state; }
    COLORREF GetFrameColor() const { return m_frameColor; }
    // The button's rectangle in client coordinates; FALSE without a strip.
    BOOL GetButtonRect(Rect* rect) const;

protected:
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnPaint(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;
    void OnAttach() override;
    bool PictureLook(QByteArray* look) override;

private:
    friend class SkinComboPopupWatch;
    int m_hover = 0;
    int m_state = 0;
    COLORREF m_frameColor = kFrameColor;
    QImage m_strip;
    QFont m_lookFont;  // the font of the last PictureLook, and how often it changed
    int m_lookFontCount = 0;
};
