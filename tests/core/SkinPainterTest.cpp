#include "SkinPainter.h"

#include "Brush.h"
#include "Dc.h"
#include "Gbk.h"
#include "SkinFixture.h"
#include "TestUtil.h"
#include "Wnd.h"

#include <QDir>
#include <QImage>

namespace {

using testutil::Gbk;

constexpr QRgb kGrey = 0xCBCBCB;
constexpr QRgb kLine = 0x676767;
constexpr QRgb kWhite = 0xFFFFFF;

// A window of the given client size, never shown: the painters only ask for its client area.
struct Window {
    Wnd wnd;
    Window(int w, int h) { EXPECT_TRUE(wnd.Create(WS_POPUP, Rect{0, 0, w, h}, nullptr)); }
};

QImage Canvas(int w, int h, QRgb fill = 0x123456) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// The pixels where two paintings differ.
QRect DiffBounds(const QImage& a, const QImage& b) {
    QRect bounds;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// A w x h window's frame painted by `paint` onto a fresh canvas; `result` gets its answer.
QImage PaintFrame(BOOL (*paint)(Dc&, Wnd*, const QByteArray&), int w, int h, const QByteArray& title, BOOL* result) {
    Window win(w, h);
    QImage img = Canvas(w, h);
    Dc dc(&img);
    const BOOL r = paint(dc, &win.wnd, title);
    if (result) *result = r;
    dc.End();
    return img;
}

QImage PaintDialog(int w, int h, const QByteArray& title, BOOL* result = nullptr) {
    return PaintFrame(&SkinPainter::PaintDialogFrame, w, h, title, result);
}

QImage PaintModule(int w, int h, const QByteArray& title, BOOL* result = nullptr) {
    return PaintFrame(&SkinPainter::PaintModuleFrame, w, h, title, result);
}

using SkinPainterTest = SkinFixture;

}  // namespace

TEST_F(SkinPainterTest, DialogFrameOf300By200) {
    BOOL ok = FALSE;
    const QImage img = PaintDialog(300, 200, Gbk("修改密码:"), &ok);
    EXPECT_TRUE(ok);
    img.save(QDir(testutil::ArtefactDir()).filePath("SkinPainter-dialog-frame.png"));

    // The 10-pixel grey margin, the dark line, white inside from (11, 11) to (289, 189).
    EXPECT_TRUE(Uniform(img, QRect(0, 0, 300, 10), kGrey));
    EXPECT_TRUE(Uniform(img, QRect(0, 190, 300, 10), kGrey));
    EXPECT_TRUE(Uniform(img, QRect(0, 0, 10, 200), kGrey));
    EXPECT_TRUE(Uniform(img, QRect(290, 0, 10, 200), kGrey));
    EXPECT_TRUE(Uniform(img, QRect(10, 10, 280, 1), kLine));
    EXPECT_TRUE(Uniform(img, QRect(10, 189, 280, 1), kLine));
    EXPECT_TRUE(Uniform(img, QRect(10, 10, 1, 180), kLine));
    EXPECT_TRUE(Uniform(img, QRect(289, 10, 1, 180), kLine));

    // The colour line and the title band stretched across the inner width at their own heights.
    const QImage line = SkinLibrary::Bitmap("IDB_DLG_COLORLINE");
    const QImage band = SkinLibrary::Bitmap("IDB_DLG_COLORTITLE");
    const int top = 11 + line.height() + band.height();
    EXPECT_TRUE(ShowsStretched(img, 11, 11, 278, line.height(), line));
    EXPECT_TRUE(Uniform(img, QRect(11, top, 278, 189 - top), kWhite)) << "white below the band down to (289, 189)";
    for (int y = 0; y < band.height(); ++y) {
        EXPECT_EQ(Rgb(img, 11, 11 + line.height() + y), band.pixel(0, y) & 0xFFFFFF) << "band row " << y;
        EXPECT_EQ(Rgb(img, 288, 11 + line.height() + y), band.pixel(band.width() - 1, y) & 0xFFFFFF);
    }

    // The title starts at (31, 21).
    const QRect title = DiffBounds(img, PaintDialog(300, 200, QByteArray()));
    ASSERT_FALSE(title.isNull());
    EXPECT_GE(title.left(), 31);
    EXPECT_LE(title.left(), 33);
    EXPECT_GE(title.top(), 21);
    EXPECT_LE(title.top(), 24);
    EXPECT_LE(title.bottom(), 21 + 14) << "one line of the 12-pixel font";
}

TEST_F(SkinPainterTest, DialogFrameWithoutItsBitmapsPaintsOnlyTheGreyAndWhite) {
    SkinLibrary::Unload();
    BOOL ok = TRUE;
    const QImage img = PaintDialog(300, 200, Gbk("提示"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Uniform(img, QRect(0, 0, 300, 10), kGrey));
    EXPECT_TRUE(Uniform(img, QRect(10, 10, 280, 1), kLine));
    EXPECT_TRUE(Uniform(img, QRect(11, 11, 278, 178), kWhite)) << "no band, no title";
}

TEST_F(SkinPainterTest, ModuleFramePiecesTitleAndBrand) {
    const int W = 900, H = 600;
    BOOL ok = FALSE;
    const QImage img = PaintModule(W, H, Gbk("票据管理"), &ok);
    EXPECT_TRUE(ok);
    img.save(QDir(testutil::ArtefactDir()).filePath("SkinPainter-module-frame.png"));

    const QImage lt = SkinLibrary::Bitmap("IDB_SUB_L_T_BK");
    const QImage lm = SkinLibrary::Bitmap("IDB_SUB_L_M_BK");
    const QImage lb = SkinLibrary::Bitmap("IDB_SUB_L_B_BK");
    const QImage tl = SkinLibrary::Bitmap("IDB_SUB_T_L_BK");
    const QImage tm = SkinLibrary::Bitmap("IDB_SUB_T_M_BK");
    const QImage bm = SkinLibrary::Bitmap("IDB_SUB_B_M_BK");
    const QImage rt = SkinLibrary::Bitmap("IDB_SUB_R_T_BK");
    const QImage rm = SkinLibrary::Bitmap("IDB_SUB_R_M_BK");
    const QImage rb = SkinLibrary::Bitmap("IDB_SUB_R_B_BK");
    const QImage brand = SkinLibrary::Bitmap("IDB_MY_BRAND");

    // Pieces drawn later cover earlier ones: the bottom and right borders are whole.
    EXPECT_TRUE(Shows(img, W - rt.width(), 0, rt));
    EXPECT_TRUE(Shows(img, W - rb.width(), H - rb.height(), rb));
    EXPECT_TRUE(ShowsStretched(img, W - rm.width(), rt.height(), rm.width(), H - rt.height() - rb.height(), rm));
    EXPECT_TRUE(ShowsStretched(img, 0, H - bm.height(), W - rb.width(), bm.height(), bm));
    // The left side above the bottom border.
    EXPECT_TRUE(Shows(img, 0, 0, lt.copy(0, 0, lt.width(), std::min(lt.height(), H - bm.height()))));
    EXPECT_TRUE(ShowsStretched(img, 0, lt.height(), lm.width(), H - lt.height() - std::max(lb.height(), bm.height()), lm));
    EXPECT_TRUE(Shows(img, W - tl.height() - brand.width(), tl.height() - brand.height(), brand))
        << "the brand's right edge at W - h, its bottom at h";
    // The top border right of the title piece (left of the brand and the right corner).
    const int restX = lt.width() + tl.width();
    EXPECT_TRUE(ShowsStretched(img, restX, 0, 40, tm.height(), tm));
    // White inside.
    EXPECT_EQ(Rgb(img, W / 2, H / 2), kWhite);

    // The title ends 3 pixels before the right end of the title piece, at y = 6.
    const QRect title = DiffBounds(img, PaintModule(W, H, QByteArray()));
    ASSERT_FALSE(title.isNull());
    EXPECT_LE(title.right(), restX - 3);
    EXPECT_GE(title.right(), restX - 3 - 3);
    EXPECT_GE(title.top(), 6);
    EXPECT_LE(title.top(), 9);
    EXPECT_GE(title.left(), lt.width());
}

TEST_F(SkinPainterTest, ModuleInnerRectIsInsideTheSideBitmaps) {
    Rect inner;
    ASSERT_TRUE(SkinPainter::GetModuleInnerRect(Rect{0, 0, 1000, 700}, &inner));
    const QSize l = SkinLibrary::BitmapSize("IDB_SUB_L_M_BK");
    const QSize t = SkinLibrary::BitmapSize("IDB_SUB_T_M_BK");
    const QSize r = SkinLibrary::BitmapSize("IDB_SUB_R_M_BK");
    const QSize b = SkinLibrary::BitmapSize("IDB_SUB_B_M_BK");
    EXPECT_EQ(inner, (Rect{l.width(), t.height(), 1000 - r.width(), 700 - b.height()}));
    // As the skin is drawn: 6 at the sides, the 66-pixel top band, 4 at the bottom.
    EXPECT_EQ(inner, (Rect{6, 66, 994, 696}));
}

TEST_F(SkinPainterTest, ASkinWithoutTheRightBorderGivesNoInnerRect) {
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_NO_SUB_R_M_RCC)));
    ASSERT_FALSE(SkinLibrary::Bitmap("IDB_SUB_L_M_BK").isNull()) << "the other pieces are there";
    Rect inner{1, 2, 3, 4};
    EXPECT_FALSE(SkinPainter::GetModuleInnerRect(Rect{0, 0, 1000, 700}, &inner));
    EXPECT_EQ(inner, (Rect{1, 2, 3, 4})) << "left as it was";
    BOOL ok = TRUE;
    PaintModule(400, 300, Gbk("票据管理"), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(SkinPainterTest, ShadowBoxOn800By600) {
    for (const Rect& rect : {Rect{0, 0, 800, 600}, Rect{300, 200, 800, 600}}) {
        QImage img = Canvas(820, 620, 0x808080);
        Dc dc(&img);
        EXPECT_TRUE(SkinPainter::DrawShadowBox(dc, rect));
        dc.End();
        constexpr QRgb black = 0x000000, grey = 0x808080;
        // The box from (49, 29) to (751, 571): its outline black, white inside.
        EXPECT_TRUE(Uniform(img, QRect(49, 29, 702, 1), black));
        EXPECT_TRUE(Uniform(img, QRect(49, 570, 702, 1), black));
        EXPECT_TRUE(Uniform(img, QRect(49, 29, 1, 542), black));
        EXPECT_TRUE(Uniform(img, QRect(750, 29, 1, 542), black));
        EXPECT_TRUE(Uniform(img, QRect(50, 30, 700, 540), kWhite)) << "filled with the current brush";
        EXPECT_EQ(Rgb(img, 48, 28), grey);
        // The shadow: three columns from y = 31, three rows from x = 51, reaching (753, 573).
        EXPECT_TRUE(Uniform(img, QRect(751, 31, 3, 542), black));
        EXPECT_TRUE(Uniform(img, QRect(51, 571, 702, 2), black));
        EXPECT_TRUE(Uniform(img, QRect(51, 573, 703, 1), black));
        EXPECT_TRUE(Uniform(img, QRect(751, 29, 3, 2), grey)) << "the shadow starts 2 below the top";
        EXPECT_TRUE(Uniform(img, QRect(49, 571, 2, 3), grey)) << "and 2 right of the left edge";
        EXPECT_EQ(Rgb(img, 754, 573), grey);
        EXPECT_EQ(Rgb(img, 753, 574), grey);
        EXPECT_EQ(Rgb(img, 754, 572), grey);
    }

    // The current brush fills the box.
    QImage img = Canvas(400, 300);
    Dc dc(&img);
    Brush yellow(RGB(255, 255, 0));
    dc.SelectObject(&yellow);
    SkinPainter::DrawShadowBox(dc, Rect{0, 0, 400, 300});
    dc.End();
    EXPECT_EQ(Rgb(img, 200, 150), 0xFFFF00u);
}
