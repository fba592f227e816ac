#include "Dialog.h"

#include "Button.h"
#include "ComboBox.h"
#include "Control.h"
#include "DataExchange.h"
#include "Edit.h"
#include "EventRouter.h"
#include "Font.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "ListCtrl.h"
#include "MessageBoxHook.h"
#include "PressHold.h"
#include "WindowChrome.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

COLORREF g_bkColor = RGB(255, 255, 255);
// The user's changes, counted (Dialog::InputMark).
Dialog::InputMark g_inputMark = 0;
// The dialog that Enter from a field may not end, while its default button runs.
const Dialog* g_keptOpen = nullptr;
COLORREF g_textColor = RGB(0, 0, 0);

Dialog::OpenHook& Hook() {
    static Dialog::OpenHook hook;
    return hook;
}

std::function<bool(const Dialog&)>& CreateFailure() {
    static std::function<bool(const Dialog&)> fails;
    return fails;
}

// The tab stops of a dialog in the order of its children, with the control each gives the focus
// to and the child it starts at; `stopOf` gives each child's stop (-1: none).
struct TabStops {
    std::vector<Wnd*> focusAt;
    std::vector<size_t> startsAt;
    std::vector<int> stopOf;
};

bool CanTakeFocus(const Wnd* w) {
    const DWORD s = w->GetStyle();
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

bool IsTabStop(const Wnd* w) { return (w->GetStyle() & WS_TABSTOP) && CanTakeFocus(w); }

// The focus as the dialog manager moves it (Tab, Shift+Tab, the first stop of a pop-up that
// opens): an edit, or the edit field of an editable combo box, has its whole text selected first,
// so what is typed next replaces it, whatever part of it was selected when it last had the focus.
void MoveFocusTo(Wnd* control, Qt::FocusReason reason) {
    if (auto* edit = dynamic_cast<Edit*>(control)) edit->SetSel(0, -1);
    auto* combo = dynamic_cast<ComboBox*>(control);
    if (QLineEdit* field = combo && combo->QtCombo() ? combo->QtCombo()->lineEdit() : nullptr) field->selectAll();
    if (QWidget* widget = control->GetWidget()) widget->setFocus(reason);
}

bool IsRadio(const Wnd* w) {
    const auto* button = dynamic_cast<const Button*>(w);
    return button && button->IsRadio();
}

TabStops TabStopsOf(const std::vector<Wnd*>& children) {
    TabStops ring;
    ring.stopOf.assign(children.size(), -1);
    // Each child's group: a new one starts at every WS_GROUP.
    std::vector<size_t> groupOf(children.size(), 0);
    for (size_t i = 0, group = 0; i < children.size(); ++i) {
        if (i > 0 && (children[i]->GetStyle() & WS_GROUP)) ++group;
        groupOf[i] = group;
    }
    const size_t groups = children.empty() ? 0 : groupOf.back() + 1;
    // A group of radio buttons with a tab stop among them is one stop: its checked button that
    // can take the focus, else its first radio stop; the stop stands where that button stands
    // in the window's order, so Tab from it goes on to the stop after it.
    const size_t none = children.size();
    std::vector<size_t> firstStop(groups, none), checkedAt(groups, none);
    for (size_t i = 0; i < children.size(); ++i) {
        auto* radio = dynamic_cast<Button*>(children[i]);
        if (!radio || !radio->IsRadio()) continue;
        const size_t g = groupOf[i];
        if (IsTabStop(radio) && firstStop[g] == none) firstStop[g] = i;
        if (radio->GetCheck() == BST_CHECKED && checkedAt[g] == none) checkedAt[g] = i;
    }
    std::vector<size_t> groupAt(groups, none);
    for (size_t g = 0; g < groups; ++g) {
        if (firstStop[g] == none) continue;
        groupAt[g] = checkedAt[g] != none && CanTakeFocus(children[checkedAt[g]]) ? checkedAt[g] : firstStop[g];
    }
    std::vector<int> groupStop(groups, -1);
    for (size_t i = 0; i < children.size(); ++i) {
        Wnd* c = children[i];
        const bool stop = IsRadio(c) ? groupAt[groupOf[i]] == i : IsTabStop(c);
        if (!stop) continue;
        ring.stopOf[i] = int(ring.focusAt.size());
        if (IsRadio(c)) groupStop[groupOf[i]] = ring.stopOf[i];
        ring.focusAt.push_back(c);
        ring.startsAt.push_back(i);
    }
    // Every visible radio button of a group that is a stop belongs to it.
    for (size_t i = 0; i < children.size(); ++i) {
        if (IsRadio(children[i]) && (children[i]->GetStyle() & WS_VISIBLE) && groupStop[groupOf[i]] >= 0) {
            ring.stopOf[i] = groupStop[groupOf[i]];
        }
    }
    return ring;
}

// a * b / c rounded to the nearest, halves away from zero, as dialog units are converted.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return p >= 0 ? int((p + c / 2) / c) : -int((-p + c / 2) / c);
}

}  // namespace

