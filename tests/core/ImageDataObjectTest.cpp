/*
 * Exercises ImageDataObject::InsertBitmap by putting drawn emoticons into a rich edit control and
 * reading them back. A small chat window holds the control; its helpers append formatted text or a
 * picture at the end, so the order of calls is the order of the conversation. One test checks what
 * the control holds after inserts, a replaced selection and refused input. The other builds a
 * whole conversation, checks picture count and text, and saves a screenshot.
 */
#include "ImageDataObject.h"

#include "Gbk.h"
#include "TestUtil.h"

#include <QApplication>
#include <QPainter>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using testutil::Gbk;

QImage Emoticon(QColor face, int mouth) {
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(face);
    p.setPen(face.darker(160));
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    p.setBrush(QColor(0x30, 0x20, 0x10));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(7, 8, 3, 4));
    p.drawEllipse(QRectF(14, 8, 3, 4));
    p.setPen(QPen(QColor(0x30, 0x20, 0x10), 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are sixteenths of a degree, counter-clockwise from three o'clock. A mouth of 0
    // draws from 200 to 340 degrees, the lower curve of a smile; 4 draws from 20 to 160 degrees, a
    // frown, in a box moved down from y 7 to 11.
    p.drawArc(QRectF(6, 7 + mouth, 12, 9), mouth > 0 ? 20 * 16 : 200 * 16, 140 * 16);
    return img;
}

struct Chat {
    Wnd host;
    RichEdit history;
    Chat() {
        host.Create(WS_POPUP, Rect{0, 0, 360, 230}, nullptr);
        history.Create(WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, Rect{0, 0, 360, 230}, &host,
                       1123);
        host.ShowWindow(SW_SHOW);
    }
    void Run(const char* utf8, COLORREF color, DWORD effects = 0, int px = 12) {
        CHARFORMAT cf;
        history.GetDefaultCharFormat(cf);
        // The effect bits are in the mask even when effects is 0, so a plain run clears the bold
        // or italic of the run before it.
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
        cf.dwEffects = effects;
        // Heights are in twips, 15 to a pixel at 96 dpi: 12 pixels give 180.
        cf.yHeight = px * 15;
        cf.crTextColor = color;
        const QByteArray face = Gbk("宋体");
        // The copy below brings no terminator, so the zeroed array supplies it.
        std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
        std::memcpy(cf.szFaceName, face.constData(), size_t(face.size()));
        // The selection goes first, because both the format and the inserted text apply to it.
        history.SetSel(-1, -1);
        history.SetSelectionCharFormat(cf);
        history.ReplaceSel(Gbk(utf8));
    }
    void Picture(const QImage& image) {
        history.SetSel(-1, -1);
        EXPECT_TRUE(ImageDataObject::InsertBitmap(&history, image));
    }
};

}  // namespace

TEST(ImageDataObject, InsertsAtTheSelectionAndKeepsItsOwnCopy) {
    Chat c;
    c.Run("ab", RGB(0, 0, 0));
    QImage smile = Emoticon(QColor(0xFF, 0xD0, 0x40), 0);
    c.Picture(smile);
    c.Picture(smile);
    EXPECT_EQ(c.history.GetPictureCount(), 2);
    const QImage kept = smile.copy();
    smile.fill(Qt::red);  // the caller changes its bitmap afterwards
    EXPECT_EQ(c.history.GetPicture(0), kept);
    EXPECT_EQ(c.history.GetPicture(1), kept);

    c.history.SetSel(0, 2);  // text selected: the picture replaces it
    EXPECT_TRUE(ImageDataObject::InsertBitmap(&c.history, Emoticon(Qt::cyan, 0)));
    EXPECT_EQ(c.history.GetPictureCount(), 3);
    // The text was "ab" plus two pictures, four characters. One picture replaces the two letters,
    // which leaves three, as a picture counts as one character.
    EXPECT_EQ(c.history.GetTextLength(), 3);

    EXPECT_FALSE(ImageDataObject::InsertBitmap(&c.history, QImage()));
    EXPECT_FALSE(ImageDataObject::InsertBitmap(nullptr, kept));
    RichEdit notCreated;
    EXPECT_FALSE(ImageDataObject::InsertBitmap(&notCreated, kept));
}

TEST(ImageDataObject, ChatViewScreenshot) {
    Chat c;
    const QImage happy = Emoticon(QColor(0xFF, 0xD0, 0x40), 0);
    const QImage sad = Emoticon(QColor(0x9C, 0xC8, 0xF0), 4);
    c.Run("张三 10:21:05\r\n", RGB(0, 0, 0xC0), CFE_BOLD);
    c.Run("  抄表数据已经上传，请审核", RGB(0x20, 0x20, 0x20));
    c.Picture(happy);
    c.Run("\r\n", 0);
    c.Run("李四 10:21:40\r\n", RGB(0, 0x80, 0), CFE_BOLD);
    c.Run("  收到", RGB(0xC0, 0, 0), CFE_ITALIC, 14);
    c.Picture(happy);
    c.Picture(happy);
    c.Run(" 下午三点前完成 ", RGB(0x20, 0x20, 0x20), CFE_UNDERLINE);
    c.Picture(sad);
    c.Run("\r\n", 0);
    c.Run("王五 10:22:13\r\n", RGB(0x80, 0, 0x80), CFE_BOLD);
    c.Run("  <b>这不是粗体</b> & 旧价格 ", RGB(0x20, 0x20, 0x20));
    c.Run("3.20元", RGB(0x90, 0x90, 0x90), CFE_STRIKEOUT);
    // The scroll is posted, not sent, so events must be processed before the window is grabbed.
    c.history.PostMessage(WM_VSCROLL, SB_BOTTOM);
    QApplication::processEvents();
    EXPECT_EQ(c.history.GetPictureCount(), 4);
    EXPECT_TRUE(c.history.GetWindowTextW().contains(QString::fromUtf8("<b>这不是粗体</b>")));
    EXPECT_TRUE(c.host.GetWidget()->grab().save(testutil::ArtefactDir() + "/richedit-chat.png"));
}
