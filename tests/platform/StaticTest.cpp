/*
 * Checks how Static maps its styles onto Qt widgets, then that labels which keep a picture of
 * themselves look no different from labels painted anew. The first tests create controls under a
 * host window and inspect the QLabel, QFrame or QGroupBox behind them. The later ones paint a real
 * window over a ground whose colour and line the test changes, and compare pixels with keeping
 * switched on and off. That switch, KeptPicture::SetEnabled, belongs to the whole program and not
 * to a label, so the tests turn it on again when done.
 */
#include "Static.h"

#include "Dc.h"
#include "Gbk.h"
#include "KeptPaintCheck.h"
#include "KeptPicture.h"
#include "TestUtil.h"

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

namespace {

using testutil::Gbk;

struct StaticFixture {
    Wnd host;
    StaticFixture() { host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr); }
};

}  // namespace

TEST(Static, LabelsAlignWrapAndShowTextAsIs) {
    struct Case {
        DWORD style;
        Qt::Alignment align;
        bool wrap;
    } cases[] = {
        {SS_LEFT, Qt::AlignLeft, true},
        {SS_CENTER, Qt::AlignHCenter, true},
        {SS_RIGHT, Qt::AlignRight, true},
        {SS_LEFTNOWORDWRAP, Qt::AlignLeft, false},
    };
    for (const Case& c : cases) {
        StaticFixture f;
        Static label;
        ASSERT_TRUE(label.Create(Gbk("<b>户号</b>"), WS_VISIBLE | c.style, Rect{10, 10, 100, 30}, &f.host, 1011));
        auto* q = qobject_cast<QLabel*>(label.GetWidget());
        ASSERT_NE(q, nullptr);
        // The mask leaves only the horizontal part, since the label's alignment may also carry a
        // vertical one.
        EXPECT_EQ(q->alignment() & Qt::AlignHorizontal_Mask, c.align);
        EXPECT_EQ(q->wordWrap(), c.wrap);
        EXPECT_EQ(q->textFormat(), Qt::PlainText) << "texts from the server are never markup";
        EXPECT_EQ(label.GetWindowText(), Gbk("<b>户号</b>"));
        // The leading spaces and the %d have to arrive unchanged: the text is shown as given, not
        // trimmed or used as a format.
        label.SetWindowText(Gbk("  %d个用户"));
        EXPECT_EQ(q->text(), QString::fromUtf8("  %d个用户"));
    }
}

