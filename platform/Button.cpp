/*
 * Puts a Qt check box, radio button or push button behind a Button, chosen by the type bits of its
 * style. A user's click and Click() both reach Clicked through Qt's clicked signal, when Qt has
 * already toggled a checkable widget; Clicked corrects the state to what the style asks for and
 * then sends BN_CLICKED to the parent. The check state lives in the Qt widget, while type and
 * grouping are read from the window style.
 */
#include "Button.h"

#include "Dc.h"
#include "EventRouter.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "KeptPicture.h"

#include <QCheckBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// A button shows its kept picture while its look, all that its style option holds, and what lies
// beneath it are unchanged.
template <class QtButton>
class KeptButton : public QtButton {
public:
    using QtButton::QtButton;

protected:
    void paintEvent(QPaintEvent* e) override {
        QStyleOptionButton option;
        this->initStyleOption(&option);
        // A mnemonic's underline may come and go with the keyboard.
        if (option.text.contains(u'&') || !option.icon.isNull()) {
            // The look holds no icon, so a changed one would go unnoticed: such a button is
            // painted afresh each time and keeps no picture.
            m_picture.Drop();
            QtButton::paintEvent(e);
            PaintFocus();
            return;
        }
        // The values follow the order of Look's members; a new member needs its value at the same
        // place here.
        Look look{int(option.state),
                  option.rect,
                  option.palette,
                  option.palette.currentColorGroup(),
                  option.text,
                  option.iconSize,
                  int(option.features),
                  option.direction,
                  this->font(),
                  this->style()};
        // The face and its focus rectangle are painted by the same callback. The stored look is
        // replaced only when Paint returns true, so later paints compare with that one.
        if (m_picture.Paint(this, e->region(), look == m_look, [&] {
                QtButton::paintEvent(e);
                PaintFocus();
            })) {
            m_look = std::move(look);
        }
    }

private:
    // A push button with the focus shows the focus rectangle inside its face, however the focus
    // came, so the clerk sees what Enter or Space presses.
    void PaintFocus() {
        if constexpr (std::is_same_v<QtButton, QPushButton>) {
            if (!this->hasFocus() || this->isFlat()) return;
            QPainter painter(this);
            Dc::DrawFocusRect(&painter, this->rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset));
        }
    }
    // Pixels left free on each side: a face of 75 x 23 gets a focus rectangle of 69 x 17.
    static constexpr int kFocusInset = 3;

    struct Look {
        int state = 0;
        QRect rect;
        QPalette palette;
        QPalette::ColorGroup group = QPalette::Active;
        QString text;
        QSize iconSize;
        int features = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QFont font;
        // Compared by address only, never followed.
        const QStyle* style = nullptr;
        bool operator==(const Look&) const = default;
    };

    KeptPicture m_picture;
    Look m_look;
};

bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheckType(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

}  // namespace

BOOL Button::Create(const QByteArray& text, DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, GbkText::ToUnicode(text));
}

// Any type that is neither check box nor radio button, BS_OWNERDRAW included, becomes a push
// button.
QWidget* Button::CreateWidget(QWidget* parentWidget, DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    QAbstractButton* button;
    if (IsCheckType(type)) {
        auto* box = new HostWidget<KeptButton<QCheckBox>>(parentWidget);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        if (style & BS_LEFTTEXT) box->setLayoutDirection(Qt::RightToLeft);
        button = box;
    } else if (IsRadioType(type)) {
        auto* radio = new HostWidget<KeptButton<QRadioButton>>(parentWidget);
        radio->setAutoExclusive(false);  // groups follow WS_GROUP, not the Qt parent
        if (style & BS_LEFTTEXT) radio->setLayoutDirection(Qt::RightToLeft);
        button = radio;
    } else {
        auto* push = new HostWidget<KeptButton<QPushButton>>(parentWidget);
        // Qt would otherwise let a push button in a dialog become the default one just by taking
        // the focus.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        if (style & BS_FLAT) push->setFlat(true);
        button = push;
    }
    // Without WS_TABSTOP the Tab key passes the button by, but a click still gives it the focus.
    button->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // The owner is looked up at each click, not captured, so a widget without a Button behind it
    // does nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        if (auto* owner = dynamic_cast<Button*>(OwnerOf(button))) owner->Clicked();
    });
    return button;
}

bool Button::CanAdopt(QWidget* widget) const { return qobject_cast<QAbstractButton*>(widget) != nullptr; }

QAbstractButton* Button::QtButton() const { return qobject_cast<QAbstractButton*>(GetWidget()); }

