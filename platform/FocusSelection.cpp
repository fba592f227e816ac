#include "FocusSelection.h"

#include "HostWidget.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVariant>

namespace {

// Whether the field's selection is drawn as nothing (kept on the widget, which may change owner).
constexpr const char* kHiddenProperty = "tarnwickSelectionHidden";

// The widget that draws the field's text and selection; nullptr for a widget that has none.
QWidget* TextOf(QWidget* widget) {
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) return widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(widget)) return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// Draws the selection as the palette's highlight, or as nothing: a clear highlight under the
// text's own colour.
void ShowSelection(QWidget* text, bool shown) {
    if (!text || text->property(kHiddenProperty).toBool() == !shown) return;
    text->setProperty(kHiddenProperty, !shown);
    QPalette pal = text->palette();
    const QPalette around = text->parentWidget() ? text->parentWidget()->palette() : QGuiApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (shown) {
            pal.setBrush(group, QPalette::Highlight, around.brush(group, QPalette::Highlight));
            pal.setBrush(group, QPalette::HighlightedText, around.brush(group, QPalette::HighlightedText));
        } else {
            pal.setBrush(group, QPalette::Highlight, QBrush(Qt::transparent));
            pal.setBrush(group, QPalette::HighlightedText, pal.brush(group, QPalette::Text));
        }
    }
    text->setPalette(pal);
}

// A single-line edit's selection with the end its caret stands at.
struct LineSelection {
    bool any = false;
    int anchor = 0;
    int caret = 0;
};

LineSelection SelectionOf(const QLineEdit& edit) {
    if (!edit.hasSelectedText()) return {};
    const int start = edit.selectionStart();
    const int end = edit.selectionEnd();
    const int caret = edit.cursorPosition();
    return {true, caret == start ? end : start, caret};
}

}  // namespace

bool FocusSelection::NativeEvent(HostBase* host, QEvent* e) {
    QWidget* widget = host->Widget();
    switch (e->type()) {
    case QEvent::FocusIn: {
        const bool result = host->NativeEvent(e);
        ShowSelection(TextOf(widget), true);
        return result;
    }
    case QEvent::FocusOut: {
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return host->NativeEvent(e);
        // Qt's line edit drops its selection when another control takes the focus.
        auto* line = qobject_cast<QLineEdit*>(widget);
        const LineSelection kept = line ? SelectionOf(*line) : LineSelection{};
        const bool result = host->NativeEvent(e);
        if (kept.any && !line->hasSelectedText() && !line->hasFocus()) line->setSelection(kept.anchor, kept.caret - kept.anchor);
        ShowSelection(TextOf(widget), false);
        return result;
    }
    case QEvent::WindowActivate:
        // Qt's line edit drops the selection of one without the focus a moment after its window
        // is activated: the field a refusal selected stays selected, whichever control the
        // window system focused first.
        if (qobject_cast<QLineEdit*>(widget)) return host->PlainWidgetEvent(e);
        return host->NativeEvent(e);
    case QEvent::Show: {
        const bool result = host->NativeEvent(e);
        if (QWidget* text = TextOf(widget); text && !widget->hasFocus()) ShowSelection(text, false);
        return result;
    }
    default:
        return host->NativeEvent(e);
    }
}
