// The small skinned dialogs: the drag strip, the fonts, the close button and its hover look,
// Enter and Esc, and Dlg_Message, Dlg_Input, Dlg_Input2 and Dlg_Date as their callers use them.
#include "Clock.h"
#include "Dlg_Date.h"
#include "Dlg_Input.h"
#include "Dlg_Input2.h"
#include "Dlg_Message.h"

#include "Button.h"
#include "DateTimeCtrl.h"
#include "Edit.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "PickerCalendar.h"
#include "SkinFixture.h"
#include "SkinPainter.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QDateTimeEdit>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <functional>

namespace {

using testutil::Gbk;

// Delivers the event straight to the widget before returning, so a test can check its effect on
// the next line. The argument button is the one that caused the event and buttons are those held
// after it: a release passes LeftButton and NoButton.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               QPoint global) {
    QMouseEvent e(type, QPointF(pos), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// No button is held, so this is a hover rather than a drag.
void MoveOnScreen(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, w->mapToGlobal(pos)); }

// Drags the window's widget from a client point by (dx, dy), the way the pointer does it: the
// press, moves reported at the pointer's screen position while the window follows, the release.
void Drag(QWidget* w, QPoint from, int dx, int dy) {
    // Kept as a screen point, because the client point moves along with the window once the drag
    // begins.
    const QPoint start = w->mapToGlobal(from);
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, start);
    for (int i = 1; i <= 2; ++i) {
        // Two steps, half way and all the way: a drag by (40, 25) reports (20, 12) and then (40,
        // 25), so the window has to follow from an intermediate position.
        const QPoint g = start + QPoint(dx * i / 2, dy * i / 2);
        // The local position is worked out anew for each move, since the window may have moved
        // after the previous one. A move names no causing button but reports the left one as held.
        SendMouse(w, QEvent::MouseMove, w->mapFromGlobal(g), Qt::NoButton, Qt::LeftButton, g);
    }
    const QPoint end = start + QPoint(dx, dy);
    SendMouse(w, QEvent::MouseButtonRelease, w->mapFromGlobal(end), Qt::LeftButton, Qt::NoButton, end);
}

using testutil::FocusIn;

// The picture is for people to look at; whether it was saved isn't checked.
void Screenshot(Dialog& d, const char* name) {
    d.GetWidget()->grab().save(QDir(testutil::ArtefactDir()).filePath(QString::fromLatin1(name)));
}

// The small dialogs' own frame, for any client size.
void ExpectFrame(const QImage& img) {
    // From the outside in: a 10-pixel grey band, a darker line one pixel thick, then white. At 300
    // by 180 the lower band covers rows 170 to 179, the line is row 169 and the white pixel is
    // read at (11, 168).
    const int w = img.width(), h = img.height();
    EXPECT_TRUE(SkinFixture::Uniform(img, QRect(0, 0, w, 10), 0xCBCBCB));
    EXPECT_TRUE(SkinFixture::Uniform(img, QRect(0, h - 10, w, 10), 0xCBCBCB));
    EXPECT_TRUE(SkinFixture::Uniform(img, QRect(10, 10, w - 20, 1), 0x676767));
    EXPECT_TRUE(SkinFixture::Uniform(img, QRect(10, h - 11, w - 20, 1), 0x676767));
    EXPECT_EQ(SkinFixture::Rgb(img, 11, h - 12), 0xFFFFFFu);
}

