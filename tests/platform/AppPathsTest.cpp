/*
 * Checks that AppPaths finds the folder of the running binary, builds paths in its source
 * subfolder, and lets an override replace that folder until a null string is set. The override is
 * shared by the whole process, so a test that sets it has to put it back.
 */
#include "AppPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Restores the real folder even when an assertion fails midway.
struct OverrideGuard {
    ~OverrideGuard() { AppPaths::SetExeFolderOverride(QString()); }
};

}  // namespace

TEST(AppPaths, ExeFolderIsTheFolderOfTheRunningBinary) {
    const QString folder = AppPaths::GetExeFolder();
    EXPECT_FALSE(folder.endsWith('/'));
    // Canonical paths resolve symbolic links, so two spellings of one folder still compare equal.
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
    // Ties the test to a binary named platform_tests lying in that folder.
    EXPECT_TRUE(QFileInfo::exists(folder + "/platform_tests"));
    EXPECT_EQ(AppPaths::SourceFile("cfg.htm"), folder + "/source/cfg.htm");
}

TEST(AppPaths, OverrideRedirectsEveryPath) {
    OverrideGuard guard;
    // Read before the first override, since afterwards the real folder is hidden until the reset
    // below.
    const QString real = AppPaths::GetExeFolder();
    struct Case { QString set; QString folder; QString cfg; } cases[] = {
        {"/opt/tarnwick", "/opt/tarnwick", "/opt/tarnwick/source/cfg.htm"},
        {"/opt/tarnwick//", "/opt/tarnwick", "/opt/tarnwick/source/cfg.htm"},
        {"/", "/", "/source/cfg.htm"},
    };
    for (const auto& c : cases) {
        AppPaths::SetExeFolderOverride(c.set);
        EXPECT_EQ(AppPaths::GetExeFolder(), c.folder) << c.set.toStdString();
        EXPECT_EQ(AppPaths::SourceFile("cfg.htm"), c.cfg) << c.set.toStdString();
    }
    // "Source\Skin" and "source\cfg" are the same folder.
    AppPaths::SetExeFolderOverride("/opt/t");
    EXPECT_EQ(AppPaths::SourceFile("Skin.rcc"), "/opt/t/source/Skin.rcc");
    AppPaths::SetExeFolderOverride(QString());
    EXPECT_EQ(AppPaths::GetExeFolder(), real);
}
