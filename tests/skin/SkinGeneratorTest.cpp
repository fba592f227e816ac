// The build draws the skin itself: the same sources give the same pictures, and names can be
// left out to make incomplete skins for the start-up failure tests.
#include "SkinNames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>

namespace {

// Runs the generator to its end and tells whether it finished in two minutes, did not crash and
// returned 0. A program that cannot be started counts as a failure too. err is filled only after
// the process has finished, so a time-out leaves it as it was.
bool RunGenerator(const QStringList& args, QString* err = nullptr) {
    QProcess proc;
    proc.start(QStringLiteral(TARNWICK_SKIN_GENERATOR), args);
    if (!proc.waitForFinished(120000)) return false;
    if (err) *err = QString::fromLocal8Bit(proc.readAllStandardError());
    // The exit status comes first, because the exit code means nothing after a crash.
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

// A file that cannot be opened reads as empty, just like an empty one, so the tests that compare
// contents first assert that their own side is not empty.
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
        // The tags on both sides pin the whole name: without them IDB_LISTHEADER_D would be found
        // inside the entry of IDB_LISTHEADER_D2.
        EXPECT_TRUE(qrc.contains(QByteArray("<file>") + name + ".png</file>")) << name;
    }
    EXPECT_TRUE(qrc.contains("<file>ICON_128.png</file>"));
    // Nothing beyond the names the client uses and the icon.
    QStringList pngs = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
    // With 74 names the folder has to hold 75 pictures.
    EXPECT_EQ(pngs.size(), int(skinnames::kAll.size()) + 1);
}

TEST(SkinGeneratorTest, SameSourcesGiveTheSameBytesAsTheBuild) {
    QTemporaryDir a;
    ASSERT_TRUE(a.isValid());
    ASSERT_TRUE(RunGenerator({a.path()}));
    const QString built = QStringLiteral(TARNWICK_SKIN_PICTURES);
    QStringList names = QDir(a.path()).entryList({"*.png", "*.qrc"}, QDir::Files, QDir::Name);
    // An empty list would skip the loop below and pass without comparing anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& n : names) {
        QByteArray mine = Read(QDir(a.path()).filePath(n));
        ASSERT_FALSE(mine.isEmpty()) << n.toStdString();
        // A file missing from the build's folder reads as empty and so differs from the fresh one.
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
    // rcc writes a modification time for each packed file. These variables fix that time, so
    // pictures drawn a moment ago can pack to the same bytes as those of the build.
    env.insert("QT_RCC_SOURCE_DATE_OVERRIDE", "1");
    env.insert("SOURCE_DATE_EPOCH", "1");
    rcc.setProcessEnvironment(env);
    QString out = dir.filePath("Skin.rcc");
    rcc.start(QStringLiteral(TARNWICK_RCC), {"--binary", "--no-compress", "-o", out, dir.filePath("Skin.qrc")});
    ASSERT_TRUE(rcc.waitForFinished(60000));
    ASSERT_EQ(rcc.exitCode(), 0) << rcc.readAllStandardError().toStdString();
    QByteArray mine = Read(out);
    ASSERT_FALSE(mine.isEmpty());
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
    EXPECT_TRUE(mine == Read(QStringLiteral(TARNWICK_SKIN_RCC)));
}

