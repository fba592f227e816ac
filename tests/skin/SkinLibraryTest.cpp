// Loading the skin by name from the built resource file, and its failure paths.
#include "SkinLibrary.h"
#include "SkinNames.h"
#include "TestUtil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// SkinLibrary is used through static calls, so what one test loads would still be there for the
// next. Each test therefore starts with the built skin loaded anew, and whatever it leaves loaded
// is dropped afterwards. If the load fails, the assertion in SetUp keeps the test body from
// running.
class SkinLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC))); }
    void TearDown() override { SkinLibrary::Unload(); }
};

TEST_F(SkinLibraryTest, TheSkinLandsBesideTheExecutables) {
    // The client finds it as <folder of the executable>/source/Skin.rcc.
    EXPECT_TRUE(QFile::exists(QStringLiteral(TARNWICK_RUN_DIR) + "/source/Skin.rcc"));
    // Both paths are cleaned first, so that two spellings of one place, with ".." or doubled
    // slashes, compare equal.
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
        // The size asked for on its own has to agree with the size of the decoded picture.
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
    // The corner has to be fully transparent and the centre fully opaque. An icon whose alpha was
    // lost in decoding would fail at the corner.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);
}

TEST_F(SkinLibraryTest, MissingAndMalformedNamesGiveNullImages) {
    // Names that come close to real ones: with the suffix already on, with a path, in lower case
    // with spaces, and one past the last list picture. IDB_LIST_IMG10 also begins with the valid
    // IDB_LIST_IMG1, so a match on the beginning alone would show here.
    const char* names[] = {"IDB_NO_SUCH_BITMAP", "", "IDB_LIST_IMG1.png", "../source/Skin", "idb list img1",
                           "IDB_LIST_IMG10"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SkinLibrary::Bitmap(name).isNull());
        // QSize(0, 0) counts as valid in Qt, so a miss has to give a size with a negative side, as
        // a default QSize has.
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
    // Equal cache keys mean that both images share the same pixel data, so the second call did not
    // decode again.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    SkinLibrary::Unload();
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
    QImage c = SkinLibrary::Bitmap("IDB_LOGIN_BK");
    // After a reload the picture is decoded anew: another key, but the same pixels. The image a
    // from before the unload is still alive and can be compared.
    EXPECT_NE(a.cacheKey(), c.cacheKey());
    EXPECT_EQ(a, c);
}

TEST_F(SkinLibraryTest, PicturesDecodedAheadAreTheCachedOnesAndUnloadWaitsForTheDecoding) {
    // The unknown name stands among real ones to show that it does not upset the decoding of the
    // others.
    SkinLibrary::DecodeAhead({"IDB_LOGIN_BK", "IDB_LOGIN_OK", "NO_SUCH_PICTURE"});
    // It does not matter whether the thread has finished this picture yet: the call has to return
    // the real picture, and the next call the same cached one.
    const QImage ahead = SkinLibrary::Bitmap("IDB_LOGIN_BK");
    ASSERT_FALSE(ahead.isNull());
    EXPECT_EQ(ahead.format(), QImage::Format_RGB32);
    EXPECT_EQ(SkinLibrary::Bitmap("IDB_LOGIN_BK").cacheKey(), ahead.cacheKey());
    EXPECT_TRUE(SkinLibrary::Bitmap("NO_SUCH_PICTURE").isNull());
    // Nothing has asked for IDB_LOGIN_OK so far, so its decoding may still be going on when the
    // skin is unloaded.
    SkinLibrary::Unload();
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
    EXPECT_EQ(SkinLibrary::Bitmap("IDB_LOGIN_BK"), ahead);

    // Unloading, or loading again, while the thread may still decode leaves nothing of the
    // old skin behind; a second run right after the first is taken as well.
    for (int round = 0; round < 20; ++round) {
        SkinLibrary::DecodeAhead({"IDB_LOGIN_BK", "IDB_T_BK_M"});
        SkinLibrary::DecodeAhead({"IDB_LOGIN_OK"});
        // Odd rounds unload first and look for leftovers, even rounds load straight over the skin
        // in use, so both ways meet a decoding that may be under way.
        if (round % 2) {
            SkinLibrary::Unload();
            // A picture that the thread finished late and still put into the cache would turn up
            // here.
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
    // The fixture's skin is loaded at this point. A failed load does not fall back to it: nothing
    // is loaded afterwards, and names that worked before give null images.
    EXPECT_FALSE(SkinLibrary::Load(dir.filePath("Skin.rcc")));
    EXPECT_FALSE(SkinLibrary::IsLoaded());
    EXPECT_TRUE(SkinLibrary::Bitmap("IDB_LIST_IMG1").isNull());

    QFile junk(dir.filePath("junk.rcc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a resource file, only some bytes\n");
    // Closed before loading, so that the bytes have left the write buffer and are in the file.
    junk.close();
    EXPECT_FALSE(SkinLibrary::Load(junk.fileName()));
    EXPECT_FALSE(SkinLibrary::IsLoaded());

    EXPECT_FALSE(SkinLibrary::Load(dir.path()));  // a folder is not a skin
    EXPECT_FALSE(SkinLibrary::IsLoaded());
}

TEST_F(SkinLibraryTest, LoadingAnotherSkinReplacesTheFirst) {
    ASSERT_FALSE(SkinLibrary::Bitmap("IDB_LIST_IMG9").isNull());
    // Loaded without an Unload() before it, so the load itself has to drop the first skin's
    // pictures.
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_NO_IMG9_RCC)));
    EXPECT_TRUE(SkinLibrary::IsLoaded());
    // The cache of the first skin must not answer for the second.
    EXPECT_TRUE(SkinLibrary::Bitmap("IDB_LIST_IMG9").isNull());
    for (const char* name : skinnames::kImageList) {
        // Compared as QByteArray, by content: two const char* would compare as addresses.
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
    // QFile::copy makes no folders, so the target folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("source")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_SKIN_RCC), copy));
    QImage before = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    ASSERT_TRUE(SkinLibrary::Load(copy));
    EXPECT_EQ(SkinLibrary::Bitmap("IDB_COMBO_BTN"), before);
    // Unloaded here because dir deletes the copy when the test body ends, before TearDown gets to
    // unload.
    SkinLibrary::Unload();
}

// What the image reader makes of a picture of the skin, in the formats the library hands out.
QImage ReadWithImageReader(const char* name) {
    // Goes through Qt's resource system and not through the library's own decoding, so it is a
    // second opinion on the same bytes. It finds a picture only while a skin is loaded under this
    // prefix.
    QImageReader reader(QStringLiteral(":/tarnwick-skin/") + QLatin1String(name) + QStringLiteral(".png"), "png");
    QImage img = reader.read();
    if (img.isNull()) return img;
    return img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                 : img.convertToFormat(QImage::Format_RGB32);
}

TEST_F(SkinLibraryTest, EveryPictureDecodesToWhatTheImageReaderReads) {
    // The icon is not in kAll and is added by hand, so that the transparent case is compared as
    // well.
    QList<const char*> names(skinnames::kAll.begin(), skinnames::kAll.end());
    names.append("ICON_128");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SkinLibrary::HasBitmap(name));
        const QImage mine = SkinLibrary::Bitmap(name);
        const QImage theirs = ReadWithImageReader(name);
        ASSERT_FALSE(theirs.isNull());
        EXPECT_EQ(mine.format(), theirs.format());
        EXPECT_TRUE(mine == theirs) << "the same pixels";
    }
}

