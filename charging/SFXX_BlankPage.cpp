/*
 * Lays out three control-free child dialogs, 187 units wide; template 199 is 100 high, the others
 * 98.
 */
#include "SFXX_BlankPage.h"

const DialogTemplate SFXX_BlankPage::kTemplate199{199, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};
const DialogTemplate SFXX_BlankPage::kTemplate198{198, WS_CHILD, "宋体", 9, 0, 0, 187, 98, "", {}};
const DialogTemplate SFXX_BlankPage::kTemplate201{201, WS_CHILD, "宋体", 9, 0, 0, 187, 98, "", {}};
