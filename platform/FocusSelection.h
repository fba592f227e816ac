#pragma once
// The selection of a text field as the focus comes and goes, as the platform's edit controls
// keep it (Wnd hands every host widget's focus change, activation and showing through here):
//  - an edit, single- or multi-line, keeps its selection and caret without the focus, whatever
//    took it, and shows them again when the focus comes back by its window's activation or by
//    the program (SetFocus); a click places the caret as ever;
//  - a text field without the focus draws no selection (no edit here asks for ES_NOHIDESEL):
//    edits, the edit field of a combo box and the fields of a date picker, so only the field
//    with the keyboard looks active.
// The dialog manager gives the focus to an edit, or to an editable combo box, with its whole text
// selected (Dialog).
class HostBase;
class QEvent;

namespace FocusSelection {

// The Qt handling of `e` by `host` (a focus change, its window's activation, its showing),
// within the rules above; other events go to the Qt handling as they are.
bool NativeEvent(HostBase* host, QEvent* e);

}  // namespace FocusSelection
