/*
 * Feeds text, character formats and pictures into a RichEdit and compares what comes back through
 * its own calls with what the QTextDocument behind it holds. The fixture's Append follows the
 * sequence the control is built for: caret to the end, format for the empty selection, then the
 * text, which takes that format. Positions count characters, with a line break and a picture as
 * one each, while the window text is GBK bytes with a break written as CR LF. Many expected
 * numbers rest on that difference.
 */
#include "RichEdit.h"

#include "Font.h"
#include "Gbk.h"
#include "TestUtil.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using testutil::Gbk;

struct RichEditFixture {
    Wnd host;
    RichEdit edit;
    RichEditFixture() {
        host.Create(WS_POPUP, Rect{0, 0, 320, 200}, nullptr);
        // The control is read-only, which keeps the user from typing; the tests still write into
        // it through ReplaceSel and InsertPicture.
        edit.Create(WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, Rect{0, 0, 320, 200}, &host,
                    1123);
        host.ShowWindow(SW_SHOW);
    }
    // The format of the character at pos.
    QTextCharFormat FormatAt(int pos) {
        QTextCursor c(edit.TextEdit()->document());
        // With a selection, charFormat reports the character just before the cursor's position.
        // Ending the selection at pos + 1 therefore reads the character at pos; a bare cursor at
        // pos would read the one before it.
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    void Append(const char* utf8, DWORD effects, COLORREF color, int heightPx = 12, const char* face = "宋体") {
        CHARFORMAT cf;
        edit.GetDefaultCharFormat(cf);
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
        cf.dwEffects = effects;
        // Heights are in twips, 15 to a pixel at 96 dpi, so 12 pixels become 180.
        cf.yHeight = heightPx * 15;
        cf.crTextColor = color;
        const QByteArray f = Gbk(face);
        // The copy below brings no terminator of its own, so the cleared buffer supplies it and
        // removes what was left of the default face name.
        std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
        std::memcpy(cf.szFaceName, f.constData(), size_t(f.size()));
        // The order matters: the caret goes to the end first, so that the format applies to the
        // empty selection there and not to text already in the control, and the text inserted next
        // picks it up.
        edit.SetSel(-1, -1);
        edit.SetSelectionCharFormat(cf);
        edit.ReplaceSel(Gbk(utf8));
    }
};

QImage Smiley(QColor face) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(face);
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.drawEllipse(1, 1, 18, 18);
    p.setBrush(Qt::black);
    p.drawEllipse(6, 6, 2, 3);
    p.drawEllipse(12, 6, 2, 3);
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: from 200 degrees, 140 degrees counter-clockwise, which
    // is the lower part of the ellipse.
    p.drawArc(5, 6, 10, 9, 200 * 16, 140 * 16);
    return img;
}

}  // namespace

TEST(RichEdit, AppendsRunsWithTheirFormats) {
    RichEditFixture f;
    f.Append("张三 ", CFE_BOLD, RGB(0, 0, 255));
    f.Append("你好", CFE_ITALIC | CFE_UNDERLINE, RGB(255, 0, 0), 16);
    f.Append("!", CFE_STRIKEOUT, RGB(0, 128, 0));
    EXPECT_EQ(f.edit.GetWindowText(), Gbk("张三 你好!"));

    const QTextCharFormat name = f.FormatAt(0);
    EXPECT_EQ(name.fontWeight(), QFont::Bold);
    EXPECT_FALSE(name.fontItalic());
    EXPECT_EQ(name.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(name.fontFamilies().toStringList().value(0), Font::SubstituteFamily(QString::fromUtf8("宋体")));
    EXPECT_EQ(name.property(QTextFormat::FontPixelSize).toInt(), 12);

    // Positions are characters, not GBK bytes: the name and its space take 0 to 2, the two
    // characters of the body 3 and 4, the exclamation mark 5.
    const QTextCharFormat body = f.FormatAt(3);
    EXPECT_NE(body.fontWeight(), QFont::Bold);
    EXPECT_TRUE(body.fontItalic());
    EXPECT_TRUE(body.fontUnderline());
    EXPECT_EQ(body.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(body.property(QTextFormat::FontPixelSize).toInt(), 16);

    const QTextCharFormat bang = f.FormatAt(5);
    EXPECT_TRUE(bang.fontStrikeOut());
    EXPECT_FALSE(bang.fontUnderline());

    // The selection's format reads back as it was set.
    CHARFORMAT cf;
    f.edit.SetSel(3, 5);
    f.edit.GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE), DWORD(CFE_ITALIC | CFE_UNDERLINE));
    EXPECT_EQ(cf.yHeight, 16 * 15);
    EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
}

TEST(RichEdit, ReceivedTextIsNeverMarkup) {
    RichEditFixture f;
    const char* texts[] = {"<b>粗</b>", "&lt;tag&gt; &amp;", "<img src=\"file:///etc/passwd\">", "<a href=x>y</a>",
                           "<!-- c -->", "<table><tr><td>1</td></tr></table>"};
    QByteArray all;
    for (const char* t : texts) {
        f.edit.SetSel(-1, -1);
        f.edit.ReplaceSel(Gbk(t));
        all += Gbk(t);
    }
    EXPECT_EQ(f.edit.GetWindowText(), all);
    // Had a text been read as HTML, the img tag would have become a picture or the table would
    // have split the text into lines, so both counts are checked beside the text itself.
    EXPECT_EQ(f.edit.GetPictureCount(), 0);
    EXPECT_EQ(f.edit.GetLineCount(), 1);
}

