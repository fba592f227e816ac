#pragma once
// A pen for Dc: style (PS_SOLID, PS_DASH, PS_DOT, PS_NULL), width in pixels, colour.
#include "WinTypes.h"

class Pen {
public:
    Pen() = default;
    Pen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    BOOL CreatePen(int style, int width, COLORREF color) {
        m_style = style;
        m_width = width < 1 ? 1 : width;
        m_color = color;
        return TRUE;
    }
    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};