// Where the dark pixels of a painted text are, inside an area.
QRect InkIn(const QImage& img, const QRect& area) {
    // Starts as a null rectangle, and uniting it with the first dark pixel yields just that pixel.
    // It stays null if the area has no ink, which callers test with isNull.
    QRect bounds;
    // QRect's bottom and right are the last row and column inside it, so both loops include them.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(img.pixel(x, y)) < 128) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Built from width and height because the two types disagree on the far edge: a Rect from 0 to 20
// becomes a QRect whose right() is 19.
QRect ToQ(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

using SmallDialogs = SkinFixture;

}  // namespace

// --- the shared behaviour --------------------------------------------------------------------

TEST_F(SmallDialogs, FontsAndCloseButtonAreSetUp) {
    // The hook runs while DoModal is opening the dialog, so the checks see a live window. It has
    // to end the dialog itself, or DoModal would go on waiting. The cast holds because the one
    // dialog opened in its scope is a Dlg_Input.
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        auto& dlg = static_cast<Dlg_Input&>(d);
        for (const auto& [font, weight] : {std::pair{&dlg.BoldFont(), FW_BOLD}, std::pair{&dlg.NormalFont(), FW_NORMAL}}) {
            LOGFONT lf;
            ASSERT_TRUE(font->GetLogFont(&lf));
            EXPECT_EQ(lf.lfHeight, 12);
            EXPECT_EQ(lf.lfWidth, 0);
            EXPECT_EQ(lf.lfWeight, weight);
            // The four fields are unsigned bytes, so their sum is 0 exactly when each of them is
            // 0.
            EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfStrikeOut + lf.lfCharSet, 0);
            // The face name is held as GBK bytes, hence the comparison with converted text and not
            // with the UTF-8 literal.
            EXPECT_EQ(QByteArray(lf.lfFaceName), Gbk("宋体"));
        }
        // The close button carries the strip, sits in the title band's top right corner and shows.
        EXPECT_EQ(d.GetDlgItem(1003), &dlg.CloseButton());
        EXPECT_EQ(dlg.CloseButton().CellWidth(), 20);
        const Rect inner = SkinPainter::DialogInnerRect(d.GetClientRect());
        // The button is one 20-pixel cell, 6 pixels from the inner right edge and 8 from the top:
        // with an inner right of 289 it covers 263 to 283.
        EXPECT_EQ(SkinDialog::ChildRect(d, 1003), (Rect{inner.right - 26, inner.top + 8, inner.right - 6, inner.top + 28}));
        EXPECT_TRUE(dlg.CloseButton().IsWindowVisible());
        const QImage img = SkinFixture::Grab(d.GetWidget());
        const QImage strip = SkinLibrary::Bitmap("IDB_BTN_DLG_SIMPLE");
        // The first cell of the strip is expected, the look of a button that isn't hovered.
        EXPECT_TRUE(SkinFixture::Shows(img, inner.right - 26, inner.top + 8, strip.copy(0, 0, 20, 20)));
        d.EndDialog(IDCANCEL);
    });
    Dlg_Input dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(SmallDialogs, OnlyTheTop50PixelsDragTheDialog) {
    // A new box takes no press for the double-click interval: none here, the drags come at once.
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const auto restore = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        QWidget* w = d.GetWidget();
        const Rect start = d.GetWindowRect();
        // The hit test takes screen points. Rows 0 to 49 of the window are the strip, so 49 is the
        // last one that drags, while 50 and the row above the window are not part of it.
        EXPECT_EQ(SkinDialog::DragStripHitTest(d, Point{start.left + 100, start.top + 49}), HTCAPTION);
        EXPECT_EQ(SkinDialog::DragStripHitTest(d, Point{start.left + 100, start.top + 50}), HTCLIENT);
        EXPECT_EQ(SkinDialog::DragStripHitTest(d, Point{start.left + 100, start.top - 1}), HTCLIENT);

        Drag(w, {150, 5}, 40, 25);
        // Holds the expected place and adds up the drags, as each one starts from where the last
        // left the window.
        Rect moved = start;
        moved.OffsetRect(40, 25);
        EXPECT_EQ(d.GetWindowRect(), moved) << "dragged by the title strip";
        Drag(w, {150, 49}, -10, 10);
        moved.OffsetRect(-10, 10);
        EXPECT_EQ(d.GetWindowRect(), moved) << "the strip's last row";

        // These presses begin below the strip, so the expected rectangle is left unchanged and
        // must still match.
        Drag(w, {150, 52}, 60, 30);
        EXPECT_EQ(d.GetWindowRect(), moved) << "the body does not move it";
        Drag(w, {20, 150}, 60, 30);
        EXPECT_EQ(d.GetWindowRect(), moved);
        d.EndDialog(IDCANCEL);
    });
    Dlg_Message dlg;
    dlg.DoModal();
}

