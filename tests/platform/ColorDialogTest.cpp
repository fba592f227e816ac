/*
 * Checks ColorDialog::Choose in two ways: with a Hook that answers from a queue without opening a
 * window, and with the real Qt chooser answered by a timer. Choose takes the colour by reference,
 * offers it as the start value and changes it only when the answer is OK.
 */
#include "ColorDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Answers the real chooser once it is open: picks `color` and accepts, or rejects it.
void AnswerRealChooser(std::optional<QColor> color, QColor* offered) {
    // Has to be started before Choose, which blocks while the dialog is open; the timer runs
    // inside the dialog's own event loop. Whatever offered points to has to live until then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, color, offered] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // Not open yet, so the next tick in 5 ms tries again.
        if (!chooser) return;
        timer->stop();
        timer->deleteLater();
        *offered = chooser->currentColor();
        if (color) {
            chooser->setCurrentColor(*color);
            chooser->accept();
        } else {
            chooser->reject();
        }
    });
    timer->start(5);
}

}  // namespace

TEST(ColorDialog, HookRecordsTheOfferedColourAndAnswersInOrder) {
    ColorDialog::Hook hook;
    hook.PushColor(RGB(10, 20, 30));
    hook.PushCancel();
    COLORREF color = RGB(255, 0, 0);
    EXPECT_EQ(ColorDialog::Choose(nullptr, color), IDOK);
    EXPECT_EQ(color, RGB(10, 20, 30));
    EXPECT_EQ(ColorDialog::Choose(nullptr, color), IDCANCEL) << "a pushed cancel";
    EXPECT_EQ(color, RGB(10, 20, 30));
    EXPECT_EQ(ColorDialog::Choose(nullptr, color), IDCANCEL) << "nothing left to answer with";
    // The second and third calls offer the colour picked by the first, because a cancel leaves it
    // in place.
    EXPECT_EQ(hook.Offered(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(10, 20, 30), RGB(10, 20, 30)}));
    {
        ColorDialog::Hook inner;
        inner.PushColor(RGB(1, 1, 1));
        EXPECT_EQ(ColorDialog::Choose(nullptr, color), IDOK);
        EXPECT_EQ(inner.Count(), 1);
    }
    EXPECT_EQ(hook.Count(), 3) << "the newest hook answered";
}

TEST(ColorDialog, TheRealChooserStartsAtTheColourAndGivesBackTheChoice) {
    COLORREF color = RGB(0x12, 0x34, 0x56);
    QColor offered;
    AnswerRealChooser(QColor(0xAB, 0xCD, 0xEF), &offered);
    EXPECT_EQ(ColorDialog::Choose(nullptr, color), IDOK);
    EXPECT_EQ(offered, QColor(0x12, 0x34, 0x56));
    // Red 0xAB sits in the low byte, so the value is 0x00EFCDAB.
    EXPECT_EQ(color, RGB(0xAB, 0xCD, 0xEF)) << "COLORREF is 0x00BBGGRR";

    AnswerRealChooser(std::nullopt, &offered);
    EXPECT_EQ(ColorDialog::Choose(nullptr, color), IDCANCEL);
    EXPECT_EQ(color, RGB(0xAB, 0xCD, 0xEF));
}
