#pragma once
// The signed amounts of the HR settings pages (a department rule's score, a salary rule's
// amount): typed without a sign in a bold two-decimal edit, with a check box beside it that
// makes the amount negative when it is saved (SaveParam::Amount with that box).
#include "CodeTablePage.h"

class Font;
class NumberEdit;

namespace SignedAmount {

// The amount edit: digits with at most two decimals, in bold 宋体 16 (weight 700) made into
// `bold`, which the page keeps.
void SetUpEdit(NumberEdit& edit, Font& bold);

// After a row click of `table`: when the copy reached the amount's caption, a value of 0 or
// below ticks `flagControl` and the field shows its magnitude "%.2f"; above 0 the box is
// cleared and the value shown. The page is pushed again when the copy was complete (as the
// base pushes only then). A click beside the rows changes nothing here.
void ShowRow(CodeTablePage& page, int table, int row, bool complete, int amountControl, int flagControl);

}  // namespace SignedAmount
