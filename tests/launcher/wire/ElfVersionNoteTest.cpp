#include "ElfBuilder.h"
#include "ElfVersionNote.h"
#include "LauncherTestUtil.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <sys/stat.h>

using launchertest::ReadAll;
using launchertest::WriteFile;

namespace {

QString FakeClient() { return QString::fromUtf8(LAUNCHER_FAKE_CLIENT); }

}  // namespace

TEST(ElfVersionNote, BuiltClientCarriesItsVersion) {
    EXPECT_EQ(ElfVersionNote::Read(FakeClient()), QByteArray("1, 0, 1, 1"));
    const QByteArray image = ReadAll(FakeClient());
    EXPECT_EQ(ElfVersionNote::ReadBytes(image), QByteArray("1, 0, 1, 1"));
}

TEST(ElfVersionNote, ExecutablesWithoutTheNoteGiveEmpty) {
    EXPECT_EQ(ElfVersionNote::Read(QCoreApplication::applicationFilePath()), QByteArray());
    EXPECT_EQ(ElfVersionNote::Read("/bin/sh"), QByteArray());
}

TEST(ElfVersionNote, StripKeepsTheNoteAndRemovingItLosesTheVersion) {
    const QString objcopy = QStandardPaths::findExecutable("objcopy");
    const QString strip = QStandardPaths::findExecutable("strip");
    if (objcopy.isEmpty() || strip.isEmpty()) GTEST_SKIP() << "binutils are not installed";
    QTemporaryDir dir;
    const QString stripped = dir.filePath("stripped"), removed = dir.filePath("removed");
    ASSERT_EQ(QProcess::execute(strip, {"-o", stripped, FakeClient()}), 0);
    EXPECT_EQ(ElfVersionNote::Read(stripped), QByteArray("1, 0, 1, 1"));
    ASSERT_EQ(QProcess::execute(objcopy, {"--remove-section", ".note.tarnwick.version", FakeClient(), removed}), 0);
    EXPECT_EQ(ElfVersionNote::Read(removed), QByteArray());
}

TEST(ElfVersionNote, EveryWordSizeAndByteOrder) {
    for (bool is64 : {false, true}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::to_string(is64) + std::to_string(big));
            const ElfBuilder b(is64, big);
            // The foreign note comes first, so the reader has to step over it. The length 11 takes
            // in the closing NUL, which must not show up in the ten-character result.
            const QByteArray notes = b.Note("GNU", 3, QByteArray(20, 'g')) + b.Note("Tarnwick", 1, QByteArray("1, 0, 1, 1\0", 11));
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes)), QByteArray("1, 0, 1, 1"));
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes, false, true)), QByteArray("1, 0, 1, 1"))
                << "no section headers: the note segment";
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes, true, false)), QByteArray("1, 0, 1, 1"));
            // The note can be reached through the section table or through a program header; with
            // neither there is no way to it.
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes, false, false)), QByteArray());
            // With 8-byte alignment the first note ends at 12 + 4 + 12 = 28 and the next starts at
            // 32. A reader that assumed 4-byte steps would look for it at 28, inside the padding.
            const QByteArray aligned8 = b.Note("GNU", 5, QByteArray(12, 'p'), 8) + b.Note("Tarnwick", 1, "2,0", 8);
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(aligned8, true, true, 8)), QByteArray("2,0"));
        }
    }
}

TEST(ElfVersionNote, OnlyOurNameAndTypeCount) {
    const ElfBuilder b(true, false);
    // The near misses differ in one thing at a time: the type, the letter case, a longer name, an
    // empty text. The last case does match, and its text ends at the first NUL.
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick", 2, "1,0"))), QByteArray());
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("tarnwick", 1, "1,0"))), QByteArray());
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick2", 1, "1,0"))), QByteArray());
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick", 1, ""))), QByteArray());
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick", 1, QByteArray("1,0\0junk", 8)))), QByteArray("1,0"));
}

