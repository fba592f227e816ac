/*
 * Draws a combo box in two steps and tracks its button's state from the mouse. OnEraseBkgnd puts
 * down the outline and the strip cell for m_state; OnPaint then fills the area left of the button
 * with the chosen text. The mouse handlers change m_state, invalidate the button and pass the
 * event on to ComboBox. SkinComboPopupWatch, installed by OnAttach on the popup's window, covers
 * the release that goes to the dropped list. PictureLook gathers the inputs of both painting steps
 * into bytes, so that equal bytes mean an equal picture.
 */
#include "SkinComboBox.h"

#include "Dc.h"
#include "Font.h"
#include "HostWidget.h"
#include "Pen.h"
#include "SkinPainter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMouseEvent>

namespace {

constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kHighlight = RGB(51, 153, 255);
constexpr COLORREF kGrayText = RGB(160, 160, 160);
const char* const kWatchName = "SkinComboPopupWatch";

}  // namespace

// The release of the click that dropped the list reaches the dropped list, not the box; it is
// shown to the box as the original's mouse capture did.
class SkinComboPopupWatch : public QObject {
public:
    explicit SkinComboPopupWatch(QComboBox* combo) : QObject(combo), m_combo(combo) { setObjectName(kWatchName); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonRelease) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        // The owner is looked up at each release, not stored; a combo without a host, or with
        // another kind of owner, is passed over.
        HostBase* host = HostBase::Of(m_combo);
        auto* owner = host ? dynamic_cast<SkinComboBox*>(host->owner) : nullptr;
        Rect button;
        if (!owner || !owner->GetButtonRect(&button)) return false;
        // The event is in the popup's coordinates; going through global ones gives a point that
        // can be compared with the button's rectangle.
        const QPoint p = m_combo->mapFromGlobal(me->globalPosition().toPoint());
        if (button.PtInRect(Point{p.x(), p.y()})) {
            owner->m_state = 0;
            owner->InvalidateRect(&button, TRUE);
        }
        // The release is not consumed, as the list still needs it to choose an item.
        return false;
    }

private:
    QComboBox* m_combo;
};

SkinComboBox::~SkinComboBox() = default;

void SkinComboBox::OnAttach() {
    ComboBox::OnAttach();
    QComboBox* combo = QtCombo();
    // The name lookup keeps a repeated attach from adding a second watch. The combo is the watch's
    // parent, so the watch goes with it.
    if (!combo || combo->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly)) return;
    auto* watch = new SkinComboPopupWatch(combo);
    combo->view()->window()->installEventFilter(watch);
}

BOOL SkinComboBox::SetButtonBitmap(const QImage& strip) {
    if (strip.isNull()) return FALSE;
    m_strip = strip;
    Invalidate(TRUE);
    return TRUE;
}

BOOL SkinComboBox::GetButtonRect(Rect* rect) const {
    if (m_strip.isNull() || !rect) return FALSE;
    Rect r = GetClientRect();
    r.top += 2;
    r.right -= 2;
    r.bottom -= 2;
    // With a client area 120 wide and a strip 72 wide, right is 118 and left is 118 - 18 = 100.
    r.left = r.right - m_strip.width() / 4;
    *rect = r;
    return TRUE;
}

void SkinComboBox::ClearHover() {
    m_hover = 0;
    // Pressed and disabled survive this; only the hover state ends here.
    if (m_state == 1) m_state = 0;
    Rect button;
    if (GetButtonRect(&button)) InvalidateRect(&button, TRUE);
}