TEST(RichEdit, LineBreaksSelectionAndScrolling) {
    RichEditFixture f;
    f.edit.SetSel(-1, -1);
    f.edit.ReplaceSel("one\r\ntwo\r\n");
    f.edit.SetSel(-1, -1);
    // A lone LF is a line break as well, and reads back as CR LF like the others.
    f.edit.ReplaceSel("three\nfour");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("one\r\ntwo\r\nthree\r\nfour"));
    EXPECT_EQ(f.edit.GetLineCount(), 4);
    // The lines have 3, 3, 5 and 4 characters, 15 together, and the three breaks add one each. The
    // window text above is 21 bytes long, since each break takes two there.
    EXPECT_EQ(f.edit.GetTextLength(), 18) << "a line break counts as one character";

    int start = -1, end = -1;
    f.edit.GetSel(start, end);
    EXPECT_EQ(start, 18);
    EXPECT_EQ(end, 18) << "the caret is behind what went in";
    f.edit.SetSel(0, -1);
    f.edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 18);
    // The message packs the start into the low word and the end into the high word.
    EXPECT_EQ(f.edit.SendMessage(EM_GETSEL), LRESULT(MAKELONG(0, 18)));
    // Characters 4 to 7 are the word two: one takes 0 to 2 and the break after it 3.
    f.edit.SendMessage(EM_SETSEL, 4, 7);
    f.edit.ReplaceSel("2");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("one\r\n2\r\nthree\r\nfour"));

    // Enough lines to scroll; SB_BOTTOM, posted as the chat does, reaches the end.
    for (int i = 0; i < 60; ++i) {
        // The replacement above left the caret behind the 2, in the middle of the text, so the
        // lines would go in there without this.
        f.edit.SetSel(-1, -1);
        f.edit.ReplaceSel("\r\nline " + QByteArray::number(i));
    }
    QScrollBar* bar = f.edit.TextEdit()->verticalScrollBar();
    f.edit.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(bar->value(), 0);
    // With nothing to scroll, top and bottom would be the same value and the checks below would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // A posted message is handled only once the event loop runs, hence the wait; the sent ones
    // take effect before SendMessage returns.
    f.edit.PostMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_TRUE(testutil::WaitUntil([&] { return bar->value() == bar->maximum(); }));
    f.edit.SendMessage(WM_VSCROLL, SB_LINEUP);
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST(RichEdit, DefaultFormatFromTheFontAndBack) {
    RichEditFixture f;
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    cf.yHeight = 14 * 15;
    cf.crTextColor = RGB(10, 20, 30);
    std::strcpy(cf.szFaceName, "arial");
    ASSERT_TRUE(f.edit.SetDefaultCharFormat(cf));
    CHARFORMAT back;
    f.edit.GetDefaultCharFormat(back);
    EXPECT_EQ(back.yHeight, 14 * 15);
    EXPECT_EQ(back.crTextColor, RGB(10, 20, 30));
    EXPECT_TRUE(back.dwEffects & CFE_BOLD);
    // The name reads back as the family that stands in for the requested one, not as the string
    // passed in.
    EXPECT_EQ(QString::fromLatin1(back.szFaceName), Font::SubstituteFamily("arial"));
    // Text without a format of its own shows in the default one.
    f.edit.SetSel(-1, -1);
    f.edit.ReplaceSel("x");
    EXPECT_EQ(f.edit.TextEdit()->document()->defaultFont().pixelSize(), 14);
}

TEST(RichEdit, PicturesInlineWithTheText) {
    RichEditFixture f;
    QImage smile = Smiley(QColor(0xFF, 0xD8, 0x40));
    f.edit.SetSel(-1, -1);
    f.edit.ReplaceSel("ab");
    ASSERT_TRUE(f.edit.InsertPicture(smile));
    // No SetSel is needed here: inserting a picture leaves the caret behind it, so the text
    // follows the picture.
    f.edit.ReplaceSel("cd");
    ASSERT_TRUE(f.edit.InsertPicture(smile));
    ASSERT_TRUE(f.edit.InsertPicture(smile));
    EXPECT_EQ(f.edit.GetPictureCount(), 3) << "the same picture goes in several times";
    EXPECT_EQ(f.edit.GetTextLength(), 7) << "a picture counts as one character";
    // An empty image is refused and leaves no trace, or the counts of 4 and 6 further down would
    // be off.
    EXPECT_FALSE(f.edit.InsertPicture(QImage()));

    // The caller's picture changes or goes away: the ones in the text stay as they were.
    const QImage original = smile.copy();
    smile.fill(Qt::black);
    smile = QImage();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.edit.GetPicture(i), original) << i;

    // A selection is replaced by the picture.
    f.edit.SetSel(0, 2);
    ASSERT_TRUE(f.edit.InsertPicture(Smiley(Qt::green)));
    EXPECT_EQ(f.edit.GetPictureCount(), 4);
    // Seven characters less the two selected, plus one for the new picture. It stands first in the
    // text, so it is picture 0 and the earlier ones move up by one.
    EXPECT_EQ(f.edit.GetTextLength(), 6);
    // The middle of the face lies clear of eyes, mouth and outline, so this pixel has the plain
    // face colour and tells the green picture from the yellow ones.
    EXPECT_EQ(f.edit.GetPicture(0).pixel(10, 10), Smiley(Qt::green).pixel(10, 10));
    EXPECT_FALSE(f.edit.GetWindowTextW().contains("ab"));
}
