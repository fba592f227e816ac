#pragma once
// Dialog data exchange: DoDataExchange lists the fields, UpdateData(FALSE) writes them into the
// controls and UpdateData(TRUE) reads them back and validates them. A field that does not
// validate (text that is not a number where one is wanted) is refused with the framework's
// prompt in a message box ("请输入一个整数。", "请输入一个数字。"), its control gets the focus
// with its text selected, the remaining fields are left alone and UpdateData returns FALSE.
// Numbers are read as the C library reads them (blanks around are allowed); a whole number
// beyond the 32-bit range gets the same prompt as a non-number. Texts are GBK bytes.
#include "WinTypes.h"

#include <QByteArray>

class Dialog;
class Wnd;

class DataExchange {
public:
    DataExchange(Dialog* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    Dialog* m_pDlgWnd;

    // The control `id` of the dialog, remembered as the one to focus if its field fails.
    Wnd* PrepareCtrl(int id);
    Wnd* PrepareEditCtrl(int id);
    void Fail();
    bool Failed() const { return m_failed; }

private:
    // By handle: the refusal's box runs a loop, in which the dialog's window may be destroyed.
    HWND m_last = 0;
    bool m_lastIsEdit = false;
    bool m_failed = false;
};

void DDX_Text(DataExchange& dx, int id, QByteArray& value);
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Text(DataExchange& dx, int id, double& value);
// Check box state: BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE.
void DDX_Check(DataExchange& dx, int id, int& value);
// `id` is the first radio button of its group; value is the index of the checked one, -1 none.
void DDX_Radio(DataExchange& dx, int id, int& value);
// Binds the control `id` to the object (SubclassDlgItem) the first time.
void DDX_Control(DataExchange& dx, int id, Wnd& control);