void SetDialogBkColor(COLORREF background, COLORREF text) {
    g_bkColor = background;
    g_textColor = text;
}
COLORREF DialogBkColor() { return g_bkColor; }
COLORREF DialogTextColor() { return g_textColor; }

Size Dialog::BaseUnits(const char* face, int pointSize) {
    const QString f = QString::fromUtf8(face ? face : "").trimmed().toLower();
    if (pointSize == 9 && (f == QStringLiteral("宋体") || f == QStringLiteral("新宋体") || f == "simsun" ||
                           f == "nsimsun")) {
        return Size{6, 12};
    }
    if (pointSize == 8 && (f == "ms shell dlg" || f == "ms shell dlg 2" || f == "ms sans serif")) {
        return Size{6, 13};
    }
    const int px = MulDiv(pointSize > 0 ? pointSize : 9, 96, 72);
    return Size{std::max(1, (px + 1) / 2), px};
}

Rect Dialog::MapDialogRect(const Rect& du, Size bu) {
    return Rect{MulDiv(du.left, bu.cx, 4), MulDiv(du.top, bu.cy, 8), MulDiv(du.right, bu.cx, 4),
                MulDiv(du.bottom, bu.cy, 8)};
}

void Dialog::MapDialogRect(Rect* rect) const { *rect = MapDialogRect(*rect, m_baseUnits); }

Dialog::Dialog(const DialogTemplate& tpl, Wnd* parent)
    : m_template(tpl), m_parentArg(parent), m_baseUnits(BaseUnits(tpl.font, tpl.pointSize)) {}

Dialog::~Dialog() {
    if (m_loop) m_loop->quit();
    Dialog::DestroyWindow();
}

void Dialog::SetOpenHook(OpenHook hook) { Hook() = std::move(hook); }

Dialog::ScopedOpenHook::ScopedOpenHook(OpenHook hook) : m_previous(std::move(Hook())) { Hook() = std::move(hook); }

Dialog::ScopedOpenHook::~ScopedOpenHook() { Hook() = std::move(m_previous); }

Dialog::ScopedCreateFailure::ScopedCreateFailure(std::function<bool(const Dialog&)> fails)
    : m_previous(std::move(CreateFailure())) {
    CreateFailure() = std::move(fails);
}

Dialog::ScopedCreateFailure::~ScopedCreateFailure() { CreateFailure() = std::move(m_previous); }