// Everything the two steps below paint from. The disabled state is taken as the erase step takes
// it, since a kept picture stands in for that step.
bool SkinComboBox::PictureLook(QByteArray* look) {
    QComboBox* combo = QtCombo();
    if (!combo) return false;
    if (!IsWindowEnabled()) m_state = 3;
    Rect window = GetWindowRect();
    ScreenToClient(&window);
    Rect button;
    const bool hasButton = GetButtonRect(&button);
    // A font is compared with the one of the last look, not written out: its key costs more
    // than a paint of the box saves.
    const QFont& font = GetFont() ? GetFont()->GetQFont() : Dc::DefaultFont();
    // The count stands for the font in the look: each change gives a new number, so looks taken
    // before and after it differ.
    if (!(font == m_lookFont)) {
        m_lookFont = font;
        ++m_lookFontCount;
    }
    // Anything more that OnEraseBkgnd or OnPaint comes to depend on must be added to the look, or
    // an outdated picture would pass for a current one.
    const int numbers[] = {window.left, window.top, window.right, window.bottom, GetClientRect().right,
                           GetClientRect().bottom, int(m_frameColor), m_state, hasButton, button.left, button.top,
                           button.right, button.bottom, combo->isEditable(), combo->hasFocus(), GetDroppedState(),
                           IsWindowEnabled(), m_lookFontCount};
    const qint64 strip = m_strip.cacheKey();
    const QString text = GetWindowTextW();
    look->clear();
    look->append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    look->append(reinterpret_cast<const char*>(&strip), sizeof strip);
    // The text goes last because its length varies, while everything before it has a fixed size
    // and place.
    look->append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
    return true;
}

BOOL SkinComboBox::OnEraseBkgnd(Dc& dc) {
    Rect r = GetWindowRect();
    ScreenToClient(&r);
    Pen pen(PS_SOLID, 1, m_frameColor);
    const Pen* old = dc.SelectObject(&pen);
    SkinPainter::PenFrame(dc, r);
    dc.SelectObject(old);
    if (!IsWindowEnabled()) m_state = 3;
    Rect button;
    if (GetButtonRect(&button)) {
        const int cell = m_strip.width() / 4;
        // State 2 with a cell 18 wide copies from x = 36, the third cell.
        dc.BitBlt(button.left, button.top, cell, m_strip.height(), m_strip, m_state * cell, 0);
    }
    return TRUE;
}

void SkinComboBox::OnPaint(Dc& dc) {
    // No frame and no arrow: only the chosen item's text, where the box shows it.
    QComboBox* combo = QtCombo();
    // An editable combo box shows its text in its own line edit, so nothing is drawn under it.
    if (!combo || combo->isEditable()) return;
    const Rect client = GetClientRect();
    Rect button;
    // Ending at the button's left edge keeps the white fill off the cell drawn by the erase step.
    const int right = GetButtonRect(&button) ? button.left : client.right - 1;
    const Rect area{1, 1, right, client.bottom - 1};
    if (area.IsRectEmpty()) return;
    dc.FillSolidRect(area, kWindow);
    const bool focused = combo->hasFocus() && !GetDroppedState() && IsWindowEnabled();
    Rect text{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    if (focused) dc.FillSolidRect(text, kHighlight);
    if (GetFont()) dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(!IsWindowEnabled() ? kGrayText : focused ? kWindow : RGB(0, 0, 0));
    text.left += 2;
    dc.DrawTextW(GetWindowTextW(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void SkinComboBox::OnMouseMove(UINT flags, Point pt) {
    Rect button;
    // The flag is tested first, so further moves inside the button do not repaint it. After a
    // click m_state is 0 while the flag is still set, so the hover cell does not come back until
    // ClearHover has run.
    if (!m_hover && GetButtonRect(&button) && button.PtInRect(pt)) {
        m_hover = 1;
        m_state = 1;
        InvalidateRect(&button, TRUE);
    }
    ComboBox::OnMouseMove(flags, pt);
}

void SkinComboBox::OnLButtonDown(UINT flags, Point pt) {
    Rect button;
    if (GetButtonRect(&button) && button.PtInRect(pt)) {
        m_state = 2;
        InvalidateRect(&button, TRUE);
    }
    ComboBox::OnLButtonDown(flags, pt);
}

void SkinComboBox::OnLButtonUp(UINT flags, Point pt) {
    Rect button;
    if (GetButtonRect(&button) && button.PtInRect(pt)) {
        m_state = 0;
        InvalidateRect(&button, TRUE);
    }
    ComboBox::OnLButtonUp(flags, pt);
}
