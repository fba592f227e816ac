#pragma once
// Mouse input of a scroll area's viewport (the list and header views), offered to the window's
// handlers as if the scroll area itself had received it, in the scroll area's coordinates,
// which are the window's client coordinates. A handler that calls Default() gets the view's
// own handling of the original event; one that does not swallows it.
//
// The view routes with it like this:
//   bool viewportEvent(QEvent* e) override { return m_route.Offer(this, e) || Base::viewportEvent(e); }
//   bool event(QEvent* e) override {
//       if (m_route.IsStandIn(e)) return m_route.TakeDefault() && Base::viewportEvent(m_route.Original());
//       return Base::event(e);
//   }
#include <QEvent>

class QAbstractScrollArea;

class ViewportRoute {
public:
    // Offers a mouse press, release, double-click or move on the viewport to the owner's
    // handlers. True when the event was offered (it is then done with).
    bool Offer(QAbstractScrollArea* area, QEvent* e);

    // True for the stand-in event the window's default processing hands back to the view.
    bool IsStandIn(const QEvent* e) const { return m_current && e == m_current->standIn; }
    // The viewport event behind the stand-in being handled.
    QEvent* Original() const { return m_current ? m_current->original : nullptr; }
    // True once per offered event: the caller runs the view's handling now.
    bool TakeDefault();
    bool IsRouting() const { return m_current != nullptr; }

private:
    struct Frame {
        QEvent* standIn;
        QEvent* original;
        bool defaulted;
        Frame* previous;
    };
    Frame* m_current = nullptr;
};
