/*
 * Copies values between a dialog's controls and the caller's variables, in the direction
 * m_bSaveAndValidate gives. Each DDX function looks its control up through PrepareCtrl or
 * PrepareEditCtrl, which also record it as the one Fail will focus, so the lookup has to come
 * before any Refuse. Once a number is refused, the failed flag makes the later DDX calls on the
 * same DataExchange return at once.
 */
#include "DataExchange.h"

#include "Button.h"
#include "Dialog.h"
#include "Edit.h"
#include "GbkText.h"
#include "MessageBoxHook.h"

#include <QtDebug>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The whole text must be one integer with optional blanks around it, and within the field's
// range: a number the field cannot hold is refused like any other text, not sent cut to the limit.
bool ParseInt(const QByteArray& text, int* value) {
    const std::string s = text.toStdString();
    const char* p = s.c_str();
    while (IsBlank(*p)) ++p;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    // No digits were read: empty or blank text is refused, not taken as 0.
    if (end == p) return false;
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
    while (IsBlank(*end)) ++end;
    // Anything left after the trailing blanks refuses the text: "12 " gives 12, "12 3" and "12.5"
    // fail.
    if (*end != '\0') return false;
    *value = int(v);
    return true;
}

bool ParseDouble(const QByteArray& text, double* value) {
    const std::string s = text.toStdString();
    const char* p = s.c_str();
    while (IsBlank(*p)) ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    while (IsBlank(*end)) ++end;
    if (*end != '\0') return false;
    *value = v;
    return true;
}

void Refuse(DataExchange& dx, const char* promptUtf8) {
    // The box comes first, so the focus is set after it has closed.
    AfxMessageBox(GbkText::FromUtf8(promptUtf8), MB_OK | MB_ICONEXCLAMATION);
    dx.Fail();
}

}  // namespace

Wnd* DataExchange::PrepareCtrl(int id) {
    Wnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!control) qWarning("DataExchange: dialog %d has no control %d", m_pDlgWnd ? m_pDlgWnd->GetTemplateId() : 0, id);
    m_last = control ? control->GetSafeHwnd() : 0;
    m_lastIsEdit = false;
    return control;
}

Wnd* DataExchange::PrepareEditCtrl(int id) {
    Wnd* control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    m_lastIsEdit = true;
    return control;
}

void DataExchange::Fail() {
    m_failed = true;
    Wnd* last = Wnd::FromHandle(m_last);
    if (!last || !last->IsCreated()) return;  // its window ended meanwhile
    last->SetFocus();
    if (auto* edit = dynamic_cast<Edit*>(last); edit && m_lastIsEdit) edit->SetSel(0, -1);
}

void DDX_Text(DataExchange& dx, int id, QByteArray& value) {
    if (dx.Failed()) return;
    Wnd* control = dx.PrepareEditCtrl(id);
    if (!control) return;
    if (dx.m_bSaveAndValidate) value = control->GetWindowText();
    else control->SetWindowText(value);
}

void DDX_Text(DataExchange& dx, int id, int& value) {
    if (dx.Failed()) return;
    Wnd* control = dx.PrepareEditCtrl(id);
    if (!control) return;
    if (!dx.m_bSaveAndValidate) {
        control->SetWindowText(QByteArray::number(value));
        return;
    }
    // Parsed into a local, so a refused text leaves the caller's value as it was.
    int parsed = 0;
    if (!ParseInt(control->GetWindowText(), &parsed)) return Refuse(dx, "请输入一个整数。");
    value = parsed;
}

void DDX_Text(DataExchange& dx, int id, double& value) {
    if (dx.Failed()) return;
    Wnd* control = dx.PrepareEditCtrl(id);
    if (!control) return;
    if (!dx.m_bSaveAndValidate) {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        control->SetWindowText(QByteArray::number(value, 'g', 15));
        return;
    }
    double parsed = 0;
    if (!ParseDouble(control->GetWindowText(), &parsed)) return Refuse(dx, "请输入一个数字。");
    value = parsed;
}

void DDX_Check(DataExchange& dx, int id, int& value) {
    if (dx.Failed()) return;
    auto* button = dynamic_cast<Button*>(dx.PrepareCtrl(id));
    if (!button) return;
    if (dx.m_bSaveAndValidate) value = button->GetCheck();
    else button->SetCheck(value);
}

void DDX_Radio(DataExchange& dx, int id, int& value) {
    if (dx.Failed()) return;
    Wnd* first = dx.PrepareCtrl(id);
    if (!first || !first->GetParent()) return;
    const auto& siblings = first->GetParent()->Children();
    auto it = std::find(siblings.begin(), siblings.end(), first);
    // Stays -1 when the loop finds no checked button.
    if (dx.m_bSaveAndValidate) value = -1;
    int index = 0;
    for (auto cur = it; cur != siblings.end(); ++cur) {
        // A later sibling with WS_GROUP starts the next group; the first button is exempt because
        // it may carry the style itself.
        if (cur != it && ((*cur)->GetStyle() & WS_GROUP)) break;
        auto* radio = dynamic_cast<Button*>(*cur);
        // Other controls between the buttons take no index: radio, static, radio gives 0 and 1.
        if (!radio || !radio->IsRadio()) continue;
        if (dx.m_bSaveAndValidate) {
            if (radio->GetCheck() != BST_UNCHECKED) value = index;
        } else {
            // A value matching no index, such as -1, unchecks the whole group.
            radio->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_Control(DataExchange& dx, int id, Wnd& control) {
    // An object already bound is left alone, so repeated exchanges in either direction do not
    // subclass again.
    if (dx.Failed() || control.IsCreated()) return;
    if (!control.SubclassDlgItem(id, dx.m_pDlgWnd)) {
        qWarning("DataExchange: control %d cannot be bound", id);
    }
}