TEST_F(SmallDialogs, MovingOverTheDialogClearsTheCloseButtonsHover) {
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        auto& dlg = static_cast<Dlg_Message&>(d);
        BitmapButton& close = dlg.CloseButton();
        MoveOnScreen(close.GetWidget(), {5, 5});
        EXPECT_EQ(close.HoverFlag(), 1);
        EXPECT_EQ(close.GetState(), BitmapButton::Hover);
        // The move is sent to the dialog's own widget, and sending an event directly makes no
        // leave event for the button. The hover must therefore be cleared by the dialog's handling
        // of the move.
        MoveOnScreen(d.GetWidget(), {150, 150});
        EXPECT_EQ(close.HoverFlag(), 0);
        EXPECT_EQ(close.GetState(), BitmapButton::Normal);
        d.EndDialog(IDOK);
    });
    Dlg_Message dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// --- Dlg_Message -----------------------------------------------------------------------------

TEST_F(SmallDialogs, MessageButtonsAndKeys) {
    // Each case ends the box in its own way: 1003 answers IDOK, 1004 and the close button 1005
    // answer IDCANCEL, and the keys must lead to the same two results.
    struct Case {
        const char* name;
        std::function<void(Dialog&)> act;
        int expected;
    } cases[] = {
        {"确定", [](Dialog& d) { d.GetDlgItemAs<Button>(1003)->Click(); }, IDOK},
        {"关闭", [](Dialog& d) { d.GetDlgItemAs<Button>(1004)->Click(); }, IDCANCEL},
        {"close button", [](Dialog& d) { d.GetDlgItemAs<Button>(1005)->Click(); }, IDCANCEL},
        {"Esc", [](Dialog& d) {
             // Key events go to the widget with the focus, so a control of the dialog must have it
             // first.
             FocusIn(d.GetDlgItem(1003));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }, IDCANCEL},
        {"Enter as it opens: the default 关闭", [](Dialog& d) {
             QApplication::setActiveWindow(d.GetWidget());
             // Without any focus change by the test, the focus must already be on 1004, which is
             // why a plain Enter cancels.
             EXPECT_EQ(d.GetWidget()->focusWidget(), d.GetDlgItem(1004)->GetWidget());
             QTest::keyClick(d.GetWidget()->focusWidget(), Qt::Key_Return);
         }, IDCANCEL},
        {"Enter on 确定", [](Dialog& d) {
             // With the focus on 1003, Enter has to press that button and not the default one.
             FocusIn(d.GetDlgItem(1003));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }, IDOK},
    };
    for (const Case& c : cases) {
        // Set anew for each case and gone at the end of the pass, so one case's action can't run
        // in the next one's dialog.
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 211);
            c.act(d);
        });
        EXPECT_EQ(Dlg_Message::Show(nullptr, Gbk("提示"), Gbk("  保存成功!")), c.expected) << c.name;
    }
}

TEST_F(SmallDialogs, MessageGoesThroughTheMessageBoxHookFirst) {
    // While this object exists, boxes are recorded and answered instead of shown. With no answer
    // queued, the result is the box's default.
    MessageBoxHook boxes;
    int opened = 0;
    // Should a dialog open after all, it is closed at once, so the test fails on the count instead
    // of hanging.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        ++opened;
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(Dlg_Message::Show(nullptr, Gbk("提示"), Gbk("  未知错误类型!")), IDCANCEL) << "the default 关闭";
    boxes.PushAnswer(IDOK);
    EXPECT_EQ(Dlg_Message::Show(nullptr, Gbk("标题"), Gbk("内容")), IDOK);
    EXPECT_EQ(opened, 0) << "a recorded box is not shown";
    // Fatal, because the lines below index into the records.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].Caption(), QString::fromUtf8("提示"));
    EXPECT_EQ(boxes.Records()[0].Text(), QString::fromUtf8("  未知错误类型!"));
    EXPECT_EQ(boxes.Records()[1].flags, Dlg_Message::kHookFlags);
}

