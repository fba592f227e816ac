/*
 * Splits a signed list value into a check box for the sign and an unsigned text for the magnitude,
 * and prepares the edit in which such amounts are typed.
 */
#include "SignedAmount.h"

#include "CRuntime.h"
#include "Font.h"
#include "GbkText.h"
#include "NumberEdit.h"

#include <QString>

#include <cmath>

namespace SignedAmount {

void SetUpEdit(NumberEdit& edit, Font& bold) {
    edit.m_allowPoint = 1;
    edit.m_maxDecimals = 2;
    // Made only while the font is still null, so a second call reuses it.
    if (bold.IsNull()) bold.CreateFont(16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    edit.SetFont(&bold);
}

void ShowRow(CodeTablePage& page, int table, int row, bool complete, int amountControl, int flagControl) {
    if (row < 0 || table < 0 || table >= page.TableCount()) return;
    SkinListCtrl& list = page.List(table);
    // Fields are walked in sheet order, so a missing caption on an earlier field also ends the
    // search.
    for (const CodeField& field : page.Sheet().tables[size_t(table)].fields) {
        if (!field.caption) continue;
        const int column = list.Header().FindColumnByCaption(GbkText::FromUtf8(field.caption));
        // The copy ended before the amount.
        if (column < 0) return;
        if (field.control != amountControl) continue;
        const double value = CRuntime::Atof(list.GetItemText(row, column));
        CodeTablePage::FieldValue* amount = page.Field(amountControl);
        CodeTablePage::FieldValue* flag = page.Field(flagControl);
        if (!amount || !flag) return;
        // For example -3.5 ticks the box and shows "3.50", while 2 clears it and shows "2.00".
        flag->flag = value <= 0 ? 1 : 0;
        // fabs: a zero shows "0.00", never "-0.00".
        amount->text = QString::asprintf("%.2f", std::fabs(value)).toLatin1();
        if (complete) page.UpdateData(FALSE);
        return;
    }
}

}  // namespace SignedAmount
