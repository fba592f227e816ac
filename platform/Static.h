#pragma once
// Static control: a label (left, centred or right-aligned, word-wrapped unless
// SS_LEFTNOWORDWRAP), a hidden layout rectangle, a line or frame (SS_ETCHEDHORZ/VERT/FRAME,
// SS_BLACKFRAME, SS_GRAYFRAME, SS_SUNKEN, the ..RECT fills) or a group box. Statics are
// transparent to the mouse, as on the original platform: clicks and moves reach the parent.
#include "Control.h"

class QLabel;

class Static : public Control {
public:
    explicit Static(bool groupBox = false) : m_groupBox(groupBox) {}

    BOOL Create(const QByteArray& text, DWORD style, const Rect& rect, Wnd* parent, int id = 0xFFFF);
    bool IsGroupBox() const;

    void SetWindowTextW(const QString& text) override;
    QString GetWindowTextW() const override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;

private:
    bool m_groupBox;
};
