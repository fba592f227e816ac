// The standard dialogs as a clerk sees them once the client has started: Qt's open-file dialog
// (FileDialog), with Chinese buttons and labels through the translation the client's start-up
// installs, and the font chooser (ChatFontDialog). A screenshot of each is kept.
#include "ChatFontDialog.h"
#include "FileDialog.h"
#include "QtTranslations.h"
#include "TestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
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

class QtDialogsChineseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QtTranslations::Install()) << "qtbase_zh_CN (qt6-translations-l10n) is missing"; }
    void TearDown() override { QtTranslations::Uninstall(); }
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