TEST_F(SmallDialogs, MessageShowsTitleAndWrapsALongTextInsideItsRectangle) {
    QByteArray text = Gbk("  该户本期水费已经结清，无需重复缴费。");
    // Six repeats give far more text than the rectangle holds, so both the wrapping and the cut at
    // the bottom are put to the test.
    for (int i = 0; i < 6; ++i) text += Gbk("请核对户号、姓名与地址后再试，如有疑问请与营业所联系。");
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        const QImage img = SkinFixture::Grab(d.GetWidget());
        Screenshot(d, "Dlg_Message.png");
        EXPECT_EQ(d.GetClientRect(), (Rect{0, 0, 300, 180}));
        ExpectFrame(img);
        const Rect title = SkinDialog::ChildRect(d, 1000);
        const Rect box = SkinDialog::ChildRect(d, 1011);
        EXPECT_FALSE(InkIn(img, ToQ(title)).isNull()) << "the title in bold";
        const QRect ink = InkIn(img, ToQ(box));
        ASSERT_FALSE(ink.isNull());
        // Ink taller than 36 pixels can't come from three lines of the 12-pixel font.
        EXPECT_GT(ink.height(), 3 * 12) << "several lines";
        // The last visible line must reach the bottom 14 pixels of the rectangle; text that
        // stopped early would leave a larger gap.
        EXPECT_GE(ink.bottom(), box.bottom - 14) << "the text fills the rectangle";
        // Nothing of the text below the rectangle (down to the buttons) or right of it.
        const Rect ok = SkinDialog::ChildRect(d, 1003);
        EXPECT_TRUE(InkIn(img, QRect(box.left, box.bottom, box.Width(), ok.top - box.bottom)).isNull()) << "cut at its bottom";
        // The area ends at column 287. The frame's line reaches column 289 of the 300, and its
        // grey 0x67 is dark enough to count as ink.
        EXPECT_TRUE(InkIn(img, QRect(box.right, box.top, 288 - box.right, box.Height())).isNull());
        d.EndDialog(IDCANCEL);
    });
    Dlg_Message dlg;
    // Title and text are set before DoModal, since the hook takes its picture as the dialog opens.
    dlg.m_title = Gbk("提示");
    dlg.m_text = text;
    dlg.DoModal();
}

// --- Dlg_Input -------------------------------------------------------------------------------

TEST_F(SmallDialogs, InputTakesTheValueOnOkAndKeepsThePresetOnCancel) {
    // Lists the ways out of the dialog with the result and the value each must leave in m_value.
    struct Case {
        const char* name;
        std::function<void(Dialog&)> act;
        int expected;
        const char* value;
    } cases[] = {
        {"确定", [](Dialog& d) { d.GetDlgItemAs<Button>(IDOK)->Click(); }, IDOK, "新值"},
        {"Enter in the edit", [](Dialog& d) {
             FocusIn(d.GetDlgItem(1001));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }, IDOK, "新值"},
        {"取消", [](Dialog& d) { d.GetDlgItemAs<Button>(IDCANCEL)->Click(); }, IDCANCEL, "原值"},
        {"Esc", [](Dialog& d) {
             FocusIn(d.GetDlgItem(1001));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }, IDCANCEL, "原值"},
        {"close button", [](Dialog& d) { d.GetDlgItemAs<Button>(1003)->Click(); }, IDCANCEL, "原值"},
    };
    for (const Case& c : cases) {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 249);
            EXPECT_EQ(d.GetDlgItemText(1001), Gbk("原值")) << "the preset value is shown";
            EXPECT_EQ(d.GetWidget()->focusWidget(), d.GetDlgItem(1001)->GetWidget()) << "the edit has the focus";
            // The text is changed in the cancelling cases too. Otherwise a dialog that wrote the
            // edit back on cancel would still appear to keep the preset.
            d.GetDlgItem(1001)->SetWindowText(Gbk("新值"));
            c.act(d);
        });
        Dlg_Input dlg;
        dlg.m_prompt = Gbk("请输入数量：");
        dlg.m_value = Gbk("原值");
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.name;
        // Read after DoModal has returned, when the window's text has been either taken over or
        // dropped.
        EXPECT_EQ(dlg.m_value, Gbk(c.value)) << c.name;
    }
}

