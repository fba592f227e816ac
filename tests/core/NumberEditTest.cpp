/*
 * Drives a number edit in a shown, active window with key, clipboard and input method events and
 * compares the text that results. Each test builds its own Fixture, then sets the rules, the text
 * and the selection before it sends events, since typing acts at the caret that was set last. Two
 * fields steer the filter: m_maxDecimals, where -1 means no limit, and m_allowPoint. Typed
 * characters and input method text go through the filter, while a paste run directly on the line
 * edit does not.
 */
#include "NumberEdit.h"

#include "Gbk.h"
#include "TestUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testutil::Gbk;

// The host is shown and activated before the edit takes the focus. Members are destroyed in
// reverse order, so the edit goes before the host it was created in.
struct Fixture {
    Wnd host;
    NumberEdit edit;
    Fixture() {
        EXPECT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 300, 80}, nullptr));
        EXPECT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, Rect{10, 10, 200, 30}, &host, 1046));
        host.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(host.GetWidget());
        edit.SetFocus();
    }
    // Sends one key click for each UTF-16 unit, with Key_unknown, so that the edit has only the
    // event's text to judge by. A refused character does not stop the ones after it: ".3" typed
    // after "12" gives "123".
    void Type(const char* utf8) {
        for (const QChar c : QString::fromUtf8(utf8)) {
            QTest::sendKeyEvent(QTest::Click, edit.GetWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
};

}  // namespace

TEST(NumberEdit, DefaultsTakeDigitsAnywhereAndOnePoint) {
    Fixture f;
    EXPECT_EQ(f.edit.m_maxDecimals, -1);
    EXPECT_EQ(f.edit.m_allowPoint, 1);
    f.Type("12.5");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("12.5"));
    f.Type("678");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("12.5678")) << "no limit on decimals";
    f.edit.SetSel(0, 0);
    f.Type("9");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("912.5678"));
    // The caret stands behind the 9, at position 1, so this point would land before the existing
    // one. The next attempt is made at position 8, the end of the text, and is refused as well.
    f.Type(".");
    f.edit.SetSel(8, 8);
    f.Type(".");
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("912.5678")) << "a second point is refused";
}

TEST(NumberEdit, TypedCharactersAgainstTheRules) {
    struct Case {
        const char* name;
        int maxDecimals;
        int allowPoint;
        const char* start;
        int selStart, selEnd;  // caret when equal
        const char* typed;
        const char* expected;
    } cases[] = {
        {"two decimals: a third at the end is refused", 2, 1, "3.14", 4, 4, "5", "3.14"},
        {"two decimals: a digit before the point is accepted", 2, 1, "3.14", 0, 0, "2", "23.14"},
        {"two decimals: a digit right after the point is refused", 2, 1, "3.14", 2, 2, "7", "3.14"},
        {"two decimals: a digit over a selection is accepted", 2, 1, "3.14", 2, 4, "9", "3.9"},
        {"two decimals: a digit over a selection of none of the decimals", 2, 1, "3.14", 0, 1, "8", "8.14"},
        {"two decimals: one still fits", 2, 1, "3.1", 3, 3, "56", "3.15"},
        {"two decimals: the point itself is fine", 2, 1, "31", 2, 2, ".05", "31.05"},
        {"whole numbers: the point is refused", -1, 0, "12", 2, 2, ".3", "123"},
        {"whole numbers on an empty field", 0, 0, "", 0, 0, ".7", "7"},
        {"minus is refused with the defaults", -1, 1, "5", 0, 0, "-", "5"},
        {"minus is refused for money", 2, 1, "5", 0, 0, "-", "5"},
        {"minus is refused for whole numbers", -1, 0, "5", 1, 1, "-", "5"},
        {"letters, blanks, signs and double-byte characters are dropped", -1, 1, "1", 1, 1, "a Z+,e中１2", "12"},
    };
    for (const Case& c : cases) {
        // A new field for each row keeps rules and text from carrying over. In the row that types
        // "56" after "3.1", the 5 makes 3.15 and the 6 is refused as a third decimal.
        Fixture f;
        f.edit.m_maxDecimals = c.maxDecimals;
        f.edit.m_allowPoint = c.allowPoint;
        f.edit.SetWindowText(c.start);
        f.edit.SetSel(c.selStart, c.selEnd);
        f.Type(c.typed);
        EXPECT_EQ(f.edit.GetWindowText(), QByteArray(c.expected)) << c.name;
    }
}

TEST(NumberEdit, BackspaceWorksAndTheControlShortcutsDoNothing) {
    Fixture f;
    f.edit.SetWindowText("123.45");
    f.edit.SetSel(6, 6);
    QTest::keyClick(f.edit.GetWidget(), Qt::Key_Backspace);
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("123.4"));

    QApplication::clipboard()->setText(QStringLiteral("before"));
    f.edit.SetSel(0, 3);
    // The selected "123" gives copy and cut something to take, so an unchanged clipboard and text
    // show that the shortcut itself did nothing.
    QTest::keyClick(f.edit.GetWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "Ctrl+C copies nothing";
    QTest::keyClick(f.edit.GetWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("123.4")) << "Ctrl+X cuts nothing";
    QApplication::clipboard()->setText(QStringLiteral("77"));
    f.edit.SetSel(5, 5);
    QTest::keyClick(f.edit.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("123.4")) << "Ctrl+V pastes nothing";
    QTest::keyClick(f.edit.GetWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("123.4"));
}

TEST(NumberEdit, PasteFromTheContextMenuIsNotFiltered) {
    Fixture f;
    f.edit.SetWindowText("5");
    f.edit.SetSel(1, 1);
    // A letter, a minus and a double-byte character: typed, each of the three would be refused.
    QApplication::clipboard()->setText(QString::fromUtf8("x-中"));
    f.edit.LineEdit()->paste();  // what the context menu's paste runs
    EXPECT_EQ(f.edit.GetWindowText(), Gbk("5x-中"));
}

TEST(NumberEdit, InputMethodTextIsDropped) {
    Fixture f;
    f.edit.SetWindowText("8");
    f.edit.SetSel(1, 1);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("九"));
    QApplication::sendEvent(f.edit.GetWidget(), &commit);
    EXPECT_EQ(f.edit.GetWindowText(), QByteArray("8")) << "a double-byte character from the input method is dropped";
}
