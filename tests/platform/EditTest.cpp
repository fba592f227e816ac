/*
 * Drives the Edit control through its real Qt widget and checks what it shows, holds and reports.
 * Most tests build an EditFixture, which creates a host window and the edit inside it, shows and
 * activates the host, then gives the edit the focus. Keys then go to the edit's widget, and the
 * outcome is read back with GetWindowText as GBK bytes or from the Qt widget itself. An edit
 * created with ES_MULTILINE is reached through TextEdit(), a single-line one through LineEdit().
 * The later tests set the edit beside a plain QLineEdit and move activation between two windows.
 */
#include "Edit.h"

#include "CommandHost.h"
#include "Dialog.h"
#include "Gbk.h"
#include "TestUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testutil::CommandHost;
using testutil::Gbk;

// The host is declared before the edit, so the edit is destroyed first, while its parent still
// exists. EnChangeOnEveryChange relies on the id 1018 given here.
struct EditFixture {
    CommandHost host;
    Edit edit;
    explicit EditFixture(DWORD style) {
        host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr);
        edit.Create(style | WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 250, 80}, &host, 1018);
        host.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(host.GetWidget());
        edit.SetFocus();
    }
};

// Types text the way an input method delivers it: key events carrying the characters.
void Type(QWidget* w, const QString& text) {
    // The key code is 0, so only the event's text tells the edit what was typed; this carries
    // Chinese characters as well as letters. The loop goes by UTF-16 unit, so a character needing
    // a surrogate pair would arrive as two separate keys.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The client's numeric edit: digits, one point, at most two decimals.
class MoneyEdit : public Edit {
protected:
    void OnChar(UINT ch, UINT repeat, UINT flags) override {
        // This is the text before the character goes in, so the checks below judge the old content
        // and the current selection.
        const QByteArray text = GetWindowText();
        if (ch >= '0' && ch <= '9') {
            int start, end;
            GetSel(start, end);
            const int point = int(text.indexOf('.'));
            // Refused only with a bare caret after the point and two decimals present. For "3.14"
            // with the caret at 4, the point is at 1 and 4 - 1 - 1 = 2, so the digit is dropped;
            // with the caret at 0 it passes. A selection passes because the digit replaces it.
            if (point >= 0 && start == end && start > point && text.size() - point - 1 >= 2) return;
        } else if (ch == '.') {
            if (text.contains('.')) return;
        } else if (ch != 8) {
            // Besides digits and the point only Backspace, character 8, goes on to the base class.
            // Control characters end here too, which is why Ctrl+V does not paste into this edit.
            return;
        }
        Edit::OnChar(ch, repeat, flags);
    }
};

}  // namespace

TEST(Edit, StylesMapToTheQtEdit) {
    struct Case {
        DWORD style;
        bool frame;
        bool readOnly;
        QLineEdit::EchoMode echo;
        Qt::Alignment align;
    } cases[] = {
        {WS_BORDER | ES_AUTOHSCROLL, true, false, QLineEdit::Normal, Qt::AlignLeft},
        {0, false, false, QLineEdit::Normal, Qt::AlignLeft},
        {WS_BORDER | ES_READONLY, true, true, QLineEdit::Normal, Qt::AlignLeft},
        {ES_PASSWORD, false, false, QLineEdit::Password, Qt::AlignLeft},
        {ES_RIGHT | ES_READONLY, false, true, QLineEdit::Normal, Qt::AlignRight},
        {ES_CENTER, false, false, QLineEdit::Normal, Qt::AlignHCenter},
    };
    for (const Case& c : cases) {
        EditFixture f(c.style);
        QLineEdit* line = f.edit.LineEdit();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->hasFrame(), c.frame) << std::hex << c.style;
        EXPECT_EQ(line->isReadOnly(), c.readOnly) << std::hex << c.style;
        EXPECT_EQ(line->echoMode(), c.echo) << std::hex << c.style;
        // The mask removes the vertical part, since a line edit's alignment also carries a flag
        // such as AlignVCenter that would spoil the comparison.
        EXPECT_EQ(line->alignment() & Qt::AlignHorizontal_Mask, c.align) << std::hex << c.style;
    }
}

