#pragma once
// The Qt side of a window. Every Wnd's QWidget is a HostWidget<QtClass>: it hands the Qt events
// of interest to its owner Wnd, which translates them into the virtual handlers (OnPaint,
// OnLButtonDown, OnChar...), and runs the Qt class's own behaviour only where a handler asks
// for the default processing. The owner can change (SubclassDlgItem) or vanish (DestroyWindow)
// while the widget lives on for a moment, so everything that reaches the owner goes through
// HostBase::owner, never through a pointer captured at creation.
#include <QWidget>

#include <utility>

class Wnd;
class QEvent;

class HostBase {
public:
    virtual ~HostBase() = default;

    virtual QWidget* Widget() = 0;
    // The Qt class's own handling of the event.
    virtual bool NativeEvent(QEvent* e) = 0;
    // QWidget's handling of the event, without the Qt class's own.
    virtual bool PlainWidgetEvent(QEvent* e) = 0;

    // The host of a widget, or nullptr when the widget is not one of ours.
    static HostBase* Of(const QObject* object);

    Wnd* owner = nullptr;
    int quiet = 0;               // > 0 while the control changes itself: no notifications
    bool inputDisabled = false;  // EnableWindow(FALSE) on a window that is not a control
    // A control's value: the serial of the user's last change since its dialog's last save, 0
    // when none (Dialog::NoteUserInput, MarkInputSaved).
    unsigned long long userChange = 0;

protected:
    // Tells the owner that its widget is going away (the widget is being deleted by Qt).
    void WidgetGone();
};

template <class W>
class HostWidget final : public W, public HostBase {
public:
    template <class... Args>
    explicit HostWidget(Args&&... args) : W(std::forward<Args>(args)...) {}
    ~HostWidget() override { WidgetGone(); }

    QWidget* Widget() override { return this; }
    bool NativeEvent(QEvent* e) override { return W::event(e); }
    bool PlainWidgetEvent(QEvent* e) override { return this->QWidget::event(e); }

protected:
    bool event(QEvent* e) override;
};

// Defined in Wnd.cpp: the translation of Qt events into the owner's handlers.
bool DispatchHostEvent(HostBase* host, QEvent* e);

template <class W>
bool HostWidget<W>::event(QEvent* e) {
    return DispatchHostEvent(this, e);
}
