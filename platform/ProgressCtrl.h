#pragma once
// Progress bar: a range (0 to 100 unless set) and a position, drawn as a filled bar without
// text. Positions outside the range are held at its ends.
#include "Control.h"

class QProgressBar;

class ProgressCtrl : public Control {
public:
    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);  // the previous position
    int GetPos() const;
    int OffsetPos(int delta);
    QProgressBar* QtProgress() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
};