BOOL Dialog::CreateFromTemplate(Wnd* parent, bool modal) {
    m_savedThrough = m_lastInput;
    const DialogTemplate& t = m_template;
    const Size bu = m_baseUnits;
    DWORD style = t.style;
    const bool child = (style & WS_CHILD) && !modal;
    if (!child) style = (style & ~WS_CHILD) | WS_POPUP;
    const int x = MulDiv(t.x, bu.cx, 4);
    const int y = MulDiv(t.y, bu.cy, 8);
    Rect r{x, y, x + MulDiv(t.cx, bu.cx, 4), y + MulDiv(t.cy, bu.cy, 8)};
    if (!child && parent && parent->IsCreated()) {
        // A pop-up's template position is relative to its owner's client area.
        Point origin;
        parent->ClientToScreen(&origin);
        r.OffsetRect(origin.x, origin.y);
    }
    if (!CreateWindowW(style & ~WS_VISIBLE, r, parent, 0, QString::fromUtf8(t.caption ? t.caption : ""))) {
        return FALSE;
    }
    QWidget* widget = GetWidget();
    // Before anything makes its window: the window manager reads the type once it is mapped.
    if (!child && !IsProgramWindow()) WindowChrome::FixedPopUp(widget);
    widget->setFont(MakeFont(QString::fromUtf8(t.font ? t.font : "宋体"), MulDiv(t.pointSize > 0 ? t.pointSize : 9, 96, 72),
                             FW_NORMAL));
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, ToQColor(g_bkColor));
    pal.setColor(QPalette::WindowText, ToQColor(g_textColor));
    widget->setPalette(pal);

    for (const DlgItemTemplate& item : t.items) {
        std::unique_ptr<Wnd> control = Control::MakeForKind(item.kind, item.style);
        if (!control) {
            // A kind the platform cannot make: the dialog would lack a control its code expects.
            DestroyWindow();
            AfxMessageBox("error: Dialog::CreateFromTemplate " + QByteArray::number(t.id) + ' ' +
                          QByteArray::number(item.id));
            return FALSE;
        }
        const int cx = MulDiv(item.x, bu.cx, 4);
        const int cy = MulDiv(item.y, bu.cy, 8);
        const Rect cr{cx, cy, cx + MulDiv(item.cx, bu.cx, 4), cy + MulDiv(item.cy, bu.cy, 8)};
        const bool combo = item.kind == CtlKind::ComboBox;
        const QString text = QString::fromUtf8(item.text ? item.text : "");
        if (!control->CreateWindowW(item.style | WS_CHILD, cr, this, item.id, combo ? QString() : text)) continue;
        if (combo && !text.isEmpty()) {
            auto* box = static_cast<ComboBox*>(control.get());
            for (const QString& entry : text.split(QLatin1Char('\n'))) box->AddString(GbkText::FromUnicode(entry));
        }
        Own(std::move(control));
    }

    const QPoint placed = widget->pos();
    const HWND self = GetSafeHwnd();
    const BOOL focusFirst = OnInitDialog();
    if (!IsWindow(self) || GetWidget() != widget) return FALSE;
    if (!child) {
        if (!IsProgramWindow()) {
            const QByteArray title = PopUpTitle();
            if (title != GetWindowText()) SetWindowText(title);
        }
        if (focusFirst) {
            for (Wnd* c : Children()) {
                const DWORD s = c->GetStyle();
                if ((s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED)) {
                    MoveFocusTo(c, Qt::TabFocusReason);
                    break;
                }
            }
        }
        if (widget->pos() == placed) {
            if (t.style & DS_CENTER) {
                const QRect work = ToQRect(GetWorkArea());
                widget->move(work.left() + (work.width() - widget->width()) / 2,
                             work.top() + (work.height() - widget->height()) / 2);
            } else {
                CenterWindow();
            }
        }
    }
    return TRUE;
}

BOOL Dialog::Create(Wnd* parent) {
    if (IsCreated()) return FALSE;
    if (CreateFailure() && CreateFailure()(*this)) return FALSE;
    m_modal = false;
    m_ended = false;
    if (!CreateFromTemplate(parent, false)) return FALSE;
    if (m_template.style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return TRUE;
}

int Dialog::DoModal() {
    if (IsCreated()) return -1;
    Wnd* owner = m_parentArg ? m_parentArg->GetTopLevel() : GetMainWnd();
    if (owner == this || (owner && !owner->IsCreated())) owner = nullptr;
    const HWND ownerHwnd = owner ? owner->GetSafeHwnd() : 0;
    // The owner is disabled while the dialog runs; pop-ups it owns stay usable.
    const bool disabledOwner = owner && owner->IsWindowEnabled();
    if (disabledOwner) owner->EnableWindow(FALSE);

    m_modal = true;
    m_ended = false;
    m_result = IDCANCEL;
    int result = -1;
    if (CreateFromTemplate(owner, true)) {
        // Its owner is its transient parent (an owned pop-up's), so a window manager keeps it
        // above; whatever activates the owner meanwhile gives the activation back to it. It ends
        // with its owner, as an owned window does.
        EventRouter::ModalScope running(GetWidget(), owner ? owner->GetWidget() : nullptr,
                                        [this] { EndDialog(IDCANCEL); });
        if (!m_ended) {
            ShowWindow(SW_SHOW);
            if (Hook()) Hook()(*this);
        }
        if (!m_ended && IsCreated()) {
            QEventLoop loop;
            m_loop = &loop;
            loop.exec(QEventLoop::DialogExec);
            m_loop = nullptr;
        }
        result = m_result;
    }
    if (disabledOwner) {
        if (Wnd* o = FromHandle(ownerHwnd)) o->EnableWindow(TRUE);
    }
    DestroyWindow();
    m_modal = false;
    return result;
}

void Dialog::EndDialog(int result) {
    if (g_keptOpen == this) return;  // Enter from a field over unsaved input
    MarkInputSaved();
    m_result = result;
    if (m_modal) {
        m_ended = true;
        if (m_loop) m_loop->quit();
    } else {
        EndOwnedWindows();
        ShowWindow(SW_HIDE);
    }
}

void Dialog::EndOwnedWindows() {
    QWidget* widget = GetWidget();
    if (!widget) return;
    // The boxes and modal dialogs over it, or over the windows it owns.
    EventRouter::EndModalsWithin(widget);
    // The modeless dialogs it owns, by handle: ending one may end others.
    std::vector<HWND> owned;
    for (QObject* o : widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow()) continue;
        if (auto* d = dynamic_cast<Dialog*>(FromWidget(w)); d && !d->IsModal() && d != this) owned.push_back(d->GetSafeHwnd());
    }
    for (HWND h : owned) {
        auto* d = dynamic_cast<Dialog*>(FromHandle(h));
        if (d && d->IsWindowVisible()) d->EndDialog(IDCANCEL);
    }
}

