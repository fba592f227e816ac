/*
 * Checks an image list end to end: a strip of equal cells is cut into images, one colour becomes
 * transparent, and the images are drawn through a device context onto a picture whose pixels are
 * read back. Create must come before Add, because it fixes the cell size the strip is cut by.
 */
#include "ImageList.h"

#include "Dc.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ImageList, MaskColourLeftOutAndStripsCut) {
    ImageList list;
    EXPECT_EQ(list.Add(QImage(16, 16, QImage::Format_RGB32), RGB(255, 255, 255)), -1) << "not created yet";
    ASSERT_TRUE(list.Create(11, 11));
    // Two cells side by side: yellow (the mask 0x00FFFF) around a blue dot, then a red one.
    QImage strip(22, 11, QImage::Format_RGB32);
    strip.fill(qRgb(255, 255, 0));
    // Pixel (16, 5) lies in the second 11-pixel cell at x = 16 - 11 = 5, so both dots are read at
    // (5, 5) of their own image.
    strip.setPixel(5, 5, qRgb(0, 0, 255));
    strip.setPixel(16, 5, qRgb(255, 0, 0));
    EXPECT_EQ(list.Add(strip, 0x00FFFF), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.GetImageSize(), (Size{11, 11}));
    EXPECT_EQ(qAlpha(list.Image(0).pixel(0, 0)), 0) << "the mask colour is transparent";
    EXPECT_EQ(list.Image(0).pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(list.Image(1).pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_TRUE(list.Image(2).isNull());
    EXPECT_FALSE(list.Add(QImage(), 0) >= 0);

    // Drawn over a green background: only the dot changes it.
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(qRgb(0, 255, 0));
    {
        Dc dc(&target);
        EXPECT_TRUE(list.Draw(&dc, 0, Point{3, 4}));
        EXPECT_FALSE(list.Draw(&dc, 7, Point{0, 0}));
    }
    // The dot at (5, 5) drawn at (3, 4) lands on (8, 9).
    EXPECT_EQ(target.pixel(8, 9), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(3, 4), qRgb(0, 255, 0));

    const ImageList fromImages = ImageList::FromImages({strip.copy(0, 0, 11, 11)}, 0x00FFFF, 11, 11);
    EXPECT_EQ(fromImages.GetImageCount(), 1);
    EXPECT_FALSE(fromImages.Pixmap(0).isNull());
}
