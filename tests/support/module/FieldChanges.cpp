// What the sweeps do to a window's fields as the clerk and as the program (FieldChanges.h).
#include "FieldChanges.h"

#include "Button.h"
#include "ComboBox.h"
#include "DateTimeCtrl.h"
#include "Dialog.h"
#include "Edit.h"
#include "ListCtrl.h"
#include "TreeCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

namespace fieldchanges {

// The controls of `window` a clerk changes, as they stand: edits that take typing, combo boxes
// with a choice, check boxes and radio buttons that change on a click, date pickers; visible and
// enabled. Windows inside it are their own.
void CollectChangeable(Wnd& window, std::vector<HWND>& fields) {
    for (Wnd* child : window.Children()) {
        if (dynamic_cast<Dialog*>(child) || !child->IsWindowVisible() || !child->IsWindowEnabled()) continue;
        if (auto* edit = dynamic_cast<Edit*>(child)) {
            const bool readOnly = edit->LineEdit() ? edit->LineEdit()->isReadOnly()
                                                   : !edit->TextEdit() || edit->TextEdit()->isReadOnly();
            if (!readOnly) fields.push_back(edit->GetSafeHwnd());
        } else if (auto* combo = dynamic_cast<ComboBox*>(child)) {
            if (combo->GetCount() >= 2 || combo->IsEditable()) fields.push_back(combo->GetSafeHwnd());
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            const DWORD type = button->GetStyle() & BS_TYPEMASK;
            const bool changes = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE ||
                                 (type == BS_AUTORADIOBUTTON && button->GetCheck() != BST_CHECKED);
            if (changes) fields.push_back(button->GetSafeHwnd());
        } else if (dynamic_cast<DateTimeCtrl*>(child)) {
            fields.push_back(child->GetSafeHwnd());
        } else if (!dynamic_cast<ListCtrl*>(child) && !dynamic_cast<TreeCtrl*>(child)) {
            CollectChangeable(*child, fields);
        }
    }
}

void CollectFields(Wnd& window, std::vector<HWND>& fields) {
    for (Wnd* child : window.Children()) {
        if (dynamic_cast<Dialog*>(child) || !child->IsWindowVisible()) continue;
        if (dynamic_cast<Edit*>(child) || dynamic_cast<ComboBox*>(child) || dynamic_cast<DateTimeCtrl*>(child)) {
            fields.push_back(child->GetSafeHwnd());
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            const DWORD type = button->GetStyle() & BS_TYPEMASK;
            if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTO3STATE || type == BS_3STATE ||
                type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) {
                fields.push_back(button->GetSafeHwnd());
            }
        } else if (!dynamic_cast<ListCtrl*>(child) && !dynamic_cast<TreeCtrl*>(child)) {
            CollectFields(*child, fields);
        }
    }
}

// What a field shows; empty for one that is gone.
QString Shown(HWND hwnd) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field) return {};
    if (auto* combo = dynamic_cast<ComboBox*>(field)) return QStringLiteral("%1 ").arg(combo->GetCurSel()) + combo->GetWindowTextW();
    if (auto* button = dynamic_cast<Button*>(field)) return QString::number(button->GetCheck());
    if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) return picker->GetTime().toString(Qt::ISODate);
    return field->GetWindowTextW();
}

// A text other than the one shown that any edit takes.
QString OtherText(const QString& shown) { return shown == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7"); }

// The field changed by the program (not the clerk's change), its focus elsewhere.
void WriteByProgram(HWND hwnd) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field) return;
    if (auto* combo = dynamic_cast<ComboBox*>(field)) {
        if (combo->GetCount() >= 2) {
            combo->SetCurSel((combo->GetCurSel() + 1) % combo->GetCount());
        } else {
            combo->SetWindowTextW(OtherText(combo->GetWindowTextW()));
        }
    } else if (auto* button = dynamic_cast<Button*>(field)) {
        button->SetCheck(button->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    } else if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) {
        picker->SetTime(picker->GetTime().addDays(1));
    } else {
        field->SetWindowTextW(OtherText(field->GetWindowTextW()));
    }
}

// The field changed as a clerk changes it: typed over, another entry chosen, clicked, or the
// picker's field stepped by Up.
void ChangeAsClerk(HWND hwnd) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field || !field->IsWindowVisible() || !field->IsWindowEnabled()) return;
    QApplication::setActiveWindow(field->GetWidget()->window());
    if (auto* combo = dynamic_cast<ComboBox*>(field)) {
        QComboBox* box = combo->QtCombo();
        box->setFocus();
        if (combo->GetCount() >= 2) {
            box->setCurrentIndex((box->currentIndex() + 1) % box->count());
        } else if (QLineEdit* line = box->lineEdit()) {
            line->selectAll();
            QTest::keyClicks(line, OtherText(line->text()));
        }
    } else if (auto* button = dynamic_cast<Button*>(field)) {
        button->QtButton()->setFocus();
        QTest::mouseClick(button->QtButton(), Qt::LeftButton);
    } else if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) {
        picker->QtEdit()->setFocus();
        QTest::keyClick(picker->QtEdit(), Qt::Key_Up);
    } else if (auto* edit = dynamic_cast<Edit*>(field)) {
        if (QLineEdit* line = edit->LineEdit()) {
            line->setFocus();
            line->selectAll();
            QTest::keyClicks(line, OtherText(line->text()));
        } else if (QPlainTextEdit* box = edit->TextEdit()) {
            box->setFocus();
            box->selectAll();
            box->insertPlainText(OtherText(box->toPlainText()));
        }
    }
}

// The field set back by the program to what Shown told.
void Restore(HWND hwnd, const QString& shown) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field || Shown(hwnd) == shown) return;
    if (auto* combo = dynamic_cast<ComboBox*>(field)) {
        const int index = shown.section(u' ', 0, 0).toInt();
        if (index >= 0) {
            combo->SetCurSel(index);
        } else {
            combo->SetWindowTextW(shown.section(u' ', 1));
        }
    } else if (auto* button = dynamic_cast<Button*>(field)) {
        button->SetCheck(shown.toInt());
    } else if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) {
        picker->SetTime(QDateTime::fromString(shown, Qt::ISODate));
    } else {
        field->SetWindowTextW(shown);
    }
}

// The focus out of the window's fields, so that what the program writes is not taken as typed.
void FocusAway(Dialog& window) {
    if (QWidget* focus = window.GetWidget()->window()->focusWidget()) focus->clearFocus();
}

}  // namespace fieldchanges