QByteArray Dialog::PopUpTitle() const { return GetWindowText(); }

BOOL Dialog::UpdateData(BOOL saveAndValidate) {
    if (!IsCreated()) return FALSE;
    DataExchange dx(this, saveAndValidate);
    ++m_lockNotify;  // control notifications are ignored while the fields are exchanged
    DoDataExchange(dx);
    --m_lockNotify;
    return !dx.Failed();
}

BOOL Dialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnClose() { OnCancel(); }

BOOL Dialog::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_lockNotify > 0 && ((msg == WM_COMMAND && lParam != 0) || msg == WM_NOTIFY)) return 0;
    if (msg == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == LVN_ITEMCHANGED || header->code == NM_RCLICK) {
            auto* list = dynamic_cast<ListCtrl*>(FromHandle(header->hwndFrom));
            if (list && list->GetParent() == this && !ChoosesOnlyByClick(*list)) return FollowList(*list, wParam, header);
        }
    }
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        auto* button = dynamic_cast<Button*>(FromHandle(HWND(lParam)));
        if (button && button->IsPushButton() && button->GetParent() == this) {
            // A press whose answer is awaited, or a double click's second, is not made twice.
            if (PressHold::Dropped(button->GetSafeHwnd())) return 0;
            PressHold::Pressing pressing(button->GetSafeHwnd());
            return Wnd::WindowProc(msg, wParam, lParam);
        }
    }
    return Wnd::WindowProc(msg, wParam, lParam);
}

bool Dialog::ChoosesOnlyByClick(const ListCtrl& list) const {
    return std::find(m_clickOnly.begin(), m_clickOnly.end(), &list) != m_clickOnly.end();
}

LRESULT Dialog::FollowList(ListCtrl& list, WPARAM wParam, NMHDR* header) {
    const HWND hwnd = list.GetSafeHwnd();
    if (header->code == NM_RCLICK) {
        const bool moved = std::exchange(m_rightMoved, HWND(0)) == hwnd;
        LRESULT result = 0;
        const BOOL answered = OnNotify(int(wParam), header, &result);
        if (moved && !answered && Wnd::FromHandle(hwnd)) ChooseAsClick(list, list.GetNextItem(-1, LVNI_SELECTED));
        return result;
    }
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    const bool selectionChanged = (nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED);
    const bool selected = nm->uNewState & LVIS_SELECTED;
    const unsigned change = list.SelectionChange();
    const bool clicked = list.IsClickPending();
    const bool rightPress = list.IsRightClickPending();
    const LRESULT result = Wnd::WindowProc(WM_NOTIFY, wParam, LPARAM(header));
    // A move notifies the rows left and the rows taken: the first row taken counts, or the
    // last selected row going when none stays; once for each change. A left click's own change
    // waits for its NM_CLICK.
    if (!selectionChanged || clicked || !Wnd::FromHandle(hwnd)) return result;
    if (m_chosenList == hwnd && m_chosenChange == change) return result;
    if (!selected && list.GetNextItem(-1, LVNI_SELECTED) >= 0) return result;
    m_chosenList = hwnd;
    m_chosenChange = change;
    if (rightPress) {
        m_rightMoved = hwnd;
        return result;
    }
    ChooseAsClick(list, selected ? nm->iItem : -1);
    return result;
}

