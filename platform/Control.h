#pragma once
// Base of the child controls. Static, Edit, Button and ComboBox are built on it; the list,
// tree, rich edit, date picker, progress bar and web browser controls follow the same pattern:
//  - CreateWidget(parent, style) makes the Qt widget as HostWidget<QtClass> and connects its
//    signals with lambdas that find the current owner through the host (OwnerOf), never a
//    pointer captured at creation, so SubclassDlgItem can hand the widget to another object.
//    CanAdopt tells which widgets the class can drive.
//  - State lives in the Qt widget where it can (texts, items, item data), so it survives the
//    hand-over; per-object state is for what only matters after it.
//  - NotifyParent(code) sends WM_COMMAND (id, code) to the parent; SendNotify(hdr) sends
//    WM_NOTIFY with the header's hwndFrom/idFrom filled. Both are silent while a QuietScope is
//    open: open one around every programmatic change, so that only the user's actions notify.
//    The parent shows each notification to the control's OnChildNotify first (reflection).
//  - Painting: the default OnPaint paints the Qt look (Default()); a skinned control overrides
//    OnEraseBkgnd/OnPaint. OnEraseBkgnd of a control paints nothing by default (the parent's
//    background shows through).
//  - A value the user changed (Dialog::NoteUserInput) is kept by the value's setters only while
//    a reply to a request marked to keep the window's typing is handled (KeepsUserValue,
//    Wnd::IsTakingReload: a reload of the record on screen fills only the fields the user has
//    not changed since the last load or save). Any other reply is a load, whose writes go on as
//    the program's outside a reply do: a value other than the one shown is the program's from
//    then on. A save of the dialog's input (MarkInputSaved) forgets the change too.
//  - Dialog templates create controls through MakeForKind: a new kind enters CtlKind and
//    MakeForKind together (a template naming a kind MakeForKind cannot make fails to create).
#include "DialogTemplate.h"
#include "Wnd.h"

#include <memory>

class QObject;

class Control : public Wnd {
public:
    // A new, not yet created object for a template entry; nullptr for a value outside CtlKind.
    static std::unique_ptr<Wnd> MakeForKind(CtlKind kind, DWORD style);

    // The user changed the value since the last save of the dialog around.
    bool ChangedByUser() const;

protected:
    // Blocks notifications of this control while it changes itself.
    class QuietScope {
    public:
        explicit QuietScope(const Control* control);
        ~QuietScope();
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

    private:
        HostBase* m_host;
    };

    LRESULT NotifyParent(UINT code);
    LRESULT SendNotify(NMHDR& header);
    bool IsQuiet() const;
    // Asked by a value setter before it writes: true leaves the write undone, for one made
    // while a marked reply to the window is handled (a reload) over a value the user changed
    // since the last load or save; otherwise (a load, or outside a reply) the write goes on, and
    // a value other than the one shown (`same` false) is the program's from then on: the user's
    // change is forgotten.
    bool KeepsUserValue(bool same);
    static Control* OwnerOf(const QObject* widget);

    BOOL OnEraseBkgnd(Dc& dc) override;
    bool IsControl() const override { return true; }
};
