// A window's scroll bars paint exactly what the application's style paints for the same bar,
// though each look is kept as a picture and copied in bands.
#include "WindowScrollBars.h"

#include "Wnd.h"

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QScrollBar* WindowBar(Wnd& host, Qt::Orientation orientation) {
    for (QScrollBar* bar : host.GetWidget()->findChildren<QScrollBar*>()) {
        if (bar->orientation() == orientation) return bar;
    }
    return nullptr;
}

// The same bar, a plain one painted by the application's style.
QImage PlainShot(const QScrollBar& bar) {
    QScrollBar plain(bar.orientation(), bar.parentWidget());
    plain.setRange(bar.minimum(), bar.maximum());
    plain.setPageStep(bar.pageStep());
    plain.setSingleStep(bar.singleStep());
    plain.setValue(bar.value());
    plain.setGeometry(bar.geometry());
    return plain.grab().toImage();
}

}  // namespace

TEST(WindowScrollBars, BarsPaintWhatTheStylePaintsAtEveryPosition) {
    Wnd host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 400, 700}, nullptr));
    WindowScrollBars bars;
    bars.Create(&host, [](int, int maxPos) { return std::max(20, maxPos / 3); });
    bars.SetScrollRange(SB_VERT, 0, 590);
    bars.SetScrollRange(SB_HORZ, 0, 416);
    QScrollBar* vertical = WindowBar(host, Qt::Vertical);
    QScrollBar* horizontal = WindowBar(host, Qt::Horizontal);
    ASSERT_TRUE(vertical && horizontal);
    ASSERT_GT(vertical->height(), 600) << "long enough to be painted in many bands";
    ASSERT_GT(horizontal->width(), 300);

    // Each position twice: the second time the kept picture is copied.
    for (const int pos : {0, 0, 200, 200, 590, 0}) {
        bars.SetScrollPos(SB_VERT, pos);
        bars.SetScrollPos(SB_HORZ, std::min(pos, 416));
        for (QScrollBar* bar : {vertical, horizontal}) {
            const QImage shot = bar->grab().toImage();
            const QImage plain = PlainShot(*bar);
            ASSERT_EQ(shot.size(), plain.size());
            EXPECT_TRUE(shot == plain) << "position " << pos << ", " << (bar == vertical ? "vertical" : "horizontal");
            // Opaque throughout: the kept picture copied over any background gives these pixels.
            bool opaque = true;
            for (int y = 0; y < shot.height() && opaque; ++y) {
                for (int x = 0; x < shot.width() && opaque; ++x) opaque = qAlpha(shot.pixel(x, y)) == 255;
            }
            EXPECT_TRUE(opaque) << "position " << pos;
        }
    }
    // Another position is another picture.
    bars.SetScrollPos(SB_VERT, 0);
    const QImage top = vertical->grab().toImage();
    bars.SetScrollPos(SB_VERT, 590);
    EXPECT_FALSE(vertical->grab().toImage() == top);
}
