#pragma once
// The column header of a report list: one item per list column, with its title, format and
// width. The list creates it as its child window with id 0 (GetHeaderCtrl); a skinned header
// takes it over with SubclassDlgItem(0, list). A press and release on an item makes the list
// report a column click; dragging an item's right edge resizes its column.
//
// Painting: OnEraseBkgnd and OnPaint see a Dc on the whole header; the default OnPaint paints
// the Qt look, an override that does not call it paints everything itself. Mouse messages
// arrive in the header's client coordinates.
#include "Control.h"

class QHeaderView;
class QPaintEvent;
class ListModel;

constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_ORDER = 0x0080;
constexpr int HDF_LEFT = 0;
constexpr int HDF_RIGHT = 1;
constexpr int HDF_CENTER = 2;
constexpr int HDF_JUSTIFYMASK = 3;

struct HDITEM {
    UINT mask = 0;
    int cxy = 0;
    QByteArray text;     // GBK; cut to cchTextMax bytes on a character boundary
    int cchTextMax = 0;  // most bytes of text wanted; 0 for the whole title
    int fmt = 0;
    int iOrder = 0;
};

class HeaderCtrl : public Control {
public:
    int GetItemCount() const;
    // The item's rectangle in the header's client coordinates.
    BOOL GetItemRect(int index, Rect* rect) const;
    BOOL GetItem(int index, HDITEM* item) const;

    QHeaderView* QtHeader() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
    void OnPaint(Dc& dc) override;

private:
    friend class HeaderView;
    const ListModel* Model() const;
    // The paint of the header's area: OnEraseBkgnd and OnPaint, then the Qt look if asked.
    void PaintArea(QPaintEvent* e);

    bool m_nativePaint = false;
};
