#include "DateTimeCtrl.h"

#include "DataExchange.h"
#include "HostWidget.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionComplex>
#include <QVariant>

#include <algorithm>

namespace {

// The whole value lives on the widget, so that it survives SubclassDlgItem.
constexpr const char* kValueProperty = "tarnwickDateTime";
constexpr const char* kTimeFormatProperty = "tarnwickTimeFormat";
constexpr const char* kRightAlignProperty = "tarnwickRightAlign";
constexpr const char* kCalendarReadyProperty = "tarnwickCalendarReady";
// The field the user is typing digits into (-1: none), so the next digit adds to it.
constexpr const char* kTypingProperty = "tarnwickTypingField";

// The drop button as wide as the original's, the system's scroll-bar width: the templates'
// narrowest pickers were laid out for it and leave the date no pixel to spare.
class PickerStyle : public QProxyStyle {
public:
    static constexpr int kDropWidth = 17;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_ComboBox || (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField)) return r;
        const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
        const int gained = arrow.width() - kDropWidth;
        if (gained <= 0) return r;
        if (sub == SC_ComboBoxArrow) r.setLeft(r.left() + gained);
        else r.setRight(r.right() + gained);
        return r;
    }
};

QStyle* SharedPickerStyle() {
    // Made on first use, after the application's style; it follows that style.
    static PickerStyle* style = [] {
        auto* s = new PickerStyle();
        s->setParent(qApp);
        return s;
    }();
    return style;
}

// The drop-down calendar as the client's own platform shows it: month and day names in Chinese
// (China) whatever the process's locale, and with DTS_RIGHTALIGN its right edge under the
// picker's right edge. Qt makes the calendar only at the first press on the drop button, places
// it and shows it within that press; so the names are set just before Qt handles the press, and
// the place is corrected as the calendar shows, before it reaches the screen. F4 and Alt+Down
// open it as that press does, and change no field (Qt would step the field with Alt+Down).
// Left and Right move between the fields, as every picker's do.
class CalendarDropper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* edit = qobject_cast<QDateTimeEdit*>(watched);
            return edit && Key(*edit, *static_cast<QKeyEvent*>(e));
        }
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) {
            // A click (on the picker or its text) or the focus coming back: the next digit starts
            // the field anew.
            QObject* picker = qobject_cast<QDateTimeEdit*>(watched) ? watched : watched->parent();
            if (auto* edit = qobject_cast<QDateTimeEdit*>(picker)) edit->setProperty(kTypingProperty, -1);
        }
        if (e->type() == QEvent::MouseButtonPress) {
            auto* edit = qobject_cast<QDateTimeEdit*>(watched);
            if (edit && OnDropButton(*edit, static_cast<QMouseEvent*>(e)->position().toPoint())) Prepare(*edit);
        } else if (e->type() == QEvent::Show) {
            auto* popup = qobject_cast<QWidget*>(watched);
            auto* edit = popup ? qobject_cast<QDateTimeEdit*>(popup->parentWidget()) : nullptr;
            if (edit && popup->isWindow() && edit->property(kRightAlignProperty).toBool()) AlignRight(*edit, *popup);
        }
        return false;
    }

private:
    bool m_forwarding = false;

    // Whether the key was the picker's own matter here.
    bool Key(QDateTimeEdit& edit, QKeyEvent& key) {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if (m_forwarding) return false;
        const bool digit = key.text().size() == 1 && key.text().front().isDigit() && modifiers == Qt::NoModifier;
        if (digit) return TypeDigit(edit, key);
        edit.setProperty(kTypingProperty, -1);
        if ((key.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
            (key.key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
            if (edit.calendarPopup() && edit.isEnabled() && !edit.isReadOnly()) DropCalendar(edit);
            return true;
        }
        if ((key.key() == Qt::Key_Left || key.key() == Qt::Key_Right) && modifiers == Qt::NoModifier) {
            const int section = edit.currentSectionIndex() + (key.key() == Qt::Key_Left ? -1 : 1);
            const int moveTo = std::clamp(section, 0, std::max(0, edit.sectionCount() - 1));
            edit.setCurrentSectionIndex(moveTo);
            edit.setSelectedSection(edit.sectionAt(moveTo));
            return true;
        }
        return false;
    }

    // A digit goes to the field with the focus, as the system's picker takes it: the first one
    // replaces the field's value (wherever a click left the caret in it), the next ones add to it
    // until the field is full, and the field keeps the focus (Qt's edit would go on to the next
    // field); a digit after a full field starts it anew.
    bool TypeDigit(QDateTimeEdit& edit, QKeyEvent& key) {
        const int field = edit.currentSectionIndex();
        if (field < 0 || !edit.isEnabled() || edit.isReadOnly()) return false;
        if (edit.property(kTypingProperty).toInt() != field) edit.setSelectedSection(edit.sectionAt(field));
        m_forwarding = true;
        QApplication::sendEvent(&edit, &key);
        m_forwarding = false;
        if (edit.currentSectionIndex() != field) {
            // Qt took the field as full and moved on.
            edit.setCurrentSectionIndex(field);
            edit.setSelectedSection(edit.sectionAt(field));
            edit.setProperty(kTypingProperty, -1);
        } else {
            edit.setProperty(kTypingProperty, field);
        }
        return true;
    }

    // The press on the drop button that opens the calendar, made for the keyboard: Qt opens it
    // only from that press. The calendar releases the button as it closes.
    static void DropCalendar(QDateTimeEdit& edit) {
        const QPoint at = DropButton(edit).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(edit.mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &press);
    }

    static QRect DropButton(QDateTimeEdit& edit) {
        QStyleOptionComboBox option;
        option.initFrom(&edit);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        return edit.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &edit);
    }

    static bool OnDropButton(QDateTimeEdit& edit, QPoint pos) {
        if (!edit.calendarPopup() || !edit.isEnabled()) return false;
        QStyleOptionComboBox option;
        option.initFrom(&edit);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        return edit.style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pos, &edit) ==
               QStyle::SC_ComboBoxArrow;
    }

    void Prepare(QDateTimeEdit& edit) {
        QCalendarWidget* calendar = edit.calendarWidget();
        if (!calendar || calendar->property(kCalendarReadyProperty).toBool()) return;
        calendar->setProperty(kCalendarReadyProperty, true);
        // On the calendar only: the picker's own text keeps its fixed formats.
        calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        calendar->window()->installEventFilter(this);
    }

    // Kept on the screen the calendar opens on, as the left-aligned calendar is.
    static void AlignRight(QDateTimeEdit& edit, QWidget& popup) {
        const QRect picker(edit.mapToGlobal(QPoint(0, 0)), edit.size());
        QScreen* screen = QGuiApplication::screenAt(picker.bottomRight());
        if (!screen) screen = edit.screen();
        int x = picker.right() + 1 - popup.width();
        if (screen) {
            const QRect room = screen->availableGeometry();
            x = std::max(std::min(x, room.right() + 1 - popup.width()), room.left());
        }
        popup.move(x, popup.y());
    }
};

