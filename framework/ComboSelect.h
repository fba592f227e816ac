#pragma once
// Selecting a combo box item by the text a stored record gives, as forms that reload their
// combos from a record do. An item equal to the text (ASCII letters folded) wins, so that a
// stored "城区" never turns into "城区东"; only without one the prefix search runs: the first
// item whose text begins with the text, searching after `startAfter` and wrapping around.
// With neither, item `fallback` is selected (-1: none). Both searches start after the same
// item; each caller passes its own rule.
// Pages that keep a value in each item's data choose by that value, and read back the value of
// the item a typed text names.
#include "WinTypes.h"

#include <QByteArray>

#include <optional>

class ComboBox;

namespace ComboSelect {

struct Rule {
    int startAfter = -1;  // -1: from the first item
    int fallback = 0;
};

// The index selected, or -1.
int ByText(ComboBox& combo, const QByteArray& text, Rule rule);

// Selects the first item from index `from` on whose item data equals `value`; false, and the
// box unchanged, when there is none.
bool ByValue(ComboBox& combo, DWORD_PTR value, int from = 0);

enum class TextRule {
    Exact,   // the item whose whole text equals the text (ASCII letters folded)
    Prefix,  // the first item whose text starts with it
};
// The item data of the item that `text` names under the rule, searched from the top; nothing
// when no item matches. The selection stays as it is.
std::optional<DWORD_PTR> ValueOfText(const ComboBox& combo, const QByteArray& text, TextRule rule);

}  // namespace ComboSelect
