// The main window booted for real and logged in to the stand-in server.
#include "CKORVELDlg.h"

#include "App.h"
#include "DevServer.h"
#include "GbkText.h"
#include "LoggedInClient.h"
#include "TestUtil.h"

#include <QWidget>
#include <gtest/gtest.h>

using testutil::WaitUntil;

TEST(MainWindow, BootsLoggedInWithBothBars) {
    LoggedInClient client;
    QString error;
    ASSERT_TRUE(client.Start(&error)) << error.toStdString();
    CKORVELDlg& main = client.MainWnd();
    EXPECT_EQ(client.app().User().number, 10001);
    EXPECT_EQ(GbkText::ToUnicode(client.app().User().Name()), QStringLiteral("张明"));
    EXPECT_TRUE(main.GetLauncher().IsWindowVisible());
    EXPECT_TRUE(main.GetStatusBar().IsWindowVisible());
    EXPECT_TRUE(main.IsMaximized());
    const Rect work = GetWorkArea();
    EXPECT_EQ(main.GetWindowRect(), work);
    const QImage shot = main.GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/main-window.png"));
}
