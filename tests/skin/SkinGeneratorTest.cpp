// The build draws the skin itself: the same sources give the same pictures, and names can be
// left out to make incomplete skins for the start-up failure tests.
#include "SkinNames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool RunGenerator(const QStringList& args, QString* err = nullptr) {
    QProcess proc;
    proc.start(QStringLiteral(TARNWICK_SKIN_GENERATOR), args);
    if (!proc.waitForFinished(120000)) return false;
    if (err) *err = QString::fromLocal8Bit(proc.readAllStandardError());
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SkinGeneratorTest, DrawsEveryNameAndTheIconIntoAQrc) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString err;
    ASSERT_TRUE(RunGenerator({dir.path()}, &err)) << err.toStdString();
    QByteArray qrc = Read(dir.filePath("Skin.qrc"));
    for (const char* name : skinnames::kAll) {
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(name) + ".png"))) << name;
        EXPECT_TRUE(qrc.contains(QByteArray("<file>") + name + ".png</file>")) << name;
    }
    EXPECT_TRUE(qrc.contains("<file>ICON_128.png</file>"));
    // Nothing beyond the names the client uses and the icon.
    QStringList pngs = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
    EXPECT_EQ(pngs.size(), int(skinnames::kAll.size()) + 1);
}

TEST(SkinGeneratorTest, SameSourcesGiveTheSameBytesAsTheBuild) {
    QTemporaryDir a;
    ASSERT_TRUE(a.isValid());
    ASSERT_TRUE(RunGenerator({a.path()}));
    const QString built = QStringLiteral(TARNWICK_SKIN_PICTURES);
    QStringList names = QDir(a.path()).entryList({"*.png", "*.qrc"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& n : names) {
        QByteArray mine = Read(QDir(a.path()).filePath(n));
        ASSERT_FALSE(mine.isEmpty()) << n.toStdString();
        EXPECT_EQ(mine, Read(QDir(built).filePath(n))) << n.toStdString();
    }
}

TEST(SkinGeneratorTest, PackingAgainGivesTheSameResourceFile) {
    // The packed file carries no time stamps: a fresh draw and pack equals the built skin.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(RunGenerator({dir.path()}));
    QProcess rcc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_RCC_SOURCE_DATE_OVERRIDE", "1");
    env.insert("SOURCE_DATE_EPOCH", "1");
    rcc.setProcessEnvironment(env);
    QString out = dir.filePath("Skin.rcc");
    rcc.start(QStringLiteral(TARNWICK_RCC), {"--binary", "--no-compress", "-o", out, dir.filePath("Skin.qrc")});
    ASSERT_TRUE(rcc.waitForFinished(60000));
    ASSERT_EQ(rcc.exitCode(), 0) << rcc.readAllStandardError().toStdString();
    QByteArray mine = Read(out);
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_TRUE(mine == Read(QStringLiteral(TARNWICK_SKIN_RCC)));
}

TEST(SkinGeneratorTest, OmittedNamesAreLeftOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(RunGenerator({dir.path(), "--omit", "IDB_LIST_IMG9", "--omit", "IDB_LOGIN_BK"}));
    QByteArray qrc = Read(dir.filePath("Skin.qrc"));
    EXPECT_FALSE(qrc.contains("IDB_LIST_IMG9"));
    EXPECT_FALSE(qrc.contains("IDB_LOGIN_BK"));
    EXPECT_FALSE(QFile::exists(dir.filePath("IDB_LIST_IMG9.png")));
    EXPECT_TRUE(qrc.contains("<file>IDB_LIST_IMG8.png</file>"));
    EXPECT_TRUE(QFile::exists(dir.filePath("IDB_LIST_IMG8.png")));
}

TEST(SkinGeneratorTest, BadCommandLinesFail) {
    EXPECT_FALSE(RunGenerator({}));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(RunGenerator({dir.path(), "--omit"}));
    EXPECT_FALSE(RunGenerator({dir.path(), "--colour", "red"}));
}

}  // namespace
