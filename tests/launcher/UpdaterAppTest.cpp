// The launcher's view of the client beside it: its folder, the client's size and its version.
#include "CUpdaterApp.h"
#include "ElfBuilder.h"
#include "LauncherTestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using launchertest::WriteFile;

namespace {

QString FakeClient() { return QString::fromUtf8(LAUNCHER_FAKE_CLIENT); }

}  // namespace

// One app object is kept while the file beside it changes: missing, a real client, plain text, a
// folder. The answers follow each change, so size and version must be read from disk at the time
// of the call, not remembered from construction.
TEST(UpdaterApp, FolderSizeAndVersionOfTheClientBesideTheLauncher) {
    QTemporaryDir dir;
    const CUpdaterApp app(dir.filePath("ostrellan"));
    EXPECT_EQ(app.GetAppFolder(), dir.path());
    EXPECT_EQ(app.ClientExePath(), dir.path() + "/" TARNWICK_CLIENT_EXE);
    EXPECT_EQ(app.GetClientExeSize(), -1) << "missing client";
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray());

    ASSERT_TRUE(QFile::copy(FakeClient(), app.ClientExePath()));
    EXPECT_EQ(app.GetClientExeSize(), int(QFileInfo(FakeClient()).size()));
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray("1,0,1,1")) << "blanks removed";

    WriteFile(app.ClientExePath(), "not an executable");
    // The text is 17 bytes long. The size is reported for whatever file is there, even when no
    // version can be read from it.
    EXPECT_EQ(app.GetClientExeSize(), 17);
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray()) << "no version note";

    // The file has to go first, since mkdir fails while the name is taken.
    QFile::remove(app.ClientExePath());
    ASSERT_TRUE(QDir(dir.path()).mkdir(TARNWICK_CLIENT_EXE));
    EXPECT_EQ(app.GetClientExeSize(), -1) << "a folder is no client";
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray());
}

TEST(UpdaterApp, VersionWithManyBlanksLosesThemAll) {
    const ElfBuilder b(true, false);
    QTemporaryDir dir;
    const CUpdaterApp app(dir.filePath("ostrellan"));
    // A 64-bit little-endian image whose note text has blanks at the start, in the middle and at
    // the end.
    WriteFile(app.ClientExePath(), b.Image(b.Note("Tarnwick", 1, " 1 ,  0, 1,1 ")));
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray("1,0,1,1"));
    WriteFile(app.ClientExePath(), b.Image(b.Note("Tarnwick", 1, "1,\t0")));
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray("1,\t0")) << "only the blank character goes";
}

TEST(UpdaterApp, ModulePathWithoutSeparatorIsTheWholeFolderAndFindsNoClient) {
    QTemporaryDir dir;
    // The copy lies in what becomes the working folder, so a fallback to a relative path would
    // find it and make the test fail.
    ASSERT_TRUE(QFile::copy(FakeClient(), dir.filePath(TARNWICK_CLIENT_EXE)));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());  // a client in the working folder is not looked at either
    const CUpdaterApp app("ostrellan");
    EXPECT_EQ(app.GetAppFolder(), QString("ostrellan"));
    EXPECT_EQ(app.ClientExePath(), QString());
    EXPECT_EQ(app.GetClientExeSize(), -1);
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray());
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(cwd);
    const CUpdaterApp unknown{QString()};
    EXPECT_EQ(unknown.GetAppFolder(), QString());
    EXPECT_EQ(unknown.GetClientExeSize(), -1);
}

TEST(UpdaterApp, ModuleFileNameIsTheRunningExecutable) {
    EXPECT_EQ(CUpdaterApp::ModuleFileName(), QCoreApplication::applicationFilePath());
    // Without an argument the app takes the running executable's path, here that of the test
    // program.
    const CUpdaterApp app;
    EXPECT_EQ(app.GetAppFolder(), QCoreApplication::applicationDirPath());
}