TEST(Edit, PasswordTextIsMaskedButReadable) {
    EditFixture f(ES_PASSWORD);
    QTest::keyClicks(f.edit.GetWidget(), "517");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("517"));
    // displayText() is what the widget paints, the mask characters here, while GetWindowText still
    // returns the real text.
    EXPECT_NE(f.edit.LineEdit()->displayText(), QString("517"));
}

TEST(Edit, ReadOnlyRefusesTyping) {
    EditFixture f(ES_READONLY);
    // The program can set the text of a read-only edit; only the user's keys are refused.
    f.edit.SetWindowText(Gbk("路径"));
    QTest::keyClicks(f.edit.GetWidget(), "x");
    EXPECT_EQ(f.edit.GetWindowText(), Gbk("路径"));
    f.edit.SetReadOnly(FALSE);
    QTest::keyClicks(f.edit.GetWidget(), "x");
    EXPECT_EQ(f.edit.GetWindowText().right(1), QByteArray("x"));
}

TEST(Edit, DigitsOnlyDropsTypedNonDigitsButNotPastedText) {
    EditFixture f(ES_NUMBER);
    // Six keys are sent and only 1, 2 and 3 stay, so the Backspace below has "123" to shorten.
    QTest::keyClicks(f.edit.GetWidget(), "1a2-3.");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("123"));
    QTest::keyClick(f.edit.GetWidget(), Qt::Key_Backspace);
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("12"));
    QApplication::clipboard()->setText("x9");
    QTest::keyClick(f.edit.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("12x9")) << "pasted text is not filtered, as on the original";
}