// A skin of odd pictures, packed by the resource compiler as the build packs the real one.
class OddSkin {
public:
    // Writes the pictures and a qrc that lists them, then packs them with rcc. A step that fails
    // returns early and leaves m_ok false, so a test has to ask ok() before it loads Path().
    OddSkin() {
        if (!m_dir.isValid()) return;
        QByteArray qrc = "<RCC><qresource prefix=\"/\">\n";
        for (const auto& [name, bytes] : Pictures()) {
            QFile f(m_dir.filePath(name + ".png"));
            // f closes at the end of each round, so the pictures are complete on disk before rcc
            // reads them.
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return;
            qrc += "<file>" + name.toLatin1() + ".png</file>\n";
        }
        qrc += "</qresource></RCC>\n";
        QFile q(m_dir.filePath("Odd.qrc"));
        if (!q.open(QIODevice::WriteOnly) || q.write(qrc) != qrc.size()) return;
        // q is still in scope while rcc runs, so it is closed by hand to get its text into the
        // file.
        q.close();
        QProcess rcc;
        rcc.start(QStringLiteral(TARNWICK_RCC), {"--binary", "--no-compress", "-o", Path(), q.fileName()});
        m_ok = rcc.waitForFinished(60000) && rcc.exitCode() == 0;
    }
    bool ok() const { return m_ok; }
    QString Path() const { return m_dir.filePath("Odd.rcc"); }

