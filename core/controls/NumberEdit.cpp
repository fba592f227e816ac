/*
 * Filters an edit's typed input one character at a time and shuts off input-method text, which
 * arrives by another route. OnAttach sets up that block on the Qt widget; OnChar judges each
 * character against the current text and hands the accepted ones to Edit.
 */
#include "NumberEdit.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

// Input-method text would reach the edit without passing OnChar.
class InputMethodBlocker : public QObject {
public:
    explicit InputMethodBlocker(QObject* parent) : QObject(parent) { setObjectName(kName); }
    static constexpr const char* kName = "NumberEditInputMethodBlocker";

protected:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::InputMethod; }
};

}  // namespace

void NumberEdit::OnAttach() {
    Edit::OnAttach();
    QWidget* widget = GetWidget();
    // The blocker is found by its object name, so a second attach to the same widget adds no
    // second filter.
    if (!widget || widget->findChild<QObject*>(QString::fromLatin1(InputMethodBlocker::kName),
                                               Qt::FindDirectChildrenOnly)) {
        return;
    }
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    widget->installEventFilter(new InputMethodBlocker(widget));
}

void NumberEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
    const QString text = GetWindowTextW();
    const int point = int(text.indexOf(QLatin1Char('.')));
    if (ch >= '0' && ch <= '9') {
        if (m_maxDecimals > 0 && point >= 0) {
            const DWORD sel = DWORD(SendMessage(EM_GETSEL));
            const int start = LOWORD(sel);
            const int end = HIWORD(sel);
            const int decimals = int(text.size()) - point - 1;
            // With m_maxDecimals 2 and the text "12.34", point is 2 and decimals 2: a digit at
            // caret 5 is dropped, at caret 1 it passes. With a selection it passes too, since
            // typing replaces the selected text.
            if (start == end && end > point && decimals >= m_maxDecimals) return;
        }
        Edit::OnChar(ch, repeat, flags);
    } else if (ch == '.') {
        if (m_allowPoint != 0 && point < 0) Edit::OnChar(ch, repeat, flags);
    } else if (ch == 8) {
        Edit::OnChar(ch, repeat, flags);
    }
}