TEST_F(SmallDialogs, InputPaintsThePromptAndAGreyOutlineAroundTheEdit) {
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        d.GetDlgItem(1001)->SetWindowText(Gbk("10"));
        const QImage img = SkinFixture::Grab(d.GetWidget());
        Screenshot(d, "Dlg_Input.png");
        ExpectFrame(img);
        const Rect edit = SkinDialog::ChildRect(d, 1001);
        // One pixel outside the edit on every side.
        EXPECT_TRUE(SkinFixture::Uniform(img, QRect(edit.left - 1, edit.top - 1, edit.Width() + 2, 1), 0xAAAAAA));
        // The rectangle's bottom is exclusive, so this row is the first one below the edit, not
        // its last.
        EXPECT_TRUE(SkinFixture::Uniform(img, QRect(edit.left - 1, edit.bottom, edit.Width() + 2, 1), 0xAAAAAA));
        EXPECT_TRUE(SkinFixture::Uniform(img, QRect(edit.left - 1, edit.top, 1, edit.Height()), 0xAAAAAA));
        EXPECT_TRUE(SkinFixture::Uniform(img, QRect(edit.right, edit.top, 1, edit.Height()), 0xAAAAAA));
        // One step further out is white again, which shows that the outline is a single pixel
        // thick.
        EXPECT_EQ(SkinFixture::Rgb(img, edit.left - 2, edit.top - 2), 0xFFFFFFu);
        const QRect prompt = InkIn(img, ToQ(SkinDialog::ChildRect(d, 1000)));
        EXPECT_FALSE(prompt.isNull()) << "the prompt is painted in 1000's rectangle";
        d.EndDialog(IDCANCEL);
    });
    Dlg_Input dlg;
    dlg.m_prompt = Gbk("请输入本次购入数量：");
    dlg.DoModal();
}

// --- Dlg_Input2 ------------------------------------------------------------------------------

TEST_F(SmallDialogs, Input2ExchangesBothValues) {
    struct Case {
        const char* name;
        // Any other value is the id of the button to click.
        int button;  // 0: Enter
        int expected;
    } cases[] = {{"确定 1004", 1004, IDOK}, {"Enter", 0, IDOK}, {"取消 1005", 1005, IDCANCEL}, {"close 1003", 1003, IDCANCEL}};
    for (const Case& c : cases) {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 253);
            // Only the first field has a preset; the second one starts empty.
            EXPECT_EQ(d.GetDlgItemText(1001), Gbk("一"));
            d.GetDlgItem(1001)->SetWindowText(Gbk("起始号"));
            d.GetDlgItem(1002)->SetWindowText(Gbk("终止号"));
            if (c.button) {
                d.GetDlgItemAs<Button>(c.button)->Click();
            } else {
                // Enter is pressed in the second edit, so confirming must work from there and
                // still take the first value.
                FocusIn(d.GetDlgItem(1002));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
        });
        Dlg_Input2 dlg;
        dlg.m_title = Gbk("发票号段");
        dlg.m_label1 = Gbk("起始：");
        dlg.m_label2 = Gbk("终止：");
        dlg.m_value1 = Gbk("一");
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.name;
        // IDOK hands over both texts together, while a cancel leaves the first preset and the
        // empty second value as they were.
        EXPECT_EQ(dlg.m_value1, c.expected == IDOK ? Gbk("起始号") : Gbk("一")) << c.name;
        EXPECT_EQ(dlg.m_value2, c.expected == IDOK ? Gbk("终止号") : QByteArray()) << c.name;
    }
}

TEST_F(SmallDialogs, Input2PaintsTitleRightAlignedLabelsAndOutlines) {
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        const QImage img = SkinFixture::Grab(d.GetWidget());
        Screenshot(d, "Dlg_Input2.png");
        ExpectFrame(img);
        for (int id : {1001, 1002}) {
            const Rect e = SkinDialog::ChildRect(d, id);
            // The line above and the line to the right are enough here to show that each edit has
            // its own outline.
            EXPECT_TRUE(SkinFixture::Uniform(img, QRect(e.left - 1, e.top - 1, e.Width() + 2, 1), 0xAAAAAA)) << id;
            EXPECT_TRUE(SkinFixture::Uniform(img, QRect(e.right, e.top, 1, e.Height()), 0xAAAAAA)) << id;
        }
        EXPECT_FALSE(InkIn(img, ToQ(SkinDialog::ChildRect(d, 1000))).isNull());
        for (int id : {1011, 1028}) {
            const Rect label = SkinDialog::ChildRect(d, id);
            const QRect ink = InkIn(img, ToQ(label));
            ASSERT_FALSE(ink.isNull()) << id;
            // The label's right is exclusive, so the last ink may leave at most two empty columns:
            // with a right of 100 it must reach 97 or beyond.
            EXPECT_GE(ink.right(), label.right - 3) << "right-aligned";
            // More than 10 free columns on the left rule out a text that merely fills the label
            // and touches both sides.
            EXPECT_GT(ink.left(), label.left + 10);
        }
        d.EndDialog(IDCANCEL);
    });
    Dlg_Input2 dlg;
    dlg.m_title = Gbk("发票号段");
    dlg.m_label1 = Gbk("起始");
    dlg.m_label2 = Gbk("终止");
    dlg.DoModal();
}

