#pragma once
// Date and time picker: a short date (the default) or long date with a drop-down calendar, or
// a time of day with up-down buttons (DTS_TIMEFORMAT). It holds a whole date and time while it
// shows only one part of it, as on the original platform: picking a day keeps the time of day
// that was set, and stepping the time keeps the day. DTN_DATETIMECHANGE reaches the parent as
// WM_NOTIFY when the user changes the value, never for SetTime. The calendar names its months
// and days in Chinese (the picker's own text keeps its formats) and opens under the picker's
// left edge, or with DTS_RIGHTALIGN under its right edge, kept on the screen. F4 and Alt+Down
// open it as the drop button does and change no field; Left and Right move between the fields.
#include "Control.h"

#include <QDateTime>

class DataExchange;
class QDateTimeEdit;

constexpr UINT DTN_DATETIMECHANGE = UINT(-759);

class DateTimeCtrl : public Control {
public:
    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    // FALSE for an invalid date and time (nothing changes).
    BOOL SetTime(const QDateTime& value);
    BOOL GetTime(QDateTime& value) const;
    QDateTime GetTime() const;
    bool IsTimeFormat() const;

    QDateTimeEdit* QtEdit() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;

private:
    void UserChanged();
};

// Exchanges the picker `id` with a date and time (the whole value; the picker shows its part).
void DDX_DateTimeCtrl(DataExchange& dx, int id, QDateTime& value);
