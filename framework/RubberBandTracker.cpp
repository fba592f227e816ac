#include "RubberBandTracker.h"

#include "Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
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
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            const QPoint d = static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_origin;
            QRect r = m_start;
            if (m_horizontal) r.setRight(m_start.right() + d.x());
            else r.setBottom(m_start.bottom() + d.y());
            m_band.setGeometry(r.normalized());
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            m_end = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            m_loop.quit();
            return true;
        }
        return false;
    }

private:
    QRubberBand m_band;
    QRect m_start;
    bool m_horizontal;
    QPoint m_origin;
    QPoint m_end = QCursor::pos();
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
