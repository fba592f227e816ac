#pragma once
// Selecting a combo box item by the text a stored record gives, as forms that reload their
// combos from a record do. An item equal to the text (ASCII letters folded) wins, so that a
// stored "城区" never turns into "城区东"; only without one the prefix search runs: the first
// item whose text begins with the text, searching after `startAfter` and wrapping around.
// With neither, item `fallback` is selected (-1: none). Both searches start after the same
// item; each caller passes its own rule.
#include <QByteArray>

class ComboBox;

namespace ComboSelect {

struct Rule {
    int startAfter = -1;  // -1: from the first item
    int fallback = 0;
};

// The index selected, or -1.
int ByText(ComboBox& combo, const QByteArray& text, Rule rule);

}  // namespace ComboSelect
