#pragma once
// Tests that paint with the skin: the delivered skin is loaded for each test and again after a
// test that swapped it.
#include "SkinLibrary.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

class SkinFixture : public ::testing::Test {
public:
    static QString SkinPath() { return QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc"); }

    void SetUp() override { ASSERT_TRUE(SkinLibrary::Load(SkinPath())); }
    void TearDown() override { SkinLibrary::Load(SkinPath()); }

    // The widget as it shows on screen, one pixel per pixel, in RGB32.
    static QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QRgb Rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
    // True when the area of `img` at (x, y) shows `part` pixel for pixel.
    static bool Shows(const QImage& img, int x, int y, const QImage& part) {
        for (int py = 0; py < part.height(); ++py) {
            for (int px = 0; px < part.width(); ++px) {
                if ((img.pixel(x + px, y + py) & 0xFFFFFF) != (part.pixel(px, py) & 0xFFFFFF)) return false;
            }
        }
        return true;
    }
    // True when the area of `img` at (x, y), w x h, shows `src` stretched to that size (each
    // pixel taken from the source pixel under it, give or take one for the rounding).
    static bool ShowsStretched(const QImage& img, int x, int y, int w, int h, const QImage& src) {
        for (int ty = 0; ty < h; ++ty) {
            for (int tx = 0; tx < w; ++tx) {
                const int sx = tx * src.width() / w;
                const int sy = ty * src.height() / h;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy) {
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int px = sx + dx, py = sy + dy;
                        if (px < 0 || py < 0 || px >= src.width() || py >= src.height()) continue;
                        found = (src.pixel(px, py) & 0xFFFFFF) == (img.pixel(x + tx, y + ty) & 0xFFFFFF);
                    }
                }
                if (!found) return false;
            }
        }
        return true;
    }
    // True when every pixel of the area is `rgb`.
    static bool Uniform(const QImage& img, const QRect& area, QRgb rgb) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if ((img.pixel(x, y) & 0xFFFFFF) != (rgb & 0xFFFFFF)) return false;
            }
        }
        return true;
    }
};
