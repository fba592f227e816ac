#pragma once
// Choosing a combo box item by what it stands for, the two ways pages do it: by the value an
// item carries (its item data), and by a text the user typed into an editable box. Where pages
// differ (which items a walk starts from, an exact or a prefix search), the caller passes its
// own rule.
#include "WinTypes.h"

#include <QByteArray>

#include <optional>

class ComboBox;

namespace ComboChoice {

enum class TextRule {
    Exact,   // the item whose whole text equals the text (ASCII letters folded)
    Prefix,  // the first item whose text starts with it
};

// Selects the first item from index `from` on whose item data equals `value`; false, and the
// box unchanged, when there is none.
bool SelectByValue(ComboBox& combo, DWORD_PTR value, int from = 0);
// The item data of the item that `text` names under the rule, searched from the top; nothing
// when no item matches.
std::optional<DWORD_PTR> ValueOfText(const ComboBox& combo, const QByteArray& text, TextRule rule);

}  // namespace ComboChoice
