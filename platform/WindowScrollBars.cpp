#include "WindowScrollBars.h"

#include "Wnd.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

void WindowScrollBars::Create(Wnd* owner, PageStep pageStep) {
    if (!owner || !owner->GetWidget() || m_owner) return;
    m_owner = owner;
    m_pageStep = std::move(pageStep);
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
        auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, owner->GetWidget());
        sb->setRange(0, 0);
        sb->setSingleStep(1);
        sb->hide();
        // The window decides every position: the bar's action becomes a scroll message and the
        // bar then shows what the window set.
        QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, bar](int action) { OnAction(bar, action); });
        QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, bar] {
            const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
            m_owner->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, uint16_t(m_bars[size_t(bar)]->sliderPosition())), 0);
            m_owner->SendMessage(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
            Sync(bar);
        });
        m_bars[size_t(bar)] = sb;
    }
}

int WindowScrollBars::GetScrollPos(int bar) const { return Valid(bar) ? m_state[size_t(bar)].pos : 0; }

void WindowScrollBars::GetScrollRange(int bar, int* minPos, int* maxPos) const {
    const State s = Valid(bar) ? m_state[size_t(bar)] : State{};
    if (minPos) *minPos = s.min;
    if (maxPos) *maxPos = s.max;
}

bool WindowScrollBars::IsShown(int bar) const {
    if (!Valid(bar)) return false;
    return m_state[size_t(bar)].max > m_state[size_t(bar)].min;
}

void WindowScrollBars::SetScrollRange(int bar, int minPos, int maxPos) {
    if (!Valid(bar)) return;
    State& s = m_state[size_t(bar)];
    s.min = minPos;
    s.max = maxPos;
    Sync(bar);
}

void WindowScrollBars::SetScrollPos(int bar, int pos) {
    if (!Valid(bar)) return;
    State& s = m_state[size_t(bar)];
    s.pos = std::clamp(pos, s.min, std::max(s.min, s.max));
    Sync(bar);
}

void WindowScrollBars::Sync(int bar) {
    QScrollBar* sb = m_bars[size_t(bar)];
    if (!sb) return;
    const State& s = m_state[size_t(bar)];
    const QSignalBlocker block(sb);
    sb->setRange(s.min, s.max);
    sb->setPageStep(m_pageStep ? m_pageStep(bar, s.max) : 20);
    if (!sb->isSliderDown()) sb->setValue(s.pos);
    sb->setVisible(s.max > s.min);
    Layout();
}

Rect WindowScrollBars::ViewRect() const {
    if (!m_owner || !m_owner->GetWidget()) return {};
    Rect c = m_owner->GetClientRect();
    if (IsShown(SB_VERT)) c.right -= Extent();
    if (IsShown(SB_HORZ)) c.bottom -= Extent();
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

void WindowScrollBars::Layout() {
    if (!m_owner || !m_owner->GetWidget()) return;
    const Rect c = m_owner->GetClientRect();
    const bool h = IsShown(SB_HORZ);
    const bool v = IsShown(SB_VERT);
    const int e = Extent();
    if (QScrollBar* sb = m_bars[SB_VERT]) {
        sb->setGeometry(c.right - e, 0, e, std::max(0, c.Height() - (h ? e : 0)));
        sb->raise();
    }
    if (QScrollBar* sb = m_bars[SB_HORZ]) {
        sb->setGeometry(0, c.bottom - e, std::max(0, c.Width() - (v ? e : 0)), e);
        sb->raise();
    }
}

void WindowScrollBars::OnAction(int bar, int action) {
    QScrollBar* sb = m_bars[size_t(bar)];
    UINT code = SB_ENDSCROLL;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    m_owner->SendMessage(bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, uint16_t(sb->sliderPosition())), 0);
    sb->setSliderPosition(m_state[size_t(bar)].pos);
}

int WindowScrollBars::Extent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
