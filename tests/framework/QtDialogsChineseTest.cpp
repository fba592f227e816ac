// The standard dialogs and menus as a clerk sees them once the client has started: Qt's open-file
// dialog (FileDialog), colour dialog and an edit's menu with Chinese texts, through the
// translation the client's start-up asks for and the first of them loads, and the client's own
// font chooser (ChatFontDialog). A screenshot of each dialog is kept.
#include "ChatFontDialog.h"
#include "ColorDialog.h"
#include "CommandHost.h"
#include "Edit.h"
#include "FileDialog.h"
#include "QtTranslations.h"
#include "TestUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The texts of the visible buttons and labels of the modal dialog on show, once it shows; a
// screenshot of it goes to the artefacts. The dialog is then cancelled.
QStringList ReadShownQtDialog(const QString& screenshot) {
    QStringList texts;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QWidget* dialog = nullptr;
            testutil::WaitUntil([&] { return (dialog = QApplication::activeModalWidget()) && dialog->isVisible(); }, 5000);
            if (!dialog) return;
            dialog->grab().save(QDir(testutil::ArtefactDir()).filePath(screenshot));
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
                if (b->isVisibleTo(dialog) && !b->text().isEmpty()) texts << b->text().remove(QLatin1Char('&'));
            }
            for (QLabel* l : dialog->findChildren<QLabel*>()) {
                if (l->isVisibleTo(dialog) && !l->text().isEmpty()) texts << l->text().remove(QLatin1Char('&'));
            }
            if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
        },
        Qt::QueuedConnection);
    return texts;
}

// As after the client's start-up: asked for, not loaded yet; the dialog or menu loads it.
class QtDialogsChineseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QtTranslations::Install()) << "qtbase_zh_CN (qt6-translations-l10n) is missing";
        QtTranslations::Uninstall();
        QtTranslations::InstallWhenNeeded();
        ASSERT_FALSE(QtTranslations::IsInstalled());
    }
    void TearDown() override {
        if (m_qtsOwn) EXPECT_TRUE(QtTranslations::IsInstalled()) << "loaded by the first of Qt's own dialogs or menus";
        QtTranslations::Uninstall();
    }
    // False for a dialog of the client's own, which speaks Chinese without Qt's translation.
    bool m_qtsOwn = true;
};

}  // namespace

TEST_F(QtDialogsChineseTest, TheOpenFileDialogSpeaksChinese) {
    FileDialog dialog(TRUE, "xls", "", OFN_HIDEREADONLY, "Excel文件 (*.xls)|*.xls||");
    const QStringList& texts = ReadShownQtDialog(QStringLiteral("qt-file-dialog-zh.png"));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(texts.contains(QStringLiteral("打开(O)"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join(' ').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Open")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel")));
}

TEST_F(QtDialogsChineseTest, TheFontDialogSpeaksChinese) {
    m_qtsOwn = false;
    LOGFONT font{};
    font.lfHeight = -12;
    COLORREF color = 0;
    const QStringList& texts = ReadShownQtDialog(QStringLiteral("qt-font-dialog-zh.png"));
    EXPECT_EQ(ChatFontDialog::Choose(nullptr, font, color, ChatFontDialog::Steps::FontOnly), IDCANCEL);
    EXPECT_TRUE(texts.contains(QStringLiteral("确定"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join(' ').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("OK")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Font")));
}

TEST_F(QtDialogsChineseTest, TheColourDialogSpeaksChinese) {
    COLORREF color = RGB(10, 20, 30);
    const QStringList& texts = ReadShownQtDialog(QStringLiteral("qt-colour-dialog-zh.png"));
    EXPECT_EQ(ColorDialog::Choose(nullptr, color), IDCANCEL);
    EXPECT_TRUE(texts.contains(QStringLiteral("确定"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join(' ').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("OK")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel")));
}

TEST_F(QtDialogsChineseTest, AnEditsMenuSpeaksChinese) {
    testutil::CommandHost host;
    host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr);
    Edit edit;
    edit.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 250, 30}, &host, 1018);
    host.ShowWindow(SW_SHOW);
    QLineEdit* line = edit.LineEdit();
    ASSERT_NE(line, nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(line, &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(testutil::WaitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    menu->close();
    EXPECT_TRUE(texts.contains(QStringLiteral("全选"))) << texts.join(' ').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Select All"))) << texts.join(' ').toStdString();
}
