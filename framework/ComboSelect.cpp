#include "ComboSelect.h"

#include "ComboBox.h"

namespace ComboSelect {

int ByText(ComboBox& combo, const QByteArray& text, Rule rule) {
    int index = combo.FindStringExact(rule.startAfter, text);
    if (index == CB_ERR) index = combo.FindString(rule.startAfter, text);
    if (index == CB_ERR) index = rule.fallback < combo.GetCount() ? rule.fallback : -1;
    combo.SetCurSel(index);
    return combo.GetCurSel();
}

}  // namespace ComboSelect
