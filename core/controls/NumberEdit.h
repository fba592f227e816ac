#pragma once
// An edit that takes only what a number needs as it is typed: digits, at most one decimal
// point (unless m_allowPoint is 0), at most m_maxDecimals digits after it (0 or less: any),
// and backspace. Every other typed character is dropped, control characters included, so the
// Ctrl shortcuts (copy, cut, paste) do nothing here; text from an input method is dropped too,
// as its characters are never digits. Text pasted through the context menu is not filtered.
#include "Edit.h"

class NumberEdit : public Edit {
public:
    // Pages set these right after the window is set up: m_allowPoint 0 for whole numbers,
    // m_maxDecimals 2 for money.
    int m_maxDecimals = -1;
    int m_allowPoint = 1;

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnAttach() override;
};
