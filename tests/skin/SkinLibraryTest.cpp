// Loading the skin by name from the built resource file, and its failure paths.
#include "SkinLibrary.h"
#include "SkinNames.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SkinLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC))); }
    void TearDown() override { SkinLibrary::Unload(); }
};

TEST_F(SkinLibraryTest, TheSkinLandsBesideTheExecutables) {
    // The client finds it as <folder of the executable>/source/Skin.rcc.
    EXPECT_TRUE(QFile::exists(QStringLiteral(TARNWICK_RUN_DIR) + "/source/Skin.rcc"));
    EXPECT_EQ(QDir::cleanPath(QStringLiteral(TARNWICK_SKIN_RCC)),
              QDir::cleanPath(QStringLiteral(TARNWICK_RUN_DIR) + "/source/Skin.rcc"));
}

TEST_F(SkinLibraryTest, EveryNameLoadsWithASaneSize) {
    for (const char* name : skinnames::kAll) {
        SCOPED_TRACE(name);
        QImage img = SkinLibrary::Bitmap(name);
        ASSERT_FALSE(img.isNull());
        EXPECT_GE(img.width(), 1);
        EXPECT_GE(img.height(), 1);
        EXPECT_LE(img.width(), 1024);
        EXPECT_LE(img.height(), 1024);
        EXPECT_EQ(SkinLibrary::BitmapSize(name), img.size());
        // Opaque bitmaps, as painting code blits them.
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
    }
}

TEST_F(SkinLibraryTest, ApplicationIconKeepsItsTransparency) {
    QImage icon = SkinLibrary::Bitmap("ICON_128");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_GE(icon.width(), 32);
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);
}

TEST_F(SkinLibraryTest, MissingAndMalformedNamesGiveNullImages) {
    const char* names[] = {"IDB_NO_SUCH_BITMAP", "", "IDB_LIST_IMG1.png", "../source/Skin", "idb list img1",
                           "IDB_LIST_IMG10"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SkinLibrary::Bitmap(name).isNull());
        EXPECT_FALSE(SkinLibrary::BitmapSize(name).isValid());
    }
    EXPECT_TRUE(SkinLibrary::Bitmap(nullptr).isNull());
    // A miss does not disturb later hits.
    EXPECT_FALSE(SkinLibrary::Bitmap("IDB_LIST_IMG1").isNull());
}

TEST_F(SkinLibraryTest, DecodedPicturesAreCachedUntilUnload) {
    QImage a = SkinLibrary::Bitmap("IDB_LOGIN_BK");
    QImage b = SkinLibrary::Bitmap("IDB_LOGIN_BK");
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    SkinLibrary::Unload();
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
    QImage c = SkinLibrary::Bitmap("IDB_LOGIN_BK");
    EXPECT_NE(a.cacheKey(), c.cacheKey());
    EXPECT_EQ(a, c);
}

TEST_F(SkinLibraryTest, PicturesDecodedAheadAreTheCachedOnesAndUnloadWaitsForTheDecoding) {
    SkinLibrary::DecodeAhead({"IDB_LOGIN_BK", "IDB_LOGIN_OK", "NO_SUCH_PICTURE"});
    const QImage ahead = SkinLibrary::Bitmap("IDB_LOGIN_BK");
    ASSERT_FALSE(ahead.isNull());
    EXPECT_EQ(ahead.format(), QImage::Format_RGB32);
    EXPECT_EQ(SkinLibrary::Bitmap("IDB_LOGIN_BK").cacheKey(), ahead.cacheKey());
    EXPECT_TRUE(SkinLibrary::Bitmap("NO_SUCH_PICTURE").isNull());
    SkinLibrary::Unload();
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
    EXPECT_EQ(SkinLibrary::Bitmap("IDB_LOGIN_BK"), ahead);

    // Unloading, or loading again, while the thread may still decode leaves nothing of the
    // old skin behind; a second run right after the first is taken as well.
    for (int round = 0; round < 20; ++round) {
        SkinLibrary::DecodeAhead({"IDB_LOGIN_BK", "IDB_T_BK_M"});
        SkinLibrary::DecodeAhead({"IDB_LOGIN_OK"});
        if (round % 2) {
            SkinLibrary::Unload();
            EXPECT_TRUE(SkinLibrary::Bitmap("IDB_LOGIN_BK").isNull());
            ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
        } else {
            ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
        }
    }
    EXPECT_EQ(SkinLibrary::Bitmap("IDB_LOGIN_BK"), ahead);
}

TEST_F(SkinLibraryTest, UnloadDropsEverythingButHandedOutImagesStayValid) {
    QImage kept = SkinLibrary::Bitmap("IDB_T_BK_M");
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(SkinLibrary::IsLoaded());
    SkinLibrary::Unload();
    EXPECT_FALSE(SkinLibrary::IsLoaded());
    EXPECT_TRUE(SkinLibrary::Bitmap("IDB_T_BK_M").isNull());
    EXPECT_TRUE(SkinLibrary::Bitmap("IDB_LOGIN_BK").isNull());
    EXPECT_FALSE(SkinLibrary::BitmapSize("IDB_T_BK_M").isValid());
    // The caller's copy still holds its pixels.
    EXPECT_EQ(kept.height(), 77);
    EXPECT_NE(kept.pixel(0, 40), 0u);
    // Unloading twice is harmless.
    SkinLibrary::Unload();
    EXPECT_FALSE(SkinLibrary::IsLoaded());
}

TEST_F(SkinLibraryTest, LoadingAMissingOrBrokenFileLoadsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(SkinLibrary::Load(dir.filePath("Skin.rcc")));
    EXPECT_FALSE(SkinLibrary::IsLoaded());
    EXPECT_TRUE(SkinLibrary::Bitmap("IDB_LIST_IMG1").isNull());

    QFile junk(dir.filePath("junk.rcc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a resource file, only some bytes\n");
    junk.close();
    EXPECT_FALSE(SkinLibrary::Load(junk.fileName()));
    EXPECT_FALSE(SkinLibrary::IsLoaded());

    EXPECT_FALSE(SkinLibrary::Load(dir.path()));  // a folder is not a skin
    EXPECT_FALSE(SkinLibrary::IsLoaded());
}

TEST_F(SkinLibraryTest, LoadingAnotherSkinReplacesTheFirst) {
    ASSERT_FALSE(SkinLibrary::Bitmap("IDB_LIST_IMG9").isNull());
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_NO_IMG9_RCC)));
    EXPECT_TRUE(SkinLibrary::IsLoaded());
    // The cache of the first skin must not answer for the second.
    EXPECT_TRUE(SkinLibrary::Bitmap("IDB_LIST_IMG9").isNull());
    for (const char* name : skinnames::kImageList) {
        if (QByteArray(name) == "IDB_LIST_IMG9") continue;
        EXPECT_FALSE(SkinLibrary::Bitmap(name).isNull()) << name;
    }
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
    EXPECT_FALSE(SkinLibrary::Bitmap("IDB_LIST_IMG9").isNull());
}

TEST_F(SkinLibraryTest, TheSkinCanBeLoadedFromACopyElsewhere) {
    // The client loads it from its own folder wherever that is; a copy behaves the same.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString copy = dir.filePath("source/Skin.rcc");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("source")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_SKIN_RCC), copy));
    QImage before = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    ASSERT_TRUE(SkinLibrary::Load(copy));
    EXPECT_EQ(SkinLibrary::Bitmap("IDB_COMBO_BTN"), before);
    SkinLibrary::Unload();
}

}  // namespace
