/*
 * An event filter on one widget tallies its paint events.
 */
#pragma once
// Counts the paints a widget gets.
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdint>

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int64_t paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the widget still paints.
        return false;
    }
};
