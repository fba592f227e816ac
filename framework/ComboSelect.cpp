/*
 * Finds a combo box item by its text or by its item data, and either selects it or returns its
 * data.
 */
#include "ComboSelect.h"

#include "ComboBox.h"

namespace ComboSelect {

int ByText(ComboBox& combo, const QByteArray& text, Rule rule) {
    int index = combo.FindStringExact(rule.startAfter, text);
    if (index == CB_ERR) index = combo.FindString(rule.startAfter, text);
    // A fallback beyond the last item becomes -1: in an empty box the default 0 fails 0 < 0, so no
    // item is asked for.
    if (index == CB_ERR) index = rule.fallback < combo.GetCount() ? rule.fallback : -1;
    combo.SetCurSel(index);
    return combo.GetCurSel();
}

bool ByValue(ComboBox& combo, DWORD_PTR value, int from) {
    for (int i = from < 0 ? 0 : from; i < combo.GetCount(); ++i) {
        if (combo.GetItemData(i) == value) {
            combo.SetCurSel(i);
            return true;
        }
    }
    return false;
}

std::optional<DWORD_PTR> ValueOfText(const ComboBox& combo, const QByteArray& text, TextRule rule) {
    const int index = rule == TextRule::Exact ? combo.FindStringExact(-1, text) : combo.FindString(-1, text);
    if (index < 0) return std::nullopt;
    return combo.GetItemData(index);
}

}  // namespace ComboSelect
