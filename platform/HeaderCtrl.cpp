/*
 * Joins a Qt header to the window handlers: item queries read positions and widths from the
 * QHeaderView and titles and formats from the list's model, while painting goes out to the
 * handlers and may come back. A paint reaches HeaderView::paintEvent, which passes it to the
 * owner's PaintArea. That runs OnEraseBkgnd and then OnPaint, and Qt's own painting follows only
 * if the base OnPaint asked for it through m_nativePaint.
 */
#include "HeaderCtrl.h"

#include "Dc.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "ListModel.h"
#include "ViewportRoute.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>

// The Qt side: a horizontal QHeaderView whose area paints and takes the mouse through the
// window's handlers.
class HeaderView : public QHeaderView {
public:
    explicit HeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        setStretchLastSection(false);
        // Without this Qt enforces a minimum width taken from the style, and a column could not
        // shrink to 0.
        setMinimumSectionSize(0);
        setDefaultSectionSize(100);
        setSectionResizeMode(QHeaderView::Interactive);
        setFocusPolicy(Qt::NoFocus);
    }

    // One line of the header's font; Qt's own hint measures every title, on every change.
    QSize sizeHint() const override { return QSize(length(), QFontMetrics(font()).height() + 9); }

    void NativePaint(QPaintEvent* e) { QHeaderView::paintEvent(e); }

protected:
    bool viewportEvent(QEvent* e) override { return m_route.Offer(this, e) || QHeaderView::viewportEvent(e); }

    bool event(QEvent* e) override {
        if (m_route.IsStandIn(e)) return m_route.TakeDefault() && QHeaderView::viewportEvent(m_route.Original());
        return QHeaderView::event(e);
    }

    void paintEvent(QPaintEvent* e) override {
        HostBase* host = HostBase::Of(this);
        // Looked up at each paint because the owner can change; with no owner, or one of another
        // class, the view paints itself.
        if (auto* owner = host ? dynamic_cast<HeaderCtrl*>(host->owner) : nullptr) {
            owner->PaintArea(e);
        } else {
            QHeaderView::paintEvent(e);
        }
    }

private:
    ViewportRoute m_route;
};

QWidget* HeaderCtrl::CreateWidget(QWidget* parentWidget, DWORD) { return new HostWidget<HeaderView>(parentWidget); }

bool HeaderCtrl::CanAdopt(QWidget* widget) const { return dynamic_cast<HeaderView*>(widget) != nullptr; }

QHeaderView* HeaderCtrl::QtHeader() const { return qobject_cast<QHeaderView*>(GetWidget()); }

const ListModel* HeaderCtrl::Model() const {
    QHeaderView* header = QtHeader();
    return header ? qobject_cast<const ListModel*>(header->model()) : nullptr;
}

int HeaderCtrl::GetItemCount() const {
    QHeaderView* header = QtHeader();
    return header ? header->count() : 0;
}

BOOL HeaderCtrl::GetItemRect(int index, Rect* rect) const {
    QHeaderView* header = QtHeader();
    if (!header || !rect || index < 0 || index >= header->count()) return FALSE;
    // Relative to the scrolled viewport, so it can be negative: with columns 100 wide and scrolled
    // by 30, item 1 spans 70 to 170 and item 0 starts at -30.
    const int left = header->sectionViewportPosition(index);
    *rect = Rect{left, 0, left + header->sectionSize(index), header->height()};
    return TRUE;
}

BOOL HeaderCtrl::GetItem(int index, HDITEM* item) const {
    QHeaderView* header = QtHeader();
    const ListModel* model = Model();
    if (!header || !model || !item || index < 0 || index >= model->ColumnCount()) return FALSE;
    const ListModel::Column& column = model->ColumnAt(index);
    if (item->mask & HDI_TEXT) {
        item->text = item->cchTextMax > 0 ? GbkText::CutToBytes(column.title, item->cchTextMax) : column.title;
    }
    if (item->mask & HDI_FORMAT) item->fmt = column.format & HDF_JUSTIFYMASK;
    if (item->mask & HDI_WIDTH) item->cxy = header->sectionSize(index);
    // The index is the column's logical number, which stays put when columns are moved; the order
    // is the place where it is shown.
    if (item->mask & HDI_ORDER) item->iOrder = header->visualIndex(index);
    return TRUE;
}

void HeaderCtrl::OnPaint(Dc&) { m_nativePaint = true; }

void HeaderCtrl::PaintArea(QPaintEvent* e) {
    auto* view = static_cast<HeaderView*>(QtHeader());
    if (!view) return;
    const HWND self = GetSafeHwnd();
    // Cleared for each paint, so an override of OnPaint that skips the base leaves Qt's look out.
    m_nativePaint = false;
    {
        Dc dc(view->viewport());
        OnEraseBkgnd(dc);
        // An override of OnEraseBkgnd can destroy or replace the window, so OnPaint runs only
        // while the handle still leads to this object and the widget is still this view.
        if (Wnd::FromHandle(self) == this && GetWidget() == view) OnPaint(dc);
        // Ended before NativePaint, which opens a painter of its own: Qt allows one active painter
        // on a widget at a time.
        dc.End();
    }
    if (m_nativePaint && GetWidget() == view) view->NativePaint(e);
}
