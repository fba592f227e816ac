#include "Control.h"

#include "Button.h"
#include "ComboBox.h"
#include "DateTimeCtrl.h"
#include "Dialog.h"
#include "Edit.h"
#include "EventRouter.h"
#include "HostWidget.h"
#include "ListCtrl.h"
#include "ProgressCtrl.h"
#include "RichEdit.h"
#include "Static.h"
#include "TreeCtrl.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QWidget>

std::unique_ptr<Wnd> Control::MakeForKind(CtlKind kind, DWORD style) {
    switch (kind) {
    case CtlKind::Static:
        return std::make_unique<Static>();
    case CtlKind::GroupBox:
        return std::make_unique<Static>(true);
    case CtlKind::Edit:
        return std::make_unique<Edit>();
    case CtlKind::Button:
        if ((style & BS_TYPEMASK) == BS_GROUPBOX) return std::make_unique<Static>(true);
        return std::make_unique<Button>();
    case CtlKind::ComboBox:
        return std::make_unique<ComboBox>();
    case CtlKind::DateTime: return std::make_unique<DateTimeCtrl>();
    case CtlKind::ListCtrl: return std::make_unique<ListCtrl>();
    case CtlKind::TreeCtrl: return std::make_unique<TreeCtrl>();
    case CtlKind::RichEdit: return std::make_unique<RichEdit>();
    case CtlKind::Progress: return std::make_unique<ProgressCtrl>();
    case CtlKind::WebBrowser: return std::make_unique<WebBrowser>();
    }
    return nullptr;  // a value outside the list
}

Control::QuietScope::QuietScope(const Control* control) : m_host(control->Host()) {
    if (m_host) ++m_host->quiet;
}

Control::QuietScope::~QuietScope() {
    if (m_host) --m_host->quiet;
}

bool Control::IsQuiet() const { return Host() && Host()->quiet > 0; }

bool Control::ChangedByUser() const { return Host() && Host()->userChange != 0; }

bool Control::KeepsUserValue(bool same) {
    if (!ChangedByUser()) return false;
    if (IsTakingReload()) return true;
    // A load writes as the program does: a value other than the one shown is no longer the
    // user's; the same value stays what the user typed.
    if (!same) Host()->userChange = 0;
    return false;
}

Control* Control::OwnerOf(const QObject* widget) {
    HostBase* host = HostBase::Of(widget);
    return host ? dynamic_cast<Control*>(host->owner) : nullptr;
}

namespace {

// Whether `control` holds the keyboard focus of its window, or its dropped list is open.
bool HoldsFocus(const Control& control) {
    QWidget* widget = control.GetWidget();
    if (!widget) return false;
    QWidget* focus = widget->window()->focusWidget();
    if (focus && (focus == widget || widget->isAncestorOf(focus))) return true;
    for (const QObject* o = QApplication::activePopupWidget(); o; o = o->parent()) {
        if (o == widget) return true;
    }
    return false;
}

// A change of the control's value that the control tells while it holds the focus is the user's.
// The code is looked at first: a list tells a change of every row it selects, and those must
// cost nothing here.
bool IsUserChange(const Control& control, UINT code) {
    bool change = false;
    if (code == EN_CHANGE) {
        change = dynamic_cast<const Edit*>(&control) != nullptr;
    } else if (code == CBN_SELCHANGE) {
        change = dynamic_cast<const ComboBox*>(&control) != nullptr;
    } else if (code == BN_CLICKED) {
        const auto* button = dynamic_cast<const Button*>(&control);
        change = button && !button->IsPushButton();
    } else if (code == UINT(DTN_DATETIMECHANGE)) {
        change = dynamic_cast<const DateTimeCtrl*>(&control) != nullptr;
    }
    // A reply's writes are never the user's, whatever holds the focus.
    return change && HoldsFocus(control) && !control.IsTakingReply();
}

}  // namespace

LRESULT Control::NotifyParent(UINT code) {
    if (IsQuiet() || !GetParent()) return 0;
    if (IsUserChange(*this, code)) Dialog::NoteUserInput(*this);
    EventRouter::DepthGuard depth;  // the parent may destroy this control in its handler
    return ::SendMessage(GetParent()->GetSafeHwnd(), WM_COMMAND,
                         MAKEWPARAM(uint16_t(GetDlgCtrlID()), uint16_t(code)), LPARAM(GetSafeHwnd()));
}

LRESULT Control::SendNotify(NMHDR& header) {
    if (IsQuiet() || !GetParent()) return 0;
    if (IsUserChange(*this, header.code)) Dialog::NoteUserInput(*this);
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = UINT_PTR(GetDlgCtrlID());
    EventRouter::DepthGuard depth;
    return ::SendMessage(GetParent()->GetSafeHwnd(), WM_NOTIFY, WPARAM(GetDlgCtrlID()), LPARAM(&header));
}

BOOL Control::OnEraseBkgnd(Dc&) { return FALSE; }