void Dialog::ChooseAsClick(ListCtrl& list, int row) {
    NMITEMACTIVATE nm;
    nm.hdr.hwndFrom = list.GetSafeHwnd();
    nm.hdr.idFrom = UINT_PTR(list.GetDlgCtrlID());
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    if (Rect r; row >= 0 && list.GetItemRect(row, &r, LVIR_LABEL)) {
        nm.ptAction = Point{r.left + 1, (r.top + r.bottom) / 2};
        nm.lParam = LPARAM(list.GetItemData(row));
    }
    SendMessage(WM_NOTIFY, WPARAM(list.GetDlgCtrlID()), LPARAM(&nm));
}

Wnd* Dialog::DefaultButton() const {
    for (Wnd* c : Children()) {
        auto* b = dynamic_cast<Button*>(c);
        if (b && (b->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return b;
    }
    return nullptr;
}

void Dialog::MoveToTabStop(Wnd* from, bool back) {
    const std::vector<Wnd*>& children = Children();
    const TabStops ring = TabStopsOf(children);
    if (ring.focusAt.empty()) return;
    // The child of this dialog that holds the focus, itself or in a window of its own (the
    // in-place editor of a grid).
    Wnd* held = from;
    while (held && held != this && held->GetParent() != this) held = held->IsTopLevel() ? nullptr : held->GetParent();
    const size_t position = held && held != this ? size_t(std::find(children.begin(), children.end(), held) - children.begin())
                                                 : children.size();
    const int count = int(ring.focusAt.size());
    int next;
    if (position < children.size() && ring.stopOf[position] >= 0) {
        next = (ring.stopOf[position] + (back ? count - 1 : 1)) % count;
    } else {
        // From a control that is no stop, or from none: the first stop after it (the last before
        // it, going back), round the ends.
        next = back ? count - 1 : 0;
        if (position < children.size() && back) {
            while (next >= 0 && ring.startsAt[size_t(next)] >= position) --next;
            if (next < 0) next = count - 1;
        } else if (position < children.size()) {
            while (next < count && ring.startsAt[size_t(next)] <= position) ++next;
            if (next == count) next = 0;
        }
    }
    MoveFocusTo(ring.focusAt[size_t(next)], back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

BOOL Dialog::PressFocusedButton(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return FALSE;
    auto* button = dynamic_cast<Button*>(FromHandle(msg.hwnd));
    if (!button || !button->IsPushButton() || button->GetParent() != this || !button->IsWindowEnabled()) return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(uint16_t(button->GetDlgCtrlID()), BN_CLICKED), LPARAM(button->GetSafeHwnd()));
    return TRUE;
}

BOOL Dialog::MoveInGroup(Wnd* from, bool back) {
    // Only a button hands the arrows on; edits, lists, combos, pickers and grids keep them.
    if (!dynamic_cast<Button*>(from) || from->GetParent() != this) return FALSE;
    const std::vector<Wnd*>& children = Children();
    const size_t at = size_t(std::find(children.begin(), children.end(), from) - children.begin());
    if (at == children.size()) return FALSE;
    size_t first = at;
    while (first > 0 && !(children[first]->GetStyle() & WS_GROUP)) --first;
    size_t end = at + 1;
    while (end < children.size() && !(children[end]->GetStyle() & WS_GROUP)) ++end;
    const size_t size = end - first;
    for (size_t step = 1; step < size; ++step) {
        Wnd* next = children[first + (at - first + (back ? size - step : step)) % size];
        // The buttons of the group, round its ends: labels and frames take no focus, and a
        // field reached by an arrow would take the next ones for itself (a combo's selection).
        auto* button = dynamic_cast<Button*>(next);
        if (!button || !CanTakeFocus(button)) continue;
        button->GetWidget()->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        if ((button->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON && button->GetCheck() != BST_CHECKED) {
            button->Click();  // may end the dialog
        }
        return TRUE;
    }
    return TRUE;  // alone in its group: the focus stays
}

BOOL Dialog::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !EventRouter::IsKeyHeld(VK_CONTROL) &&
        !EventRouter::IsKeyHeld(VK_MENU)) {
        MoveToTabStop(FromHandle(msg.hwnd), EventRouter::IsKeyHeld(VK_SHIFT));
        return TRUE;
    }
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_LEFT || msg.wParam == VK_UP || msg.wParam == VK_RIGHT ||
                                      msg.wParam == VK_DOWN) &&
        !EventRouter::IsKeyHeld(VK_MENU)) {
        return MoveInGroup(FromHandle(msg.hwnd), msg.wParam == VK_LEFT || msg.wParam == VK_UP);
    }
    if (PressFocusedButton(msg)) return TRUE;
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return FALSE;
    if (!IsTopLevel()) return FALSE;  // child dialogs leave Enter and Esc alone
    Wnd* focus = FromHandle(msg.hwnd);
    if (msg.wParam == VK_ESCAPE) {
        Wnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled()) return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), cancel ? LPARAM(cancel->GetSafeHwnd()) : 0);
        return TRUE;
    }
    if (auto* edit = dynamic_cast<Edit*>(focus); edit && edit->IsMultiLine() && (edit->GetStyle() & ES_WANTRETURN)) {
        return FALSE;
    }
    Wnd* target = DefaultButton();
    // A modeless dialog's end hands its fields to no one: Enter from a field never throws away
    // what the user typed. A button for it still does its work; OK alone would only end it.
    const bool keep = !m_modal && HoldsUnsavedInput();
    const int id = target ? target->GetDlgCtrlID() : IDOK;
    if (!target) target = GetDlgItem(IDOK);
    if (keep && !target) return TRUE;
    if (target && !target->IsWindowEnabled()) return TRUE;
    const Dialog* outer = g_keptOpen;
    if (keep) g_keptOpen = this;
    SendMessage(WM_COMMAND, MAKEWPARAM(uint16_t(id), BN_CLICKED), target ? LPARAM(target->GetSafeHwnd()) : 0);
    g_keptOpen = outer;
    return TRUE;
}

