#pragma once
// The emoticon picker: a borderless pop-up showing the whole sheet above the chat room's
// emoticon button. The cell under the mouse gets a black frame and its tip as tooltip; a press
// and release on the same cell ends the picker with IDOK and the tip's code ("/1003") as the
// result. Enter ends it with IDOK and an empty result, Esc with IDCANCEL.
#include "Dialog.h"
#include "DialogTemplate.h"
#include "EmotionSheet.h"

#include <QByteArray>
#include <QList>

class Comm_Emotion : public Dialog {
public:
    static const DialogTemplate kTemplate;  // 289

    explicit Comm_Emotion(Wnd* parent = nullptr);

    Rect m_placement;  // screen coordinates, set before DoModal
    int m_hover = -1;
    QList<QByteArray> m_tips;
    EmotionSheet::Grid m_grid;
    int m_pressed = -1;
    QByteArray m_result;

    // The tooltip text now shown for the picker (its tool's text), as the user sees it.
    QString ToolTipText() const;
    // Repaints done so far (a move within one cell repaints nothing).
    int RepaintCount() const { return m_repaints; }

    void OnMouseMove(UINT flags, Point pt) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    int m_repaints = 0;
};