// Goes by the stored type, so it is narrower than CreateWidget's last branch, which also takes
// types not named here.
bool Button::IsPushButton() const {
    const DWORD type = GetStyle() & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

bool Button::IsRadio() const { return IsRadioType(GetStyle() & BS_TYPEMASK); }

// For children A (radio, WS_GROUP), B (radio), C (check box, WS_GROUP), asking B walks back to A,
// then forward until C, and gives A and B. Children in the range that are no radio buttons are
// passed over.
std::vector<Button*> Button::RadioGroup() const {
    std::vector<Button*> group;
    Wnd* parent = GetParent();
    if (!IsRadio() || !parent) return group;
    // Back to the group's WS_GROUP start, on to the next.
    const auto& siblings = parent->Children();
    auto self = std::find(siblings.begin(), siblings.end(), static_cast<const Wnd*>(this));
    if (self == siblings.end()) return group;
    auto first = self;
    while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
    for (auto it = first; it != siblings.end(); ++it) {
        // The first control usually carries WS_GROUP itself and must not end the walk.
        if (it != first && ((*it)->GetStyle() & WS_GROUP)) break;
        if (auto* radio = dynamic_cast<Button*>(*it); radio && radio->IsRadio()) group.push_back(radio);
    }
    return group;
}

void Button::Clicked() {
    QAbstractButton* button = QtButton();
    const DWORD type = GetStyle() & BS_TYPEMASK;
    if (type == BS_AUTORADIOBUTTON) {
        QuietScope quiet(this);
        // Outside an exclusive group Qt unchecks a checked radio button on a click; this checks it
        // again.
        button->setChecked(true);
        // The other radio buttons of the group are cleared.
        for (Button* radio : RadioGroup()) {
            if (radio != this) radio->SetCheck(BST_UNCHECKED);
        }
    } else if (type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE) {
        // Not automatic: the owner decides the state.
        QuietScope quiet(this);
        if (auto* box = qobject_cast<QCheckBox*>(button); box && type == BS_3STATE) {
            // Qt has stepped the state forward by one of three; two more steps undo that: from 1
            // (partial) Qt went to 2 (checked), and (2 + 2) % 3 is 1 again.
            box->setCheckState(Qt::CheckState((int(box->checkState()) + 2) % 3));
        } else {
            button->setChecked(!button->isChecked());
        }
    }
    // Sent last, so the parent's handler reads the settled state. No member is touched afterwards,
    // as the handler may destroy the button.
    NotifyParent(BN_CLICKED);
}

void Button::Click() {
    QAbstractButton* button = QtButton();
    if (!button || !button->isEnabled()) return;
    EventRouter::DepthGuard depth;  // a click may destroy the button or its dialog
    button->click();
}

int Button::GetCheck() const {
    QAbstractButton* button = QtButton();
    if (!button) return BST_UNCHECKED;
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        switch (box->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    // A push button is not checkable and reports BST_UNCHECKED.
    return button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void Button::SetCheck(int check) {
    QAbstractButton* button = QtButton();
    if (!button || !button->isCheckable() || KeepsUserValue(check == GetCheck())) return;
    QuietScope quiet(this);
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        // BST_INDETERMINATE on a box with two states clears it.
        box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                           : check == BST_INDETERMINATE && box->isTristate() ? Qt::PartiallyChecked
                                                                             : Qt::Unchecked);
    } else {
        button->setChecked(check == BST_CHECKED);
    }
}

// Only the type bits are replaced; the rest, such as WS_GROUP and WS_TABSTOP, stay. Other types,
// and widgets that are no push button, are ignored.
void Button::SetButtonStyle(UINT style, BOOL) {
    const DWORD type = style & BS_TYPEMASK;
    if (auto* push = qobject_cast<QPushButton*>(GetWidget());
        push && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
        push->setDefault(type == BS_DEFPUSHBUTTON);
        SetStyleBits((GetStyle() & ~BS_TYPEMASK) | type);
    }
}

// WS_VISIBLE and WS_DISABLED are masked out, so restyling does not store the visibility or enabled
// state of that moment.
void Button::SetStyleBits(DWORD style) { SetStyleRaw(style & ~(WS_VISIBLE | WS_DISABLED)); }

void Button::SetWindowTextW(const QString& text) {
    if (QAbstractButton* button = QtButton()) button->setText(text);
}

QString Button::GetWindowTextW() const {
    QAbstractButton* button = QtButton();
    return button ? button->text() : QString();
}

// Draws nothing by default; an owner-draw button overrides it to paint its face.
void Button::DrawItem(Dc&, const DrawItemInfo&) {}

void Button::OnPaint(Dc& dc) {
    if (!IsOwnerDraw()) return Control::OnPaint(dc);
    QAbstractButton* button = QtButton();
    if (!button || !button->isEnabled()) return;
    DrawItemInfo info;
    // Both flags may be set at once, for a focused button held down.
    if (button->isDown()) info.itemState |= ODS_SELECTED;
    if (button->hasFocus()) info.itemState |= ODS_FOCUS;
    info.rcItem = GetClientRect();
    DrawItem(dc, info);
}
