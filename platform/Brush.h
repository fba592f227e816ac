#pragma once
// A solid brush for Dc, or the null brush (shapes are outlined only).
#include "WinTypes.h"

class Brush {
public:
    Brush() = default;
    explicit Brush(COLORREF color) { CreateSolidBrush(color); }

    BOOL CreateSolidBrush(COLORREF color) {
        m_color = color;
        m_null = false;
        return TRUE;
    }
    static Brush Null() {
        Brush b;
        b.m_null = true;
        return b;
    }
    bool IsNull() const { return m_null; }
    COLORREF Color() const { return m_color; }

private:
    COLORREF m_color = RGB(255, 255, 255);
    bool m_null = false;
};
