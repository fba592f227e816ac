// A part of a field the clerk selected, then left by clicking another window, on a desktop with a
// window manager and the desktop's own keys and clicks: the field shows no selection while another
// field has the keyboard, and Shift+Tab back to it selects its whole text, so what is typed then
// is all that the save sends.
#include "DesktopFixture.h"
#include "MessageBoxHook.h"
#include "YKBZ_Installation.h"

#include <QImage>
#include <QLineEdit>
#include <QPalette>

namespace {

using desktop_test::WindowManagerTest;
using testutil::WaitUntil;

constexpr unsigned long kDesktopTabKey = 0xff09;
constexpr unsigned long kDesktopLeftKey = 0xff51;
constexpr unsigned long kDesktopEndKey = 0xff57;

class TabTypingDesktopTest : public WindowManagerTest {
protected:
    // The pixels of the screen in a field's area that have the colour a selection is drawn with,
    // in an active window or in another.
    int SelectionPixels(QWidget* field) {
        const QRect area(field->mapToGlobal(QPoint(0, 0)), field->size());
        const QImage shown = probe.ScreenPixels(area);
        const QPalette pal = field->parentWidget()->palette();
        const QRgb active = pal.color(QPalette::Active, QPalette::Highlight).rgb();
        const QRgb inactive = pal.color(QPalette::Inactive, QPalette::Highlight).rgb();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y) | 0xff000000u;
                count += pixel == (active | 0xff000000u) || pixel == (inactive | 0xff000000u);
            }
        }
        return count;
    }
};

}  // namespace

// 安装施工 of 2024004: "004" of 合同编号 selected with Shift+Left, the main window clicked, 水表编号
// clicked, Shift+Tab back to 合同编号 and "HT-9" typed: 保存 sends 'HT-9'.
TEST_F(TabTypingDesktopTest, ShiftTabBackToTheContractSelectsItWholeAndTheSaveSendsOnlyWhatWasTyped) {
    using I = YKBZ_Installation;
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    auto* installation = [&] {
        MessageBoxHook quiet;
        return OpenStepOf<I>(90, 2024004, 1, 501);
    }();
    ASSERT_NE(installation, nullptr);
    QWidget* dialog = installation->GetWidget();
    ASSERT_TRUE(WaitUntil([&] { return Managed(dialog) && Active(dialog); }, 10000));
    auto* contract = installation->GetDlgItemAs<Edit>(I::IDC_CONTRACT);
    auto* meter = installation->GetDlgItemAs<Edit>(I::IDC_METER_NUMBER);
    ASSERT_EQ(contract->GetWindowTextW(), QStringLiteral("HT-2024004"));

    // The clerk's part: "004", Shift+Left from the end.
    QWidget* contractWidget = contract->GetWidget();
    ASSERT_TRUE(ClickControl(*installation, I::IDC_CONTRACT));
    ASSERT_TRUE(WaitUntil([&] { return Active(dialog) && contractWidget->hasFocus(); }, 10000));
    ASSERT_TRUE(probe.PressKey(kDesktopEndKey));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(probe.PressShiftedKey(kDesktopLeftKey));
    ASSERT_TRUE(WaitUntil([&] { return contract->LineEdit()->selectedText() == QStringLiteral("004"); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return SelectionPixels(contractWidget) > 0; }, 5000)) << "the selection is drawn";

    // The main window clicked beside the dialog, then 水表编号.
    ASSERT_TRUE(ClickBeside(Main(), {dialog}));
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return SelectionPixels(contractWidget) == 0; }, 5000))
        << "the field of a window that is not active shows its selection";
    ASSERT_TRUE(ClickControl(*installation, I::IDC_METER_NUMBER));
    ASSERT_TRUE(WaitUntil([&] { return Active(dialog) && meter->GetWidget()->hasFocus(); }, 10000));
    // What the fields draw for a moment after the activation, as the screen shows it.
    EXPECT_TRUE(HoldsFor([&] { return SelectionPixels(contractWidget) == 0; }, 300)) << "two fields look active";

    // Shift+Tab back: the whole number selected, and "HT-9" typed over it.
    ASSERT_TRUE(probe.PressShiftedKey(kDesktopTabKey));
    ASSERT_TRUE(WaitUntil([&] { return contractWidget->hasFocus(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return contract->LineEdit()->selectedText() == QStringLiteral("HT-2024004"); }, 5000))
        << "selected: " << contract->LineEdit()->selectedText().toStdString();
    ASSERT_TRUE(probe.PressShiftedKey('h'));
    ASSERT_TRUE(probe.PressShiftedKey('t'));
    ASSERT_TRUE(probe.PressKey('-'));
    ASSERT_TRUE(probe.PressKey('9'));
    EXPECT_TRUE(WaitUntil([&] { return contract->GetWindowTextW() == QStringLiteral("HT-9"); }, 5000))
        << "the field shows " << contract->GetWindowTextW().toStdString();

    const int mark = Mark();
    MessageBoxHook answered;
    ASSERT_TRUE(Press(*installation, I::IDC_SAVE));
    ASSERT_TRUE(client.Server().WaitForRequest(I::MSG_SAVE_INSTALLATION, 10000, mark).has_value());
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> saves = RequestsSince(mark, I::MSG_SAVE_INSTALLATION);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves.front().params.value(3), QByteArray("'HT-9'"));
}