// Steps the year as the system's picker does: from 29 February to the 28th of a common year,
// and on from there; Qt's own step keeps the day it left and goes back to the 29th.
class PickerEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

    void stepBy(int steps) override {
        if (currentSection() != YearSection) {
            QDateTimeEdit::stepBy(steps);
            return;
        }
        const QDate from = date();
        QDate to = from.addYears(steps);
        if (!to.isValid() || to < minimumDate()) to = minimumDate();
        if (to > maximumDate()) to = maximumDate();
        if (to != from) setDate(to);
        setCurrentSection(YearSection);
        setSelectedSection(YearSection);
    }
};

CalendarDropper* SharedCalendarDropper() {
    static CalendarDropper* dropper = [] {
        auto* d = new CalendarDropper();
        d->setParent(qApp);
        return d;
    }();
    return dropper;
}

}  // namespace

BOOL DateTimeCtrl::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

QWidget* DateTimeCtrl::CreateWidget(QWidget* parentWidget, DWORD style) {
    auto* edit = new HostWidget<PickerEdit>(parentWidget);
    const bool timeFormat = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    edit->setProperty(kTimeFormatProperty, timeFormat);
    edit->setMinimumDate(QDate(1601, 1, 1));
    edit->setMaximumDate(QDate(9999, 12, 31));
    if (timeFormat) {
        edit->setDisplayFormat(QStringLiteral("H:mm:ss"));
    } else if (style & DTS_LONGDATEFORMAT) {
        edit->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    } else {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    edit->setCalendarPopup(!(style & DTS_UPDOWN));
    if (edit->calendarPopup()) {
        edit->setStyle(SharedPickerStyle());
        edit->setProperty(kRightAlignProperty, (style & DTS_RIGHTALIGN) != 0);
    }
    edit->installEventFilter(SharedCalendarDropper());
    if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(SharedCalendarDropper());
    edit->setProperty(kTypingProperty, -1);
    const QDateTime now = QDateTime::currentDateTime();
    edit->setProperty(kValueProperty, now);
    edit->setDateTime(now);
    edit->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [edit] {
        if (auto* owner = dynamic_cast<DateTimeCtrl*>(OwnerOf(edit))) owner->UserChanged();
    });
    return edit;
}

bool DateTimeCtrl::CanAdopt(QWidget* widget) const { return qobject_cast<QDateTimeEdit*>(widget) != nullptr; }

QDateTimeEdit* DateTimeCtrl::QtEdit() const { return qobject_cast<QDateTimeEdit*>(GetWidget()); }

bool DateTimeCtrl::IsTimeFormat() const {
    QDateTimeEdit* edit = QtEdit();
    return edit && edit->property(kTimeFormatProperty).toBool();
}

BOOL DateTimeCtrl::SetTime(const QDateTime& value) {
    QDateTimeEdit* edit = QtEdit();
    if (!edit || !value.isValid()) return FALSE;
    if (KeepsUserValue(value == GetTime())) return FALSE;  // a reload keeps the date the user picked
    QuietScope quiet(this);
    edit->setProperty(kValueProperty, value);
    edit->setDateTime(value);
    return TRUE;
}

QDateTime DateTimeCtrl::GetTime() const {
    QDateTimeEdit* edit = QtEdit();
    if (!edit) return QDateTime();
    const QDateTime held = edit->property(kValueProperty).toDateTime();
    // The shown part comes from the widget, the hidden part is what was set.
    if (IsTimeFormat()) return QDateTime(held.date(), edit->time());
    return QDateTime(edit->date(), held.time());
}

BOOL DateTimeCtrl::GetTime(QDateTime& value) const {
    const QDateTime t = GetTime();
    if (!t.isValid()) return FALSE;
    value = t;
    return TRUE;
}

void DateTimeCtrl::UserChanged() {
    if (IsQuiet()) return;
    if (QDateTimeEdit* edit = QtEdit()) edit->setProperty(kValueProperty, GetTime());
    NMHDR header;
    header.code = DTN_DATETIMECHANGE;
    SendNotify(header);
}

void DDX_DateTimeCtrl(DataExchange& dx, int id, QDateTime& value) {
    auto* picker = dynamic_cast<DateTimeCtrl*>(dx.PrepareCtrl(id));
    if (!picker) return;
    if (dx.m_bSaveAndValidate) {
        picker->GetTime(value);
    } else {
        picker->SetTime(value);
    }
}