void Dialog::NoteUserInput(const Wnd& control) {
    const InputMark mark = ++g_inputMark;
    bool noted = false;
    for (Wnd* w = control.GetParent(); w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (auto* dialog = dynamic_cast<Dialog*>(w); dialog && dialog->m_lockNotify == 0) {
            dialog->m_lastInput = mark;
            noted = true;
        }
    }
    if (!noted) return;
    // A radio button's value is its group's.
    auto* button = dynamic_cast<const Button*>(&control);
    std::vector<Button*> group = button ? button->RadioGroup() : std::vector<Button*>{};
    if (group.empty()) group.push_back(nullptr);
    for (Button* member : group) {
        const Wnd* changed = member ? member : &control;
        if (HostBase* host = changed->IsCreated() ? HostBase::Of(changed->GetWidget()) : nullptr) host->userChange = mark;
    }
}

Dialog::InputMark Dialog::CurrentInputMark() { return g_inputMark; }

void Dialog::SaveInputWithin(const Wnd& w, InputMark mark) {
    for (Wnd* child : w.Children()) {
        if (child->IsTopLevel()) continue;  // a window of its own keeps its input
        if (HostBase* host = child->IsCreated() ? HostBase::Of(child->GetWidget()) : nullptr;
            host && host->userChange <= mark) {
            host->userChange = 0;
        }
        if (auto* dialog = dynamic_cast<Dialog*>(child)) dialog->m_savedThrough = std::max(dialog->m_savedThrough, mark);
        SaveInputWithin(*child, mark);
    }
}

void Dialog::MarkInputSaved(InputMark mark) {
    m_savedThrough = std::max(m_savedThrough, mark);
    SaveInputWithin(*this, mark);
}

void Dialog::MarkAnsweredInputSaved() {
    for (Wnd* w = Wnd::TakingReply(); w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (auto* dialog = dynamic_cast<Dialog*>(w)) {
            dialog->MarkInputSaved();
            return;
        }
    }
}