TEST(Edit, OnCharOverrideFiltersAsTheNumericEditNeeds) {
    CommandHost host;
    // The window is set up by hand because EditFixture holds a plain Edit, not the derived class
    // under test.
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr));
    MoneyEdit edit;
    // No ES_NUMBER here: the filtering comes from the OnChar override alone.
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 200, 30}, &host, 1046));
    host.ShowWindow(SW_SHOW);
    QApplication::setActiveWindow(host.GetWidget());
    edit.SetFocus();
    QTest::keyClicks(edit.GetWidget(), "3.145-a");
    EXPECT_EQ(edit.GetWindowText(), QByteArray("3.14")) << "a third decimal, '-' and letters are refused";
    edit.SetSel(0, 0);
    QTest::keyClicks(edit.GetWidget(), "2");
    EXPECT_EQ(edit.GetWindowText(), QByteArray("23.14")) << "a digit before the point is accepted";
    // Positions 3 to 5 cover "14" in "23.14". Both decimals are taken, yet the selection makes
    // start differ from end, so the 9 replaces them.
    edit.SetSel(3, 5);
    QTest::keyClicks(edit.GetWidget(), "9");
    EXPECT_EQ(edit.GetWindowText(), QByteArray("23.9")) << "a digit over a selection is accepted";
    QTest::keyClick(edit.GetWidget(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(edit.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.GetWindowText(), QByteArray("23.9")) << "Ctrl+V arrives as character 22 and is dropped";
}

TEST(Edit, MultiLineTextUsesCrLf) {
    EditFixture f(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER);
    ASSERT_NE(f.edit.TextEdit(), nullptr);
    f.edit.SetWindowText(Gbk("第一行\r\n第二行"));
    EXPECT_EQ(f.edit.GetLineCount(), 2);
    // Qt holds a line break as a single "\n"; the control converts on the way in and gives "\r\n"
    // back.
    EXPECT_EQ(f.edit.TextEdit()->toPlainText(), QString::fromUtf8("第一行\n第二行"));
    EXPECT_EQ(f.edit.GetWindowText(), Gbk("第一行\r\n第二行"));
    f.edit.SetSel(-1, -1);
    // A start at the text's length with end -1 leaves an empty selection at the end, so ReplaceSel
    // appends instead of overwriting.
    f.edit.SetSel(int(f.edit.GetWindowTextW().size()), -1);
    f.edit.ReplaceSel("\r\nx");
    EXPECT_EQ(f.edit.GetWindowText(), Gbk("第一行\r\n第二行\r\nx"));
    EXPECT_EQ(f.edit.GetLineCount(), 3);
}

TEST(Edit, SelectionAndReplaceSel) {
    EditFixture f(WS_BORDER);
    f.edit.SetWindowText("hello world");
    struct Case {
        int start, end;
        int wantStart, wantEnd;
    } cases[] = {
        {0, -1, 0, 11},   // select all
        {6, 11, 6, 11},
        {6, 99, 6, 11},   // past the end: to the end
        {20, 30, 11, 11},
    };
    for (const Case& c : cases) {
        f.edit.SetSel(c.start, c.end);
        int s, e;
        f.edit.GetSel(s, e);
        EXPECT_EQ(s, c.wantStart) << c.start << "," << c.end;
        EXPECT_EQ(e, c.wantEnd) << c.start << "," << c.end;
    }
    f.edit.SetSel(6, 11);
    // The message packs the start into the low word and the end into the high word.
    EXPECT_EQ(f.edit.SendMessage(EM_GETSEL), LRESULT(MAKELONG(6, 11)));
    f.edit.ReplaceSel(Gbk("世界"));
    EXPECT_EQ(f.edit.GetWindowText(), Gbk("hello 世界"));
    f.edit.SendMessage(EM_SETSEL, 0, -1);
    // Selection positions count characters, not bytes: "hello 世界" is 8 characters, though 10 bytes
    // in GBK.
    EXPECT_EQ(f.edit.GetSel(), DWORD(MAKELONG(0, 8)));
    f.edit.SetSel(-1, 0);
    int s, e;
    f.edit.GetSel(s, e);
    EXPECT_EQ(s, e) << "start -1 removes the selection";
}

TEST(Edit, LimitTextCountsGbkBytes) {
    // The casts give both values one type, without which the braced list could not be deduced. The
    // limit is checked on both the single-line and the multi-line widget.
    for (DWORD style : {DWORD(WS_BORDER), DWORD(ES_MULTILINE)}) {
        EditFixture f(style);
        f.edit.LimitText(5);
        EXPECT_EQ(f.edit.GetLimitText(), 5u);
        // Each Chinese character takes two bytes in GBK, so this is 2 + 2 + 1 = 5 and fills the
        // limit exactly. After it even the one-byte "y" is too much.
        Type(f.edit.GetWidget(), QString::fromUtf8("登录x"));
        EXPECT_EQ(f.edit.GetWindowText(), Gbk("登录x"));
        Type(f.edit.GetWidget(), QString::fromUtf8("y登"));
        EXPECT_EQ(f.edit.GetWindowText(), Gbk("登录x")) << "a sixth byte is refused (style " << style << ")";
        f.edit.SetWindowText(Gbk("程序可以写更长的文字"));
        EXPECT_EQ(f.edit.GetWindowText(), Gbk("程序可以写更长的文字")) << "the limit is for the user only";
    }
}

TEST(Edit, EnChangeOnEveryChange) {
    EditFixture f(WS_BORDER);
    QTest::keyClicks(f.edit.GetWidget(), "ab");
    f.edit.SetWindowText("c");
    f.edit.ReplaceSel("d");
    // One notification for each of "a" and "b", one for SetWindowText and one for ReplaceSel.
    // Replacing "ab" by "c" counts once, not as a clearing and a setting.
    const std::vector<std::pair<int, int>> expected(4, {1018, int(EN_CHANGE)});
    EXPECT_EQ(f.host.commands, expected);
}

namespace {

constexpr DlgItemTemplate kPlainWayItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 4, 4, 100, 10},
};
// The template brings the font and a single label; the test creates the edits itself.
const DialogTemplate kPlainWayDialog{131, WS_POPUP, "宋体", 9, 0, 0, 200, 150, "", PackedItems<kPlainWayItems>};

// A Qt line edit made and set up as the edit control makes its own, without anything around
// its creation.
QLineEdit* PlainWayEdit(QWidget* parent, DWORD style, const QRect& at, const QString& text) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(style & WS_BORDER);
    edit->setReadOnly(style & ES_READONLY);
    const Qt::Alignment align = (style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter
                                                                                          : Qt::AlignLeft;
    // setAlignment replaces the whole value, so the vertical centring has to be given again with
    // the horizontal part.
    edit->setAlignment(align | Qt::AlignVCenter);
    if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(32767);
    edit->setGeometry(at);
    edit->setText(text);
    // A child added to a parent that is already visible stays hidden until it is shown.
    edit->show();
    return edit;
}

}  // namespace

