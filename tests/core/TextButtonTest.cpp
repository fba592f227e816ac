/*
 * Tests a button that shows only its caption, in one colour for each state, over its parent's
 * background. The fixture places the button on a white window that counts clicks, and the tests
 * grab that window as an image and look at its pixels. Anything not white inside the button's
 * rectangle is therefore caption. Mouse events sent to the button's widget take it through its
 * states, and the colour found in the image is compared with the state the button reports.
 */
#include "TextButton.h"

#include "Dc.h"
#include "Gbk.h"
#include "SkinFixture.h"
#include "TestUtil.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>

namespace {

using testutil::Gbk;
using testutil::SendMouse;

// Paints plain white, so that the caption can be told from the background, and counts the clicks
// the button reports to its parent.
class TextHolder : public Wnd {
public:
    int clicks = 0;

protected:
    BOOL OnEraseBkgnd(Dc& dc) override {
        dc.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
        return TRUE;
    }
    BOOL OnCommand(int, int code) override {
        if (code == int(BN_CLICKED)) ++clicks;
        return TRUE;
    }
};

// Four clearly different colours, so that finding one in the image tells which state was painted.
constexpr COLORREF kNormal = RGB(0, 0, 255);
constexpr COLORREF kHover = RGB(255, 0, 0);
constexpr COLORREF kPressed = RGB(0, 160, 0);
constexpr COLORREF kDisabled = RGB(128, 128, 128);

// qRgb sets the alpha byte to 255; the mask takes it off, so the value compares with plain numbers
// such as 0xFFFFFF.
QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }

LOGFONT CaptionFont(bool underline) {
    LOGFONT lf;
    lf.lfHeight = 14;
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = underline ? 1 : 0;
    const QByteArray face = Gbk("宋体");
    std::memcpy(lf.lfFaceName, face.constData(), size_t(face.size()));
    return lf;
}

class TextButtonTest : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        ASSERT_TRUE(holder.Create(WS_POPUP, Rect{0, 0, 200, 80}, nullptr));
        ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, Rect{20, 20, 120, 50}, &holder, 1010));
        // The button is created with an empty window text; what it draws comes from this member.
        button.m_caption = Gbk("忘记密码");
        const LOGFONT lf = CaptionFont(false);
        EXPECT_EQ(button.SetTextStyle(&lf, kNormal, kHover, kPressed, kDisabled), 1);
        holder.ShowWindow(SW_SHOW);
    }
    // The caption's pixels within the button: any pixel that is not the holder's white.
    QRect InkBounds(const QImage& img) const {
        // Starts as a null rectangle, and uniting that with a pixel gives the pixel itself. With
        // no ink at all it stays null, which the caller has to check.
        QRect bounds;
        for (int y = 20; y < 50; ++y) {
            for (int x = 20; x < 120; ++x) {
                if (Rgb(img, x, y) != 0xFFFFFF) bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    }
    // Looks for an exact match, so blended pixels at the edge of a glyph do not count; one fully
    // covered pixel is enough.
    static bool HasPixel(const QImage& img, QRgb rgb) {
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (Rgb(img, x, y) == rgb) return true;
            }
        }
        return false;
    }
    TextHolder holder;
    TextButton button;
};

}  // namespace

TEST_F(TextButtonTest, SetTextStyleMakesTheFontFromTheDescription) {
    LOGFONT got;
    ASSERT_TRUE(button.GetCaptionFont().GetLogFont(&got));
    EXPECT_EQ(got.lfHeight, 14);
    EXPECT_EQ(got.lfWeight, FW_BOLD);
    EXPECT_EQ(QByteArray(got.lfFaceName), Gbk("宋体"));
    EXPECT_FALSE(button.GetCaptionFont().GetQFont().underline());
    EXPECT_EQ(button.GetTextColor(0), kNormal);
    EXPECT_EQ(button.GetTextColor(3), kDisabled);

    const LOGFONT underlined = CaptionFont(true);
    button.SetTextStyle(&underlined, kNormal, kHover, kPressed, kDisabled);
    EXPECT_TRUE(button.GetCaptionFont().GetQFont().underline());
}

TEST_F(TextButtonTest, TheCaptionIsCentredOverTheParentsBackground) {
    const QImage img = Grab(holder.GetWidget());
    const QFontMetrics fm(button.GetCaptionFont().GetQFont());
    const int width = fm.horizontalAdvance(QString::fromUtf8("忘记密码"));
    // The button is 100 by 30 at (20, 20). A caption 56 wide would start at 20 + (100 - 56) / 2 =
    // 42. The checks below allow a pixel either way across, since glyphs do not fill their advance
    // exactly.
    const int x = 20 + (100 - width) / 2;
    const int y = 20 + (30 - fm.height()) / 2;
    const QRect ink = InkBounds(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), x - 1);
    EXPECT_LE(ink.right(), x + width + 1);
    EXPECT_GE(ink.top(), y);
    EXPECT_LE(ink.bottom(), y + fm.height());
    // Compares the free room on both sides. Ink from 43 to 97 leaves 23 on the left and 119 - 97 =
    // 22 on the right, a difference of 1.
    EXPECT_LE(std::abs((ink.left() - 20) - (120 - 1 - ink.right())), 3) << "about as much room on either side";
    EXPECT_TRUE(Uniform(img, QRect(20, 20, 100, 3), 0xFFFFFF)) << "no face is painted";
    EXPECT_TRUE(HasPixel(img, ToRgb(kNormal)));
}

TEST_F(TextButtonTest, TheCaptionTakesTheColourOfTheState) {
    QWidget* w = button.GetWidget();
    // The steps build on each other and must run in this order: the release ends the press before
    // it. After the release the state is 0 and not 1, although the pointer has not left the
    // button.
    struct Step {
        const char* what;
        QEvent::Type type;
        Qt::MouseButtons buttons;
        int state;
        COLORREF color;
    } steps[] = {
        {"mouse enters", QEvent::MouseMove, Qt::NoButton, 1, kHover},
        {"pressed", QEvent::MouseButtonPress, Qt::LeftButton, 2, kPressed},
        {"released", QEvent::MouseButtonRelease, Qt::NoButton, 0, kNormal},
    };
    const COLORREF all[] = {kNormal, kHover, kPressed, kDisabled};
    for (const Step& s : steps) {
        SendMouse(w, s.type, {10, 10}, s.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, s.buttons);
        EXPECT_EQ(button.GetState(), s.state) << s.what;
        const QImage img = Grab(holder.GetWidget());
        // Each of the four colours is looked for, so a trace of another state's colour fails as
        // well as a missing one.
        for (COLORREF c : all) EXPECT_EQ(HasPixel(img, ToRgb(c)), c == s.color) << s.what;
    }
    EXPECT_EQ(holder.clicks, 1);
    // The hover flag is kept apart from the state: it is still 1 after the release has brought the
    // state to 0, until ClearHover resets it.
    EXPECT_EQ(button.HoverFlag(), 1);
    button.ClearHover();
    EXPECT_EQ(button.HoverFlag(), 0);

    button.EnableWindow(FALSE);
    const QImage img = Grab(holder.GetWidget());
    EXPECT_EQ(button.GetState(), 3);
    EXPECT_TRUE(HasPixel(img, ToRgb(kDisabled))) << "a disabled text button still shows its caption";
    EXPECT_FALSE(HasPixel(img, ToRgb(kNormal)));
}