// --- Dlg_Date --------------------------------------------------------------------------------

TEST_F(SmallDialogs, DateTakesThePickedDayAndKeepsTheTimeOfDay) {
    // The odd time of day is there to be kept: the picker shows a date alone, so 14:30:15 has to
    // come from m_date and not from the control.
    const QDateTime preset(QDate(2024, 3, 5), QTime(14, 30, 15));
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 307);
        auto* picker = d.GetDlgItemAs<DateTimeCtrl>(1013);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->QtEdit()->date(), QDate(2024, 3, 5));
        EXPECT_TRUE(picker->QtEdit()->calendarPopup()) << "short date with its calendar";
        EXPECT_EQ(picker->QtEdit()->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        // Set on the Qt editor inside the control, so the dialog has to read the day back from the
        // picker when OK is clicked.
        picker->QtEdit()->setDate(QDate(2024, 12, 31));  // as picked on the calendar
        d.GetDlgItemAs<Button>(IDOK)->Click();
    });
    Dlg_Date dlg;
    dlg.m_title = Gbk("请选择抄表日期");
    dlg.m_date = preset;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The day is the picked one, the time that of the preset.
    EXPECT_EQ(dlg.m_date, QDateTime(QDate(2024, 12, 31), QTime(14, 30, 15)));
}

TEST_F(SmallDialogs, DateCancelledKeepsThePresetAndStartsAtNow) {
    const QDateTime before = QDateTime::currentDateTime();
    Dlg_Date fresh;
    // One second of slack allows for a clock that keeps fewer digits than the system time; the
    // upper bound is taken after construction, so it needs none.
    EXPECT_GE(fresh.m_date, before.addSecs(-1));
    EXPECT_LE(fresh.m_date, QDateTime::currentDateTime());
    {
        // "Now" is the client's clock, which tests can hold.
        const Clock::Fixed held(QDateTime(QDate(2024, 12, 9), QTime(10, 11, 12)));
        Dlg_Date atClock;
        EXPECT_EQ(atClock.m_date, QDateTime(QDate(2024, 12, 9), QTime(10, 11, 12)));
        EXPECT_EQ(Clock::Today(), QDate(2024, 12, 9));
    }
    EXPECT_GE(Clock::Now(), before) << "back on the system clock";

    // 0 is the cancel button, 1 the close button and 2 the Esc key.
    for (int how : {0, 1, 2}) {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            // The picker is moved to another day first, so keeping the preset means that the new
            // day was really dropped.
            d.GetDlgItemAs<DateTimeCtrl>(1013)->QtEdit()->setDate(QDate(2030, 1, 1));
            if (how == 0) d.GetDlgItemAs<Button>(IDCANCEL)->Click();
            if (how == 1) d.GetDlgItemAs<Button>(1003)->Click();
            if (how == 2) {
                FocusIn(d.GetDlgItem(IDOK));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        });
        Dlg_Date dlg;
        // A leap day with a time of 08:00: the date and the time must both come back untouched.
        dlg.m_date = QDateTime(QDate(2020, 2, 29), QTime(8, 0, 0));
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << how;
        EXPECT_EQ(dlg.m_date, QDateTime(QDate(2020, 2, 29), QTime(8, 0, 0))) << how;
    }
}

// Only the frame and the title are checked in this picture; the title must leave ink in the
// rectangle of control 1000.
TEST_F(SmallDialogs, DateScreenshot) {
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        const QImage img = SkinFixture::Grab(d.GetWidget());
        Screenshot(d, "Dlg_Date.png");
        ExpectFrame(img);
        EXPECT_FALSE(InkIn(img, ToQ(SkinDialog::ChildRect(d, 1000))).isNull()) << "the title";
        d.EndDialog(IDCANCEL);
    });
    Dlg_Date dlg;
    dlg.m_title = Gbk("请选择日期");
    dlg.m_date = QDateTime(QDate(2024, 6, 18), QTime(9, 0, 0));
    dlg.DoModal();
}