// Reads four bytes from at on, which the caller must know to be there. The cast through uint8_t
// keeps bytes of 0x80 and above from being sign-extended: 00 00 01 02 gives 258.
uint32_t BigEndian(const QByteArray& bytes, int at) {
    const auto b = [&](int i) { return uint32_t(uint8_t(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Every picture is a plain PNG whose rows are stored unfiltered (cheap to decode before the
// first paint), and reading it gives back exactly the stored bytes: RGB for the bitmaps, RGBA
// for the transparent icon.
TEST(SkinGeneratorTest, PicturesAreUnfilteredRowsThatReadBackByteForByte) {
    const QDir built(QStringLiteral(TARNWICK_SKIN_PICTURES));
    const QStringList names = built.entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    int withAlpha = 0;
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const QByteArray png = Read(built.filePath(n));
        ASSERT_TRUE(png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
        uint32_t width = 0, height = 0;
        int colourType = -1;
        QByteArray packed;
        bool ended = false;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes
        // come on top of the data. The first chunk follows the 8-byte signature.
        for (int at = 8; at + 12 <= png.size() && !ended;) {
            const uint32_t length = BigEndian(png, at);
            // Summed in 64 bits so that a huge length cannot wrap round. The casts of length to
            // int below rely on this check.
            ASSERT_LE(qint64(at) + 12 + length, png.size());
            const QByteArray type = png.mid(at + 4, 4);
            const QByteArray data = png.mid(at + 8, int(length));
            // The checksum covers the type and the data but not the length field, hence the start
            // at at + 4 and the length + 4.
            const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4), length + 4));
            EXPECT_EQ(BigEndian(png, at + 8 + int(length)), crc) << type.toStdString();
            if (type == "IHDR") {
                width = BigEndian(data, 0);
                height = BigEndian(data, 4);
                EXPECT_EQ(int(data[8]), 8);
                colourType = int(data[9]);
                EXPECT_EQ(int(data[12]), 0);  // not interlaced
            } else if (type == "IDAT") {
                // A picture's data may be split over several IDAT chunks that form one zlib
                // stream, so they are joined before unpacking.
                packed += data;
            }
            ended = type == "IEND";
            at += 12 + int(length);
        }
        ASSERT_TRUE(ended);
        // In PNG, colour type 2 is RGB and 6 is RGBA.
        ASSERT_TRUE(colourType == 2 || colourType == 6) << colourType;
        const int channels = colourType == 6 ? 4 : 3;
        withAlpha += colourType == 6;
        const qsizetype rowBytes = qsizetype(width) * channels;
        // Each stored row has one filter byte before its pixels: a row of 5 RGB pixels takes 16
        // bytes.
        QByteArray raw(qsizetype(height) * (rowBytes + 1), Qt::Uninitialized);
        // Goes in as the room in raw and comes out as the bytes written. A longer stream fails in
        // uncompress, a shorter one in the size check after it.
        uLongf rawSize = uLongf(raw.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(packed.constData()),
                             uLong(packed.size())),
                  Z_OK);
        ASSERT_EQ(qsizetype(rawSize), raw.size());

        const QImage image(built.filePath(n));
        ASSERT_EQ(image.size(), QSize(int(width), int(height)));
        EXPECT_EQ(image.format(), channels == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        int mismatches = 0;
        for (uint32_t y = 0; y < height; ++y) {
            const char* row = raw.constData() + y * (rowBytes + 1);
            // Filter type 0 means the row's bytes are the samples themselves, so they can be
            // compared with the decoded pixels directly.
            ASSERT_EQ(int(row[0]), 0) << "row " << y;
            for (uint32_t x = 0; x < width; ++x) {
                const auto* p = reinterpret_cast<const uint8_t*>(row + 1 + x * channels);
                const QRgb want = qRgba(p[0], p[1], p[2], channels == 4 ? p[3] : 255);
                // Counted and checked once per picture, so a wrong picture gives one failure and
                // not one for each pixel.
                mismatches += image.pixel(int(x), int(y)) != want;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    EXPECT_EQ(withAlpha, 1);  // the application icon
}

TEST(SkinGeneratorTest, OmittedNamesAreLeftOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(RunGenerator({dir.path(), "--omit", "IDB_LIST_IMG9", "--omit", "IDB_LOGIN_BK"}));
    QByteArray qrc = Read(dir.filePath("Skin.qrc"));
    EXPECT_FALSE(qrc.contains("IDB_LIST_IMG9"));
    EXPECT_FALSE(qrc.contains("IDB_LOGIN_BK"));
    EXPECT_FALSE(QFile::exists(dir.filePath("IDB_LIST_IMG9.png")));
    // The neighbour has to stay, which shows that --omit drops exact names and not whatever begins
    // alike.
    EXPECT_TRUE(qrc.contains("<file>IDB_LIST_IMG8.png</file>"));
    EXPECT_TRUE(QFile::exists(dir.filePath("IDB_LIST_IMG8.png")));
}

TEST(SkinGeneratorTest, BadCommandLinesFail) {
    // Three ways to fail: no output folder, --omit without a name after it, and an option the
    // generator does not know.
    EXPECT_FALSE(RunGenerator({}));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(RunGenerator({dir.path(), "--omit"}));
    EXPECT_FALSE(RunGenerator({dir.path(), "--colour", "red"}));
}

}  // namespace
