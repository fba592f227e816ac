#include "ViewportRoute.h"

#include "EventRouter.h"
#include "HostWidget.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>

bool ViewportRoute::Offer(QAbstractScrollArea* area, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    if (m_current && m_current->original == e) return false;  // its default is running
    HostBase* host = HostBase::Of(area);
    if (!host || !host->owner) return false;
    // Widgets destroyed by a handler are deleted only after this event is done with.
    EventRouter::DepthGuard depth;
    auto* me = static_cast<QMouseEvent*>(e);
    // With the viewport at (1, 24) in the area, a press at (10, 5) becomes (11, 29).
    const QPointF local = me->position() + QPointF(area->viewport()->pos());
    QMouseEvent standIn(e->type(), local, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                        me->modifiers(), me->pointingDevice());
    // Lives on this call's stack; a nested Offer links to it and restores it on return.
    Frame frame{&standIn, e, false, m_current};
    m_current = &frame;
    DispatchHostEvent(host, &standIn);
    m_current = frame.previous;
    e->accept();
    return true;
}

bool ViewportRoute::TakeDefault() {
    if (!m_current || m_current->defaulted) return false;
    m_current->defaulted = true;
    return true;
}