TEST_F(SmallDialogs, DateScreenshotWithItsCalendarOpen) {
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        // Moved before the calendar opens, since the popup is placed on the screen by the picker's
        // position at that moment.
        d.GetWidget()->move(200, 150);
        auto* picker = d.GetDlgItemAs<DateTimeCtrl>(1013);
        ASSERT_NE(picker, nullptr);
        QWidget* popup = testutil::OpenCalendar(*picker);
        ASSERT_NE(popup, nullptr) << "the drop button opens the calendar";

        // What the clerk reads: the month and the days in Chinese, the year as a plain number.
        const testutil::CalendarView view = testutil::ReadCalendar(*popup);
        EXPECT_EQ(view.month, QStringLiteral("六月"));
        EXPECT_EQ(view.year, QStringLiteral("2024"));
        // The week begins on Sunday, so the order of the names matters as well as their language.
        EXPECT_EQ(view.dayNames, QStringList({"周日", "周一", "周二", "周三", "周四", "周五", "周六"}));
        // The Chinese names belong to the calendar; the edit must keep its numeric format.
        EXPECT_EQ(picker->QtEdit()->text(), QStringLiteral("2024-06-18")) << "the picker's own text as before";

        // The screen as the clerk sees it: the dialog, and the calendar over it where it opened.
        const QRect dialogOnScreen(d.GetWidget()->mapToGlobal(QPoint(0, 0)), d.GetWidget()->size());
        const QRect calendarOnScreen = popup->geometry();
        // The smallest screen rectangle that holds both windows. Subtracting its top left turns a
        // screen position into one in the picture: if the area begins at x = 180, a dialog at 200
        // is drawn at 20.
        const QRect area = dialogOnScreen | calendarOnScreen;
        QImage shot(area.size(), QImage::Format_RGB32);
        // Corners of the area that neither window covers would otherwise hold undefined pixels.
        shot.fill(Qt::black);
        {
            // The block ends the painter before the image is saved and read. The calendar is drawn
            // second so that it covers the dialog as it does on the screen.
            QPainter painter(&shot);
            painter.drawImage(dialogOnScreen.topLeft() - area.topLeft(), SkinFixture::Grab(d.GetWidget()));
            painter.drawImage(calendarOnScreen.topLeft() - area.topLeft(), SkinFixture::Grab(popup));
        }
        shot.save(QDir(testutil::ArtefactDir()).filePath(QStringLiteral("Dlg_Date-calendar.png")));

        // In the picture: the calendar's navigation bar, in the highlight colour, begins on the
        // picker's bottom line and ends at the picker's right edge.
        QWidget* edit = picker->GetWidget();
        const QRect pickerInShot(edit->mapToGlobal(QPoint(0, 0)) - area.topLeft(), edit->size());
        // Taken from the popup's palette, so the test follows the style in use instead of a fixed
        // colour. The mask drops the alpha for the comparison.
        const QRgb bar = popup->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
        QRect barInShot;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // The box grows to take in each pixel of exactly this colour, so a stray one
                // elsewhere in the picture would widen it and upset the edge checks.
                if (SkinFixture::Rgb(shot, x, y) == bar) barInShot |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(barInShot.isNull()) << "no navigation bar in the picture";
        EXPECT_EQ(barInShot.right(), pickerInShot.right()) << "right edges meet";
        EXPECT_LT(barInShot.left(), pickerInShot.left()) << "the calendar is wider than the picker";
        // QRect's bottom() is the last row inside the picker, so the bar's first row lies on that
        // row and not on the one after it.
        EXPECT_EQ(barInShot.top(), pickerInShot.bottom()) << "right under the picker";
        // The month's name is written on the bar, in the highlighted text's colour.
        auto* month = popup->findChild<QWidget*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        const QRect monthInShot(month->mapToGlobal(QPoint(0, 0)) - area.topLeft(), month->size());
        EXPECT_TRUE(barInShot.contains(monthInShot));
        int ink = 0;
        for (int y = monthInShot.top(); y <= monthInShot.bottom(); ++y) {
            // Whatever differs from the bar's colour counts as writing, which also takes in the
            // softened edges of the letters.
            for (int x = monthInShot.left(); x <= monthInShot.right(); ++x) ink += SkinFixture::Rgb(shot, x, y) != bar ? 1 : 0;
        }
        EXPECT_GT(ink, 20) << "the month's name is drawn";
        // The dialog is whole beside it, frame and title.
        const QImage dialogPart = shot.copy(QRect(dialogOnScreen.topLeft() - area.topLeft(), dialogOnScreen.size()));
        EXPECT_FALSE(InkIn(dialogPart, ToQ(SkinDialog::ChildRect(d, 1000))).isNull()) << "the title";

        // The popup is closed before the dialog that owns its picker ends.
        EXPECT_TRUE(testutil::CloseCalendar(*popup));
        d.EndDialog(IDCANCEL);
    });
    Dlg_Date dlg;
    dlg.m_title = Gbk("请选择日期");
    dlg.m_date = QDateTime(QDate(2024, 6, 18), QTime(9, 0, 0));
    dlg.DoModal();
}

