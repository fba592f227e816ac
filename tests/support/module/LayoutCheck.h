#pragma once
// What a user sees of a window's controls, checked in the fonts the controls draw with: every
// label's and button's text fits its rectangle, and no two visible controls overlap. Group
// boxes, frames, rules and statics that show nothing may lie under or over anything.
//
// A control is named by its id, or by its text in quotes when the id is IDC_STATIC.
#include <QList>
#include <QString>

class Wnd;
struct DialogTemplate;

namespace layout {

struct Fault {
    int templateId = 0;   // the window's template
    QString window;       // who the window is ("page 61654", "dialog RSDA_SalaryStdEdit::kTemplate")
    QString first;        // the control whose text is cut, or the first of two that overlap
    QString second;       // empty when a text is cut
    QString detail;       // rectangles and widths in pixels

    bool IsOverlap() const { return !second.isEmpty(); }
    QString Describe() const;
};

// A dialog template with the name that finds it in the source ("RSDA_SalaryStdEdit::kTemplate").
struct NamedTemplate {
    const DialogTemplate* dialog = nullptr;
    const char* name = "";
};

// The faults of the direct child controls of `window` (and of child dialogs among them).
// Visibility is each control's own, relative to `window`, so a window not yet shown can be checked.
QList<Fault> Check(Wnd& window, int templateId, const QString& name);

// The pixel rectangle of a control within `window`, and its name as Fault uses it.
QString ControlName(const Wnd& control);

}  // namespace layout