TEST(Edit, InADialogItLooksAndMeasuresAsAQtEditMadeThePlainWay) {
    // The edit is created with the dialog's font lent as the application font; what it shows and
    // measures must be what a line edit made without that shows, in the same dialog.
    Dialog dlg(kPlainWayDialog);
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.ShowWindow(SW_SHOW);
    struct Case {
        DWORD style;
        const char* text;
    } cases[] = {
        {ES_AUTOHSCROLL, "10001"},
        {ES_AUTOHSCROLL | ES_PASSWORD, "517"},
        {WS_BORDER | ES_AUTOHSCROLL, "张三 Zhang 0123456789"},
        {WS_BORDER | ES_RIGHT, "1234.50"},
        {WS_BORDER | ES_CENTER | ES_READONLY, "只读"},
        {0, ""},
    };
    int id = 1100;
    for (const Case& c : cases) {
        const Rect at{10, 30, 178, 51};
        Edit edit;
        ASSERT_TRUE(edit.Create(c.style | WS_VISIBLE, at, &dlg, id++));
        edit.SetWindowText(Gbk(c.text));
        QLineEdit* made = edit.LineEdit();
        ASSERT_NE(made, nullptr);
        // The plain edit takes the geometry of the made one, since the images compared below must
        // have the same size. It is deleted at the end of each round, which also takes it out of
        // the dialog's children.
        std::unique_ptr<QLineEdit> plain(
            PlainWayEdit(dlg.GetWidget(), c.style, made->geometry(), QString::fromUtf8(c.text)));
        ASSERT_EQ(made->text(), plain->text()) << c.text;

        EXPECT_EQ(made->font(), plain->font()) << c.text;
        EXPECT_EQ(made->font(), dlg.GetWidget()->font()) << c.text << ": the dialog's font";
        // The mask tells which font attributes were set explicitly and which are inherited. Fonts
        // that compare equal can differ in it, and would then follow a later change of the
        // parent's font differently.
        EXPECT_EQ(made->font().resolveMask(), plain->font().resolveMask()) << c.text;
        EXPECT_EQ(QFontInfo(made->font()).family(), QString("AR PL UMing CN")) << c.text;
        EXPECT_EQ(made->sizeHint(), plain->sizeHint()) << c.text;
        EXPECT_EQ(made->minimumSizeHint(), plain->minimumSizeHint()) << c.text;
        EXPECT_EQ(made->inputMethodQuery(Qt::ImCursorRectangle), plain->inputMethodQuery(Qt::ImCursorRectangle)) << c.text;
        // grab() renders the widget itself, not the screen, so it does not matter that the two
        // edits lie on top of each other.
        const QImage madeLook = made->grab().toImage();
        const QImage plainLook = plain->grab().toImage();
        EXPECT_FALSE(madeLook.isNull());
        EXPECT_TRUE(madeLook == plainLook) << c.text << ": the same pixels";
    }
    dlg.DestroyWindow();
}

// A selection stays through its window's deactivation and activation, focused or not, as an edit
// of the original platform keeps it: the text a refusal selected is what the next keys replace.
TEST(Edit, TheSelectionOutlivesTheWindowsActivation) {
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused);
        EditFixture f(0);
        Edit other;
        ASSERT_TRUE(other.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 100, 250, 120}, &f.host, 1019));
        // Selected by the program with the focus there or on another control.
        if (!focused) other.SetFocus();
        f.edit.SetWindowText("x12");
        f.edit.SetSel(0, -1);
        CommandHost elsewhere;
        elsewhere.Create(WS_POPUP, Rect{400, 0, 600, 200}, nullptr);
        elsewhere.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(elsewhere.GetWidget());
        // Activation may arrive only after events are processed. Going back before the other
        // window is really active could leave the edit's window never deactivated, and the test
        // would prove nothing.
        ASSERT_TRUE(testutil::WaitUntil([&] { return elsewhere.GetWidget()->isActiveWindow(); }));
        QApplication::setActiveWindow(f.host.GetWidget());
        ASSERT_TRUE(testutil::WaitUntil([&] { return f.host.GetWidget()->isActiveWindow(); }));
        // What the line edit does a moment after the activation has been done.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(f.edit.LineEdit()->selectedText(), QStringLiteral("x12"));
    }
}
