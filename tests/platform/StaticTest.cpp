#include "Static.h"

#include "Gbk.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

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
        EXPECT_EQ(q->alignment() & Qt::AlignHorizontal_Mask, c.align);
        EXPECT_EQ(q->wordWrap(), c.wrap);
        EXPECT_EQ(q->textFormat(), Qt::PlainText) << "texts from the server are never markup";
        EXPECT_EQ(label.GetWindowText(), Gbk("<b>户号</b>"));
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
    EXPECT_TRUE(label.GetWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(label.GetWidget()->focusPolicy(), Qt::NoFocus);
}
