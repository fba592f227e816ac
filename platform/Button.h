#pragma once
// Button control: push and default push buttons, check boxes (BS_AUTOCHECKBOX, BS_CHECKBOX,
// 3-state; BS_LEFTTEXT puts the text left of the box), radio buttons grouped as on the original
// platform (a group runs from a control with WS_GROUP to the next one; an auto radio button
// clears the others of its group) and owner-draw buttons (BS_OWNERDRAW). BN_CLICKED reaches
// the parent on a click, the space key or Click(); SetCheck does not notify.
//
// Owner-draw: the Qt look is not painted; OnEraseBkgnd and then DrawItem paint the face (the
// skinned buttons paint their strip cells there). A disabled owner-draw button gets no DrawItem
// (it paints nothing but what its erase step paints) and takes no clicks.
#include "Control.h"

#include <vector>

class QAbstractButton;

struct DrawItemInfo {
    UINT itemState = 0;  // ODS_SELECTED (pressed), ODS_FOCUS
    Rect rcItem;
};

class Button : public Control {
public:
    BOOL Create(const QByteArray& text, DWORD style, const Rect& rect, Wnd* parent, int id);

    int GetCheck() const;  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    void SetCheck(int check);
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    // Switches between BS_PUSHBUTTON and BS_DEFPUSHBUTTON (the look of the default button).
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    bool IsOwnerDraw() const { return (GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW; }
    bool IsPushButton() const;
    bool IsRadio() const;
    // The radio buttons of this one's group (WS_GROUP to the next), itself among them; empty
    // for a button that is no radio button.
    std::vector<Button*> RadioGroup() const;
    // As the user's click: auto check boxes and radios change, BN_CLICKED is sent. Nothing
    // when disabled.
    void Click();

    void SetWindowTextW(const QString& text) override;
    QString GetWindowTextW() const override;
    QAbstractButton* QtButton() const;

protected:
    virtual void DrawItem(Dc& dc, const DrawItemInfo& info);
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
    void OnPaint(Dc& dc) override;

private:
    void Clicked();
    void SetStyleBits(DWORD style);
};