namespace {

// The skinned box on show, if one is.
Dlg_Message* ShownSkinnedBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The cast yields null for windows of another class, and hidden ones are passed over, so a
        // box that has already closed isn't returned.
        if (auto* d = dynamic_cast<Dlg_Message*>(Wnd::FromWidget(w)); d && w->isVisible()) return d;
    }
    return nullptr;
}

// The system box on show, if one is.
QMessageBox* ShownSystemBox() {
    // Searches the application's windows because MessageBox gives the caller no pointer to the
    // box.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

}  // namespace

TEST_F(SmallDialogs, ANewBoxIgnoresPressesForTheDoubleClickInterval) {
    // The second click of a double click that opened a box lands on the box, often on a button
    // under the pointer: it must not end the box unseen. A click once the interval is over does.
    const int interval = QApplication::doubleClickInterval();
    // Long enough for the first click to be sent and handled well inside the interval.
    QApplication::setDoubleClickInterval(1500);
    const auto restore = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
    auto clickOn = [](QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    };
    // The same steps are run on both kinds of box. Here open blocks until the box is answered, so
    // the other functions are called from its event loop and look the box up afresh.
    const struct {
        const char* name;
        std::function<int()> open;
        std::function<QWidget*()> okButton;  // the button of the box on show that answers IDOK
        std::function<bool()> answered;      // the box on show has its answer
    } cases[] = {
        {"skinned box", [] { return Dlg_Message::Show(nullptr, Gbk("提示"), Gbk("  请填写取消备注!")); },
         [] {
             auto* ok = ShownSkinnedBox() ? ShownSkinnedBox()->GetDlgItemAs<Button>(1003) : nullptr;
             return ok ? ok->QtButton() : nullptr;
         },
         [] { return !ShownSkinnedBox() || ShownSkinnedBox()->GetResult() == IDOK; }},
        {"system box", [] { return MessageBox(nullptr, Gbk("请填写取消备注!"), Gbk("提示"), MB_OKCANCEL); },
         [] {
             QMessageBox* box = ShownSystemBox();
             // The casts give each return the same type, which a lambda without a declared return
             // type needs.
             if (!box) return static_cast<QWidget*>(nullptr);
             for (QAbstractButton* b : box->buttons()) {
                 // Found by role, so the test doesn't depend on the button's caption.
                 if (box->buttonRole(b) == QMessageBox::AcceptRole) return static_cast<QWidget*>(b);
             }
             return static_cast<QWidget*>(nullptr);
         },
         [] { return !ShownSystemBox(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool firstIgnored = false;
        bool found = false;
        // Queued before the box opens, because open doesn't return until there is an answer. The
        // box's own event loop then runs it.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                QWidget* ok = c.okButton();
                found = ok != nullptr;
                if (!ok) return;
                QElapsedTimer since;
                // Started before the click, so the measured time covers the click and its
                // handling.
                since.start();
                clickOn(ok);
                QCoreApplication::processEvents();
                // The box must still be unanswered, and the time limit proves that this was seen
                // within the interval. On a machine too slow for that the check fails instead of
                // passing for the wrong reason.
                firstIgnored = !c.answered() && since.elapsed() < 1500;
                // Once the interval is over a click answers the box.
                QTimer::singleShot(1600, qApp, [&c, clickOn] {
                    // The button is looked up again: if the first click did end the box, there is
                    // none and nothing is clicked.
                    if (QWidget* again = c.okButton()) clickOn(again);
                });
            },
            Qt::QueuedConnection);
        // The answer comes from the second click, which shows that the box takes presses again
        // once the interval is over.
        EXPECT_EQ(c.open(), IDOK);
        EXPECT_TRUE(found) << "no box";
        EXPECT_TRUE(firstIgnored) << "the press as the box showed ended it";
    }
}
