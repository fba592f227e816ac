/*
 * Maps mouse positions to cells of the emoticon sheet and ends with the code of the chosen cell.
 * One cell index serves both the grid, for the frame's position, and the tip list, for the tooltip
 * and the code. The caller must set m_placement before the dialog starts, because OnInitDialog
 * moves the window there.
 */
#include "Comm_Emotion.h"

#include "Dc.h"
#include "GbkText.h"

#include <QToolTip>
#include <QWidget>


const DialogTemplate Comm_Emotion::kTemplate{289, WS_POPUP, "宋体", 9, 0, 0, 100, 60, "", {}};

Comm_Emotion::Comm_Emotion(Wnd* parent) : Dialog(kTemplate, parent) {}

BOOL Comm_Emotion::OnInitDialog() {
    Dialog::OnInitDialog();
    m_grid = EmotionSheet::ReadGrid();
    if (m_grid.cellWidth == -1 || m_grid.cellHeight == -1) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // An unusable grid asks for no tips, and OnEraseBkgnd checks the same condition before it
    // divides by the grid's column count.
    m_tips = EmotionSheet::ReadTips(m_grid.IsUsable() ? m_grid.CellCount() : 0);
    GetWidget()->setToolTip(QStringLiteral("选择表情"));
    MoveWindow(m_placement, TRUE);
    return TRUE;
}

QString Comm_Emotion::ToolTipText() const { return GetWidget() ? GetWidget()->toolTip() : QString(); }

BOOL Comm_Emotion::OnEraseBkgnd(Dc& dc) {
    const QImage sheet = EmotionSheet::LoadPicture();
    if (sheet.isNull()) return TRUE;
    dc.BitBlt(0, 0, sheet.width(), sheet.height(), sheet, 0, 0);
    if (m_hover != -1 && m_grid.IsUsable()) {
        // With 10 cells in a row of 24 by 24 pixels, cell 23 is column 3 of row 2, so its frame
        // starts at (72, 48). The far edges lie at width - 1 and height - 1, which keeps the frame
        // inside the cell.
        const int x = (m_hover % m_grid.horizontal) * m_grid.cellWidth;
        const int y = (m_hover / m_grid.horizontal) * m_grid.cellHeight;
        dc.MoveTo(x, y);
        dc.LineTo(x + m_grid.cellWidth - 1, y);
        dc.LineTo(x + m_grid.cellWidth - 1, y + m_grid.cellHeight - 1);
        dc.LineTo(x, y + m_grid.cellHeight - 1);
        dc.LineTo(x, y);
    }
    return TRUE;
}

void Comm_Emotion::OnMouseMove(UINT flags, Point pt) {
    const int cell = EmotionSheet::CellAt(m_grid, pt);
    // Outside the cells the last frame and tip stay.
    if (cell != -1 && cell != m_hover) {
        m_hover = cell;
        const QString tip = cell < m_tips.size() ? GbkText::ToUnicode(m_tips[cell]) : QString();
        if (QWidget* w = GetWidget()) {
            w->setToolTip(tip);
            if (w->isVisible()) {
                // The old tip is hidden first, so that a cell without a tip does not go on showing
                // its neighbour's.
                QToolTip::hideText();
                if (!tip.isEmpty()) QToolTip::showText(w->mapToGlobal(QPoint(pt.x, pt.y)), tip, w);
            }
        }
        ++m_repaints;
        Invalidate(TRUE);
    }
    Dialog::OnMouseMove(flags, pt);
}

void Comm_Emotion::OnLButtonDown(UINT flags, Point pt) {
    const int cell = EmotionSheet::CellAt(m_grid, pt);
    if (cell != -1) m_pressed = cell;
    Dialog::OnLButtonDown(flags, pt);
}

void Comm_Emotion::OnLButtonUp(UINT flags, Point pt) {
    const int cell = EmotionSheet::CellAt(m_grid, pt);
    // A press on cell 5 released on cell 6 picks nothing. The result is stored before EndDialog,
    // ready for the caller once the dialog closes.
    if (cell != -1 && cell == m_pressed) {
        const QByteArray tip = cell < m_tips.size() ? m_tips[cell] : QByteArray();
        m_result = EmotionSheet::CodeFromTip(tip);
        EndDialog(IDOK);
    }
    Dialog::OnLButtonUp(flags, pt);
}