TEST(Static, LinesFramesAndGroupBoxes) {
    StaticFixture f;
    Static line, vline, frame, sunken, group;
    ASSERT_TRUE(line.Create("", WS_VISIBLE | SS_ETCHEDHORZ, Rect{0, 0, 100, 2}, &f.host));
    ASSERT_TRUE(vline.Create("", WS_VISIBLE | SS_ETCHEDVERT, Rect{0, 0, 2, 100}, &f.host));
    ASSERT_TRUE(frame.Create("", WS_VISIBLE | SS_BLACKFRAME, Rect{0, 0, 50, 50}, &f.host));
    ASSERT_TRUE(sunken.Create("", WS_VISIBLE | SS_SUNKEN, Rect{0, 0, 50, 50}, &f.host));
    EXPECT_EQ(qobject_cast<QFrame*>(line.GetWidget())->frameShape(), QFrame::HLine);
    EXPECT_EQ(qobject_cast<QFrame*>(line.GetWidget())->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(qobject_cast<QFrame*>(vline.GetWidget())->frameShape(), QFrame::VLine);
    EXPECT_EQ(qobject_cast<QFrame*>(frame.GetWidget())->frameShape(), QFrame::Box);
    EXPECT_EQ(qobject_cast<QFrame*>(sunken.GetWidget())->frameShape(), QFrame::Panel);

    // The constructor argument alone makes this a group box; the style passed to Create says
    // nothing of it. Its text becomes the title of the QGroupBox.
    Static box(true);
    ASSERT_TRUE(box.Create(Gbk("查询条件"), WS_VISIBLE, Rect{0, 0, 150, 80}, &f.host, 1050));
    EXPECT_TRUE(box.IsGroupBox());
    EXPECT_EQ(qobject_cast<QGroupBox*>(box.GetWidget())->title(), QString::fromUtf8("查询条件"));
    EXPECT_EQ(box.GetWindowText(), Gbk("查询条件"));
    EXPECT_FALSE(line.IsGroupBox());
}

TEST(Static, StaticsTakeNoMouseAndNoTabFocus) {
    StaticFixture f;
    Static label;
    ASSERT_TRUE(label.Create("x", WS_VISIBLE, Rect{0, 0, 50, 20}, &f.host, 1000));
    // With this attribute a press over the label goes to the window beneath, as if the label were
    // not there.
    EXPECT_TRUE(label.GetWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(label.GetWidget()->focusPolicy(), Qt::NoFocus);
}

namespace {

// A window under labels whose colour the test changes, with a line across it.
class LabelGround : public testutil::ColourGround {
public:
    int lineY = -1;  // a line across the window beneath the labels, when >= 0

protected:
    BOOL OnEraseBkgnd(Dc& dc) override {
        ColourGround::OnEraseBkgnd(dc);
        // Drawn after the base class has painted the ground, which would otherwise cover it. The
        // line is two pixels high: with lineY at 15 it fills rows 15 and 16.
        if (lineY >= 0) dc.FillSolidRect(Rect{0, lineY, 320, lineY + 2}, RGB(0, 128, 0));
        return TRUE;
    }
};

}  // namespace

// Labels show the picture they keep only where painting them anew shows the same pixels: after
// each change of text, colour, state, font, size, place or what lies beneath, the first paint
// and the ones after it equal a paint with nothing kept.
TEST(Static, KeptLabelPicturesShowWhatPaintingTheLabelAnewShows) {
    LabelGround ground;
    ASSERT_TRUE(ground.Create(WS_POPUP, Rect{0, 0, 320, 200}, nullptr));
    struct LabelCase {
        const char* text;
        DWORD style;
        Rect rect;
    };
    const std::array<LabelCase, 6> labelCases{{
        {"户号", SS_LEFT, Rect{10, 10, 70, 28}},
        {"用户名称 and a name long enough to wrap", SS_CENTER, Rect{10, 35, 150, 70}},
        {"装表位置:", SS_RIGHT, Rect{160, 10, 300, 28}},
        {"水表编号 1234567890 cut at the label's edge", SS_LEFTNOWORDWRAP, Rect{160, 35, 300, 53}},
        {"电话", SS_LEFT | SS_CENTERIMAGE, Rect{10, 80, 120, 110}},
        {"手机", SS_LEFT | SS_SUNKEN, Rect{160, 80, 260, 100}},
    }};
    std::array<Static, labelCases.size()> labels;
    for (size_t i = 0; i < labels.size(); ++i) {
        ASSERT_TRUE(labels[i].Create(Gbk(labelCases[i].text), WS_VISIBLE | labelCases[i].style, labelCases[i].rect, &ground,
                                     int(1000 + i)));
    }
    Static mnemonic;  // painted by the label itself
    ASSERT_TRUE(mnemonic.Create(Gbk("查询&Q"), WS_VISIBLE, Rect{10, 120, 100, 138}, &ground, 1010));
    QWidget* top = ground.GetWidget();
    top->show();
    // The window has to be on screen before its pixels are compared, as Qt does not paint a window
    // that is not exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

    // The count is 6, for the labels in the array; the mnemonic label is left out of it because it
    // keeps no picture.
    testutil::KeptPaintCheck check(top, int(labels.size()));

    labels[0].SetWindowText(Gbk("户名"));
    check.Changed("another text");
    auto* coloured = qobject_cast<QLabel*>(labels[1].GetWidget());
    QPalette palette = coloured->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    coloured->setPalette(palette);
    check.Changed("another colour");
    labels[2].EnableWindow(FALSE);
    check.Changed("disabled");
    QFont bigger = labels[3].GetWidget()->font();
    // A font sized in points reports a pixel size of -1, and adding to that would give no usable
    // size, so 18 is taken instead.
    bigger.setPixelSize(bigger.pixelSize() > 0 ? bigger.pixelSize() + 4 : 18);
    labels[3].GetWidget()->setFont(bigger);
    check.Changed("another font");
    labels[4].MoveWindow(10, 80, 140, 40);
    check.Changed("another size");
    // The size stays 100 by 20 and only the place differs, so this step tests the move on its own.
    labels[5].MoveWindow(170, 130, 100, 20);
    check.Changed("another place");
    ground.color = RGB(230, 240, 255);
    check.Changed("another colour beneath");
    ground.lineY = 15;
    check.Changed("a line beneath");
    // The line now fills rows 17 and 18, still across the labels that span rows 10 to 28. Colours
    // and sizes are as before, so only a look at the pixels beneath tells that a kept picture is
    // out of date.
    ground.lineY = 17;
    check.Changed("the line beneath moved");

    // Part of the window painted: the kept pictures are clipped as the labels' painting is.
    KeptPicture::SetEnabled(false);
    top->repaint();
    KeptPicture::SetEnabled(true);
    ground.color = RGB(255, 255, 230);
    top->repaint(QRect(0, 0, 60, 200));
    const QImage partKept = testutil::ShownPixels(top);
    ground.color = RGB(230, 240, 255);
    KeptPicture::SetEnabled(false);
    top->repaint();
    ground.color = RGB(255, 255, 230);
    top->repaint(QRect(0, 0, 60, 200));
    const QImage partAnew = testutil::ShownPixels(top);
    KeptPicture::SetEnabled(true);
    EXPECT_TRUE(partKept == partAnew) << "a window painted in part";
    // Guards the comparison above: two windows in which nothing had changed would be equal as
    // well.
    EXPECT_FALSE(partAnew == check.Shown()) << "the part painted shows the new colour";
}

// A label cut off by its parent keeps only the part it painted: once the parent grows, over the
// same colour and with the same look, it paints the rest too.
TEST(Static, KeptLabelPictureOfAPaintInPartIsNotShownWhole) {
    LabelGround ground;
    ASSERT_TRUE(ground.Create(WS_POPUP, Rect{0, 0, 240, 60}, nullptr));
    LabelGround holder;
    // The holder is 100 pixels wide and the label runs from 10 to 230 inside it, so the first
    // paint covers only 90 of its 220 pixels.
    ASSERT_TRUE(holder.Create(WS_CHILD | WS_VISIBLE, Rect{0, 0, 100, 60}, &ground, 1));
    Static label;
    ASSERT_TRUE(label.Create(Gbk("用户名称 and a name across the label"), WS_VISIBLE | SS_LEFTNOWORDWRAP,
                             Rect{10, 10, 230, 30}, &holder, 1000));
    QWidget* top = ground.GetWidget();
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    top->repaint();

    // The label's own text, size and place in its parent are unchanged; just the part of it that
    // can be seen grows. A picture judged by the label's look alone would pass as current and
    // leave the rest blank.
    holder.MoveWindow(0, 0, 240, 60);
    top->repaint();
    const QImage kept = testutil::ShownPixels(top);
    KeptPicture::SetEnabled(false);
    top->repaint();
    const QImage anew = testutil::ShownPixels(top);
    KeptPicture::SetEnabled(true);
    EXPECT_TRUE(kept == anew);
    // The counter is shared by the program, so only its growth counts. The label is the one Static
    // in this window, so a single repaint has to add exactly one.
    const int reused = KeptPicture::Reused();
    top->repaint();
    EXPECT_EQ(KeptPicture::Reused(), reused + 1) << "the whole paint is kept";
    EXPECT_TRUE(testutil::ShownPixels(top) == anew);
}
