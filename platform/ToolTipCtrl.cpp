/*
 * Shows a tip for one tool at a time, driven by an event filter and a single-shot timer. The
 * Watcher turns a tool's mouse events into Enter and Leave; Enter notes the widget in m_pending
 * and starts the timer, and Show moves it to m_shownFor and hands the text to QToolTip. Create has
 * to come before AddTool, since it makes the filter, and no tip appears until Activate has
 * switched the control on.
 */
#include "ToolTipCtrl.h"

#include "EventRouter.h"
#include "GbkText.h"
#include "Wnd.h"

#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

class ToolTipCtrl::Watcher : public QObject {
public:
    explicit Watcher(ToolTipCtrl& ctrl) : m_ctrl(ctrl) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            m_ctrl.Enter(widget);
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Hide:
        case QEvent::Wheel:
            m_ctrl.Leave(widget);
            break;
        default:
            break;
        }
        return false;  // the tool handles its events as ever
    }

private:
    ToolTipCtrl& m_ctrl;
};

ToolTipCtrl::ToolTipCtrl() = default;

ToolTipCtrl::~ToolTipCtrl() {
    Pop();
    // A tool destroyed earlier reads as null through its QPointer and is skipped.
    for (Tool& t : m_tools) {
        if (t.widget && m_watcher) t.widget->removeEventFilter(m_watcher.get());
    }
    // The timer was created without a parent, so it is owned here.
    delete m_timer;
}

BOOL ToolTipCtrl::Create(Wnd* parent) {
    if (m_created || !parent || !parent->GetWidget()) return FALSE;
    m_watcher = std::make_unique<Watcher>(*this);
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, [this] { Show(); });
    m_created = true;
    return TRUE;
}

void ToolTipCtrl::Activate(BOOL active) {
    m_active = active != FALSE;
    if (!m_active) {
        if (m_timer) m_timer->stop();
        Pop();
    }
}

BOOL ToolTipCtrl::AddTool(Wnd* tool, const QByteArray& text) {
    if (!m_created || !tool || !tool->GetWidget()) return FALSE;
    QWidget* widget = tool->GetWidget();
    // Without tracking, Qt reports moves only while a button is held, and a move could not start
    // the tip again after a click had ended it.
    widget->setMouseTracking(true);
    widget->installEventFilter(m_watcher.get());
    m_tools.push_back(Tool{widget, tool->GetSafeHwnd(), GbkText::ToUnicode(text)});
    return TRUE;
}

QString ToolTipCtrl::GetToolText(const Wnd* tool) const {
    for (const Tool& t : m_tools) {
        if (tool && t.hwnd == tool->GetSafeHwnd()) return t.text;
    }
    return QString();
}

void ToolTipCtrl::SetDelayTime(UINT which, int ms) {
    ms = std::max(0, ms);
    switch (which) {
    // 500 gives 500, 5000 and 100, the values the members start with.
    case TTDT_AUTOMATIC:
        m_initial = ms;
        m_autopop = ms * 10;
        m_reshow = ms / 5;
        break;
    case TTDT_INITIAL: m_initial = ms; break;
    case TTDT_AUTOPOP: m_autopop = ms; break;
    case TTDT_RESHOW: m_reshow = ms; break;
    default: break;
    }
}

// TTDT_AUTOMATIC and unknown codes answer with the initial delay.
int ToolTipCtrl::GetDelayTime(UINT which) const {
    switch (which) {
    case TTDT_AUTOPOP: return m_autopop;
    case TTDT_RESHOW: return m_reshow;
    default: return m_initial;
    }
}

const ToolTipCtrl::Tool* ToolTipCtrl::ToolOf(const QWidget* widget) const {
    for (const Tool& t : m_tools) {
        if (t.widget == widget) return &t;
    }
    return nullptr;
}

void ToolTipCtrl::Enter(QWidget* widget) {
    if (!m_active || !widget->isEnabled() || EventRouter::IsInputBlocked(widget)) return;
    // Moves arrive in a stream, and without this test each would restart the delay. m_shownFor
    // stays set after a tip has timed out, so moving about on the same tool does not bring it back
    // before the pointer leaves.
    if (m_shownFor == widget || (m_pending == widget && m_timer->isActive())) return;
    // Moving from one tool to the next while a tip shows: the next one follows quickly.
    const bool reshow = m_shownFor && QToolTip::isVisible();
    // Pop clears m_shownFor, so reshow must be worked out before it.
    Pop();
    m_pending = widget;
    m_timer->start(reshow ? m_reshow : m_initial);
}

void ToolTipCtrl::Leave(QWidget* widget) {
    if (m_pending == widget) {
        m_timer->stop();
        m_pending = nullptr;
    }
    if (m_shownFor == widget) Pop();
}

void ToolTipCtrl::Show() {
    QWidget* widget = m_pending;
    m_pending = nullptr;
    const Tool* tool = ToolOf(widget);
    if (!m_active || !tool || !widget->isVisible() || !widget->isEnabled()) return;
    m_shownFor = widget;
    QToolTip::showText(QCursor::pos() + QPoint(0, 20), tool->text, widget, QRect(), m_autopop);
}

// Both tests are needed: m_shownFor outlives a timed-out tip, and QToolTip is shared by the whole
// application.
QString ToolTipCtrl::ShownText() const { return m_shownFor && QToolTip::isVisible() ? QToolTip::text() : QString(); }

void ToolTipCtrl::Pop() {
    if (m_shownFor) {
        m_shownFor = nullptr;
        QToolTip::hideText();
    }
}
