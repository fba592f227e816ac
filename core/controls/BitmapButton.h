#pragma once
// An owner-drawn push button whose face is one cell of a four-cell skin strip: normal, hover,
// pressed and disabled side by side. The whole face is drawn in the erase step; a disabled
// button draws nothing at all (whatever the fourth cell holds), so the parent's background
// shows where it sits, and it takes no clicks. Hover tracking as in HoverButton.
#include "Bitmap.h"
#include "HoverButton.h"

class BitmapButton : public HoverButton {
public:
    // Loads the named strip from the skin library; the cell width becomes a quarter of its
    // width. FALSE (and the cell width unchanged) when the skin has no such bitmap.
    BOOL LoadStateBitmap(const char* name);

    int CellWidth() const { return m_cellWidth; }
    const Bitmap& Strip() const { return m_strip; }

protected:
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    int m_cellWidth = 1;
    Bitmap m_strip;
};