TEST(ElfVersionNote, DamagedOrHostileFilesGiveEmpty) {
    const ElfBuilder b(true, false);
    const QByteArray good = b.Image(b.Note("Tarnwick", 1, "1,0,1,1"));
    ASSERT_EQ(ElfVersionNote::ReadBytes(good), QByteArray("1,0,1,1"));

    auto mutated = [&](int at, uint64_t v, int width) {
        QByteArray img = good;
        b.PutAt(img, at, v, width);
        return img;
    };
    // Bytes 4 and 5 of an ELF file give word size and byte order, each 1 or 2 when valid. A 64-bit
    // file header takes 64 bytes, so 63 is one short.
    const QByteArray bad[] = {
        QByteArray(),
        QByteArray("\x7F" "EL"),
        QByteArray("MZ\x90\0 not an ELF file at all"),
        mutated(4, 3, 1),  // unknown word size
        mutated(5, 0, 1),  // unknown byte order
        good.left(63),     // header cut short
    };
    for (const QByteArray& img : bad) EXPECT_EQ(ElfVersionNote::ReadBytes(img), QByteArray());

    // Both tables broken or pointing nowhere: nothing is found, nothing is read out of bounds.
    const QByteArray noPh = b.Image(b.Note("Tarnwick", 1, "1,0,1,1"), true, false);
    auto breakIt = [&](QByteArray img, int at, uint64_t v, int width) {
        b.PutAt(img, at, v, width);
        return img;
    };
    // A 64-bit section header takes 64 bytes, and this one ends the image. Its offset field is at
    // +24 and its size at +32.
    const int sh1 = int(noPh.size()) - 64;  // the note's section header
    const int noteOff = 64 + 56;             // behind the file header and the program header
    // The first offset catches a bounds check that adds: 0xFFFFFFFFFFFFFFF0 + 64 wraps to 48,
    // which looks in range. A region of 11 bytes is one short of the 12-byte note header. The
    // image is built without a program header, so no segment can supply the version once the
    // section path fails.
    const QByteArray hostile[] = {
        breakIt(noPh, b.ShoffField(), 0xFFFFFFFFFFFFFFF0ull, 8),  // offset overflows
        breakIt(noPh, b.ShoffField(), uint64_t(noPh.size()) - 10, 8),
        breakIt(noPh, b.ShnumField(), 0xFFFF, 2),                  // more sections than the file holds
        breakIt(noPh, b.ShentsizeField(), 8, 2),                    // entries too small
        breakIt(noPh, sh1 + 24, 0xFFFFFFFFFFFF0000ull, 8),          // note offset far away
        breakIt(noPh, sh1 + 32, 0x7FFFFFFFFFFFFFFFull, 8),          // note size enormous
        breakIt(noPh, sh1 + 32, 11, 8),                             // note region shorter than a note
        breakIt(noPh, noteOff, 0xFFFFFFFF, 4),                      // namesz enormous
        breakIt(noPh, noteOff + 4, 0xFFFFFFFF, 4),                  // descsz enormous
        breakIt(noPh, noteOff + 4, 200, 4),                         // descsz past the region
        noPh.left(noPh.size() - 1),                                  // truncated section table
    };
    for (size_t i = 0; i < sizeof hostile / sizeof hostile[0]; ++i)
        EXPECT_EQ(ElfVersionNote::ReadBytes(hostile[i]), QByteArray()) << "case " << i;
}

TEST(ElfVersionNote, TruncatedClientNeverMisreads) {
    const QByteArray image = ReadAll(FakeClient());
    ASSERT_GT(image.size(), 1000);
    std::vector<int> lengths;
    for (int n = 0; n < 4096 && n < image.size(); ++n) lengths.push_back(n);
    // Past the headers, some two thousand cuts spread over the file (a sanitizer build of the
    // stand-in is many times larger, and each cut is a copy of its own).
    const int step = std::max(97, (int(image.size()) - 4096) / 2000);
    // For a file of 204096 bytes the step is 200000 / 2000 = 100; for small files it stays at 97.
    for (int n = 4096; n < image.size(); n += step) lengths.push_back(n);
    for (int n : lengths) {
        const QByteArray v = ElfVersionNote::ReadBytes(image.left(n));
        // A cut may lose the version but must not give a part of it, such as "1, 0".
        ASSERT_TRUE(v.isEmpty() || v == "1, 0, 1, 1") << n;
    }
}

TEST(ElfVersionNote, RandomDamageNeverMisreadsOrCrashes) {
    const QByteArray image = ReadAll(FakeClient());
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        QByteArray img = image.left(8192 + int(rng() % 8192));
        img += image.right(4096);  // keep the section table's neighbourhood in play
        for (int k = 0; k < 8; ++k) img[int(rng() % uint32_t(img.size()))] = char(rng());
        const QByteArray v = ElfVersionNote::ReadBytes(img);
        // The damage may hit the version text itself, so only its length can be checked.
        ASSERT_LE(v.size(), 256);
    }
}

TEST(ElfVersionNote, FilesThatAreNotRegularGiveEmptyAtOnce) {
    QTemporaryDir dir;
    EXPECT_EQ(ElfVersionNote::Read(dir.filePath("missing")), QByteArray());
    EXPECT_EQ(ElfVersionNote::Read(dir.path()), QByteArray());
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
    // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
    // the test here.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_EQ(ElfVersionNote::Read(dir.filePath("fifo")), QByteArray()) << "and does not wait for a writer";
    WriteFile(dir.filePath("empty"), "");
    EXPECT_EQ(ElfVersionNote::Read(dir.filePath("empty")), QByteArray());
}
