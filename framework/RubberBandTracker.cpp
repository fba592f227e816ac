#include "RubberBandTracker.h"

#include "Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

namespace {

class BandFilter : public QObject {
public:
    BandFilter(QWidget* over, const QRect& start, bool horizontal)
        : m_band(QRubberBand::Rectangle, over), m_start(start), m_horizontal(horizontal), m_origin(QCursor::pos()) {
        m_band.setGeometry(start);
        m_band.show();
    }
    Point Run() {
        qApp->installEventFilter(this);
        m_loop.exec();
        qApp->removeEventFilter(this);
        return Point{m_end.x(), m_end.y()};
    }

protected:
    // Only the events on their way to widgets are taken. The window sees every mouse event
    // first, so its own bookkeeping runs: the button's release there ends the implicit grab of
    // the widget that got the press, and the next move goes to whatever lies under the mouse.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->isWidgetType()) return false;
        switch (e->type()) {
        case QEvent::MouseMove: {
            if (m_cancelled) return true;
            const QPoint d = static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_origin;
            QRect r = m_start;
            if (m_horizontal) r.setRight(m_start.right() + d.x());
            else r.setBottom(m_start.bottom() + d.y());
            m_band.setGeometry(r.normalized());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!m_cancelled) m_end = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            m_loop.quit();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
            // Esc gives up the drag: the band goes and the bar stays where it was. The button
            // is still down, so its release is waited for and kept from the pressed widget.
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                m_cancelled = true;
                m_end = m_origin;
                m_band.hide();
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }

private:
    QRubberBand m_band;
    QRect m_start;
    bool m_horizontal;
    QPoint m_origin;
    QPoint m_end = QCursor::pos();
    bool m_cancelled = false;
    QEventLoop m_loop;
};

RubberBandTracker::Hook& HookRef() {
    static RubberBandTracker::Hook hook;
    return hook;
}

}  // namespace

void RubberBandTracker::SetHook(Hook hook) { HookRef() = std::move(hook); }

Point RubberBandTracker::Track(QWidget* over, const QRect& start, bool horizontal) {
    if (HookRef()) {
        Point cursor;
        GetCursorPos(&cursor);
        return HookRef()(cursor);
    }
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        const QPoint p = QCursor::pos();
        return Point{p.x(), p.y()};
    }
    BandFilter filter(over, start, horizontal);
    return filter.Run();
}
