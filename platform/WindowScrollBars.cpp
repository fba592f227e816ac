#include "WindowScrollBars.h"

#include "Wnd.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// Qt's raster engine hands every fill or stroke of 96 spans or more (a span: one row of a
// fill, one pixel of a line along a row) to its thread pool and waits for it, however few pixels
// it has: a page's two bars (a dozen fills and lines each) took about a millisecond of thread
// hand-offs to paint, every time the page was shown. So a bar's look is painted once and kept,
// then copied in bands short enough to stay on this thread.
class KeptBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || !painter || !painter->device() || bar->rect.isEmpty() ||
            painter->transform().type() > QTransform::TxTranslate || painter->device()->devicePixelRatio() != 1.0) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QString key = LookKey(*bar);
        QPixmap look;
        if (!QPixmapCache::find(key, &look)) {
            look = QPixmap(bar->rect.size());
            look.fill(Qt::transparent);
            QPainter p(&look);
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            p.setFont(painter->font());
            p.setRenderHints(painter->renderHints());
            p.translate(-bar->rect.topLeft());
            QProxyStyle::drawComplexControl(control, option, &p, widget);
            p.end();
            // A look without a see-through pixel is kept without alpha: it is then copied,
            // where one with alpha is blended pixel by pixel, for the same pixels.
            const QImage painted = look.toImage();
            if (IsOpaque(painted)) look = QPixmap::fromImage(painted.convertToFormat(QImage::Format_RGB32));
            QPixmapCache::insert(key, look);
        }
        // Where the clip is not one rectangle Qt copies a picture row by row, as a fill: a few
        // rows at a time.
        constexpr int kBandRows = 64;
        const QRect r = bar->rect;
        for (int y = 0; y < r.height(); y += kBandRows) {
            const QRect part(0, y, r.width(), std::min(kBandRows, r.height() - y));
            painter->drawPixmap(r.topLeft() + part.topLeft(), look, part);
        }
    }

private:
    static bool IsOpaque(const QImage& image) {
        if (!image.hasAlphaChannel()) return true;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                if (qAlpha(row[x]) != 255) return false;
            }
        }
        return true;
    }

    // Everything of the option the bar's look depends on; built by appending, as QString::arg
    // parses its pattern at every paint.
    static QString LookKey(const QStyleOptionSlider& o) {
        QString key = QStringLiteral("WindowScrollBars");
        key.reserve(112);
        for (const qint64 v : {qint64(o.rect.width()), qint64(o.rect.height()), qint64(uint(o.state)),
                               qint64(o.direction), qint64(o.palette.cacheKey()), qint64(uint(o.subControls)),
                               qint64(uint(o.activeSubControls)), qint64(o.orientation), qint64(o.upsideDown),
                               qint64(o.minimum), qint64(o.maximum), qint64(o.sliderPosition), qint64(o.sliderValue),
                               qint64(o.singleStep), qint64(o.pageStep), qint64(o.fontMetrics.height())}) {
            key += u'-';
            key += QString::number(v);
        }
        return key;
    }
};

QStyle* SharedBarStyle() {
    // Made on first use, after the application's style; it follows that style.
    static KeptBarStyle* style = [] {
        auto* s = new KeptBarStyle();
        s->setParent(qApp);
        return s;
    }();
    return style;
}

}  // namespace

void WindowScrollBars::Create(Wnd* owner, PageStep pageStep) {
    if (!owner || !owner->GetWidget() || m_owner) return;
    m_owner = owner;
    m_pageStep = std::move(pageStep);
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
        auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, owner->GetWidget());
        sb->setStyle(SharedBarStyle());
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
