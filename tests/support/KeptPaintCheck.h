#pragma once
// Checks that controls keeping the picture of their last paint show what painting them anew
// shows. Header-only: it needs the platform layer, which only the suites that include it link.
#include "Dc.h"
#include "KeptPicture.h"
#include "TestUtil.h"
#include "Wnd.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace testutil {

// A window of one colour beneath the controls; tests change the colour.
class ColourGround : public Wnd {
public:
    COLORREF color = RGB(255, 255, 255);

protected:
    BOOL OnEraseBkgnd(Dc& dc) override {
        dc.FillSolidRect(GetClientRect(), color);
        return TRUE;
    }
};

// Paints a shown window after each change a test makes. The first paint after a change (where a
// picture kept from before would show) and a later one must both equal a paint with nothing
// kept, and the later one must reuse the pictures of all `keepers` controls.
class KeptPaintCheck {
public:
    KeptPaintCheck(QWidget* top, int keepers) : m_top(top), m_keepers(keepers) { m_shown = Paint("first shown"); }

    // The window painted all three ways; returns the pixels painted anew.
    QImage Paint(const char* when) {
        m_top->repaint();
        const QImage first = ShownPixels(m_top);
        const int reused = KeptPicture::Reused();
        m_top->repaint();
        const QImage again = ShownPixels(m_top);
        EXPECT_EQ(KeptPicture::Reused() - reused, m_keepers) << when << ": every control kept its picture";
        KeptPicture::SetEnabled(false);
        m_top->repaint();
        const QImage anew = ShownPixels(m_top);
        KeptPicture::SetEnabled(true);
        EXPECT_EQ(anew.size(), m_top->size()) << when;
        EXPECT_TRUE(first == anew) << when << ": the first paint";
        EXPECT_TRUE(again == anew) << when << ": a later paint";
        return anew;
    }

    // A change that must show: painted as above and different from the picture before it.
    void Changed(const char* when) {
        const QImage now = Paint(when);
        EXPECT_FALSE(now == m_shown) << when << " changes the picture";
        m_shown = now;
    }

    // A change that may or may not show; its picture becomes the one the next change is held to.
    void Repainted(const char* when) { m_shown = Paint(when); }

    const QImage& Shown() const { return m_shown; }

private:
    QWidget* m_top;
    int m_keepers;
    QImage m_shown;
};

}  // namespace testutil