    static QByteArray Png(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.write(image);
        return bytes;
    }
    static void SetBigEndian(QByteArray& bytes, int at, uint32_t value) {
        // The highest byte goes first: the shifts are 24, 16, 8 and 0.
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
    }
    // The header chunk's checksum made right again after a change.
    static void FixHeaderChecksum(QByteArray& png) {
        // The signature takes bytes 0 to 7 and the header's length 8 to 11. The type and the 13
        // data bytes follow from 12 to 28, which makes 17 bytes under the checksum, stored at 29.
        SetBigEndian(png, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17)));
    }

    static QImage Opaque() {
        // The colours differ from pixel to pixel, up to 160 in red and green, so swapped rows,
        // columns or channels would show.
        QImage img(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) img.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
        return img;
    }
    static QImage SeeThrough() {
        // The alpha values are 0, 60, 120 and 180 across a row. Red is 250 and so above each of
        // them, which makes premultiplying change it: at alpha 60 it drops to about 59.
        QImage img(4, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgba(250, 10 * x, 10 * y, 60 * x));
        return img;
    }

    static std::vector<std::pair<QString, QByteArray>> Pictures() {
        const QByteArray good = Png(Opaque());
        // The cut pictures end at chosen places: 8 bytes are the signature alone, and 20 bytes end
        // after the width, before the height.
        std::vector<std::pair<QString, QByteArray>> pictures = {
            {"GOOD", good},
            {"GREY", Png(Opaque().convertToFormat(QImage::Format_Grayscale8))},
            {"PALETTE", Png(Opaque().convertToFormat(QImage::Format_Indexed8))},
            {"SEE_THROUGH", Png(SeeThrough())},
            {"NOT_A_PNG", QByteArray("GIF89a this is no picture of ours at all, only some bytes")},
            {"EMPTY", QByteArray()},
            {"SIGNATURE_ONLY", good.left(8)},
            {"HEADER_CUT", good.left(20)},
        };
        QByteArray badChecksum = good;
        // Byte 17 is the second of the four width bytes, so the width goes from 5 to 65541.
        badChecksum[17] = char(badChecksum[17] ^ 1);  // the width changed, the checksum not
        pictures.push_back({"BAD_CHECKSUM", badChecksum});
        QByteArray zeroWide = good;
        // The width starts at byte 16. Its checksum is made right afterwards, so the zero alone is
        // what has to be refused.
        SetBigEndian(zeroWide, 16, 0);
        FixHeaderChecksum(zeroWide);
        pictures.push_back({"ZERO_WIDE", zeroWide});
        QByteArray badDepth = good;
        // Byte 24 is the bit depth, after the four bytes each of width and height.
        badDepth[24] = 3;  // no colour type has three bits a sample
        FixHeaderChecksum(badDepth);
        pictures.push_back({"BAD_DEPTH", badDepth});
        // The header reads; the pixel data is cut short.
        pictures.push_back({"DATA_CUT", good.left(good.indexOf("IDAT") + 6)});
        return pictures;
    }

private:
    // Deletes the pictures and the packed file with the object, so an OddSkin has to outlive the
    // time its file is loaded.
    QTemporaryDir m_dir;
    bool m_ok = false;
};

TEST_F(SkinLibraryTest, OnlyPicturesWhoseHeaderReadsPassTheCheckAndOnlyWholeOnesDecode) {
    OddSkin skin;
    ASSERT_TRUE(skin.ok());
    ASSERT_TRUE(SkinLibrary::Load(skin.Path()));
    // HasBitmap answers from the header, Bitmap from the whole picture. DATA_CUT is the case that
    // tells them apart: its header reads, yet it does not decode.
    struct Case {
        const char* name;
        bool headerReads;
        bool decodes;
    };
    const Case cases[] = {
        {"GOOD", true, true},           {"GREY", true, true},          {"PALETTE", true, true},
        {"SEE_THROUGH", true, true},    {"NOT_A_PNG", false, false},   {"EMPTY", false, false},
        {"SIGNATURE_ONLY", false, false}, {"HEADER_CUT", false, false}, {"BAD_CHECKSUM", false, false},
        {"ZERO_WIDE", false, false},    {"BAD_DEPTH", false, false},   {"DATA_CUT", true, false},
        {"NOT_IN_THE_SKIN", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SkinLibrary::HasBitmap(c.name), c.headerReads);
        // The image reader judges the header the same way.
        QImageReader reader(QStringLiteral(":/tarnwick-skin/") + QLatin1String(c.name) + QStringLiteral(".png"), "png");
        // canRead() alone is not enough: a picture counts here only if the reader also gets a
        // valid size from the header.
        EXPECT_EQ(reader.canRead() && reader.size().isValid(), c.headerReads);
        const QImage img = SkinLibrary::Bitmap(c.name);
        EXPECT_EQ(!img.isNull(), c.decodes);
        if (c.decodes) {
            EXPECT_TRUE(img == ReadWithImageReader(c.name));
        }
    }
    // What a picture shows, in the formats painting expects.
    const QImage good = SkinLibrary::Bitmap("GOOD");
    EXPECT_EQ(good.format(), QImage::Format_RGB32);
    EXPECT_TRUE(good == OddSkin::Opaque());
    const QImage seeThrough = SkinLibrary::Bitmap("SEE_THROUGH");
    EXPECT_EQ(seeThrough.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(seeThrough == OddSkin::SeeThrough().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The expected image takes the same way through grey, because the file holds the grey values
    // and no longer the colours.
    EXPECT_TRUE(SkinLibrary::Bitmap("GREY") ==
                OddSkin::Opaque().convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(SkinLibrary::Bitmap("PALETTE") ==
                OddSkin::Opaque().convertToFormat(QImage::Format_Indexed8).convertToFormat(QImage::Format_RGB32));
    // Puts the built skin back while the odd one's file still exists, since skin deletes it at the
    // end of this test.
    ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC)));
}

}  // namespace
