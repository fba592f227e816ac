/*
 * Drives a shown window with simulated key events and notes where Tab, Shift+Tab or typing leaves
 * a text field in another state than wholly selected, then replaced. TypeOverEachField takes its
 * fields from tabring::TabStops and gives a field two passes, Tab first, then Shift+Tab; the
 * helpers hide whether it is an Edit or an editable ComboBox. Since settle() may change or destroy
 * controls, fields are kept as handles and looked up again. Faults gather in the returned Walk.
 */
#include "TabTypingCheck.h"

#include "ComboBox.h"
#include "Edit.h"
#include "LayoutCheck.h"
#include "TabRingCheck.h"
#include "TestUtil.h"
#include "Wnd.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tabtyping {
namespace {

// The child of `window` that holds the widget (itself or in a window inside it), or nullptr.
Wnd* StopHolding(const Wnd& window, const QWidget* widget) {
    // A top-level window is itself still tested against `window`, but the climb ends there and
    // does not go on to its owner.
    for (Wnd* w = Wnd::FromWidget(widget); w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (w->GetParent() == &window) return w;
    }
    return nullptr;
}

// Null for a control that is no combo box or is not editable, so TakesText can use it as a test.
QLineEdit* ComboLine(Wnd* control) {
    auto* combo = dynamic_cast<ComboBox*>(control);
    return combo && combo->IsEditable() ? combo->QtCombo()->lineEdit() : nullptr;
}

bool TakesText(Wnd* control) { return dynamic_cast<Edit*>(control) || ComboLine(control); }

bool IsReadOnly(Wnd* control) {
    if (auto* edit = dynamic_cast<Edit*>(control)) {
        return edit->LineEdit() ? edit->LineEdit()->isReadOnly() : edit->TextEdit()->isReadOnly();
    }
    return false;
}

// The field's text and its selected part as the user sees them (line breaks as one character).
QString FieldText(Wnd* control) {
    if (auto* edit = dynamic_cast<Edit*>(control)) {
        return edit->LineEdit() ? edit->LineEdit()->text() : edit->TextEdit()->toPlainText();
    }
    QLineEdit* line = ComboLine(control);
    return line ? line->text() : QString();
}

QString Selected(Wnd* control) {
    if (auto* edit = dynamic_cast<Edit*>(control)) {
        if (edit->LineEdit()) return edit->LineEdit()->selectedText();
        // QTextCursor gives a paragraph break as U+2029, toPlainText() as '\n'; unless they agree,
        // a wholly selected multi-line text would differ from FieldText().
        return edit->TextEdit()->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
    }
    QLineEdit* line = ComboLine(control);
    return line ? line->selectedText() : QString();
}

}  // namespace

Walk TypeOverEachField(Wnd& window, const QString& name, QWidget& elsewhere, const std::function<void()>& settle) {
    Walk walk;
    QWidget* top = window.GetWidget()->window();
    const HWND self = window.GetSafeHwnd();
    QList<HWND> fields;
    for (Wnd* stop : tabring::TabStops(window)) {
        if (TakesText(stop)) fields << stop->GetSafeHwnd();
    }
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(top->windowHandle(), key, modifiers);
        ++walk.keys;
    };
    for (const HWND handle : fields) {
        bool reached = false;
        for (const bool back : {false, true}) {
            const QString key = back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab");
            Wnd* field = Wnd::FromHandle(handle);
            // A window or field that is gone ends the walk with what it has so far, before
            // `window` is used again.
            if (!Wnd::FromHandle(self) || !field) return walk;
            const QList<Wnd*> stops = tabring::TabStops(window);
            const auto at = stops.indexOf(field);
            if (at < 0) break;  // no stop any more (the window's own doing)
            const QString fieldName = layout::ControlName(*field);
            // The stop the key is pressed on, wrapping round the ring: of 4 stops with the field
            // at 0, Tab starts from 3 and Shift+Tab from 1. With a single stop it is the field
            // itself.
            Wnd* from = stops[(at + (back ? 1 : stops.size() - 1)) % stops.size()];
            QApplication::setActiveWindow(top);
            field->SetFocus();
            if (StopHolding(window, QApplication::focusWidget()) != field) {
                walk.faults << QStringLiteral("%1: %2 takes no focus").arg(name, fieldName);
                break;
            }
            // Two selected characters must be a part of the text, or a kept selection would pass
            // for a full one. A second pass that finds the "86" of the first puts "20240" back.
            if (FieldText(field).size() < 3) {
                field->SetWindowTextW(QStringLiteral("20240"));
                settle();
            }
            // The clerk's selection of a part: the last two characters.
            const QString text = FieldText(field);
            // To the end of the text: a multi-line edit's End goes to the end of its line.
            auto* edit = dynamic_cast<Edit*>(field);
            // End also drops any selection the focus made, so the two Shift+Lefts select just the
            // last two characters: "40" of "20240".
            press(Qt::Key_End, edit && edit->IsMultiLine() ? Qt::ControlModifier : Qt::NoModifier);
            press(Qt::Key_Left, Qt::ShiftModifier);
            press(Qt::Key_Left, Qt::ShiftModifier);
            if (Selected(field) != text.right(2)) {
                walk.faults << QStringLiteral("%1: Shift+Left in %2 selected \"%3\" of \"%4\"")
                                   .arg(name, fieldName, Selected(field), text);
                break;
            }
            // Another window is clicked, then the stop beside the field, which brings the window back.
            QApplication::setActiveWindow(&elsewhere);
            // While its window is inactive, setFocus() only settles which widget gets the keyboard
            // when the window is activated again.
            if (from != field) from->GetWidget()->setFocus(Qt::MouseFocusReason);
            QApplication::setActiveWindow(top);
            // What the edits do a moment after the activation.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            if (StopHolding(window, QApplication::focusWidget()) != field) {
                walk.faults << QStringLiteral("%1: %2 from %3 did not reach %4").arg(name, key, layout::ControlName(*from), fieldName);
                // The other direction is still tried, unlike after the breaks above, where the
                // field could not be prepared.
                continue;
            }
            if (Selected(field) != text) {
                walk.faults << QStringLiteral("%1: %2 to %3 selected \"%4\" of \"%5\"").arg(name, key, fieldName, Selected(field), text);
            }
            reached = true;
            if (IsReadOnly(field)) continue;
            press(Qt::Key_8);
            press(Qt::Key_6);
            settle();
            field = Wnd::FromHandle(handle);
            if (!field) break;
            // Had only "40" of "20240" been selected, the typing would have left "20286".
            if (FieldText(field) != QStringLiteral("86")) {
                walk.faults << QStringLiteral("%1: \"86\" typed after %2 into %3 (\"%4\") left \"%5\"")
                                   .arg(name, key, fieldName, text, FieldText(field));
            }
        }
        if (reached) ++walk.fields;
    }
    return walk;
}

}  // namespace tabtyping
