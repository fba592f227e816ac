/*
 * Checks how a version string is read out of a note inside an ELF executable, and what the updater
 * makes of it. ElfBuilder writes small images in memory, which go to ReadBytes whole, damaged or
 * cut short; a client built for the tests goes through Read by its path. An empty result is the
 * one answer for a missing note, a broken file or something that isn't a regular file. The last
 * tests put a client into a temporary folder and ask CUpdaterApp for its folder, size and version,
 * where the blanks are taken out.
 */
#include "CUpdaterApp.h"
#include "ElfVersionNote.h"
#include "LauncherTestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Little ELF images built by hand, in either word size and byte order.
class ElfBuilder {
public:
    // Word size and byte order are fixed for each builder, and all its fields are written
    // accordingly.
    ElfBuilder(bool is64, bool bigEndian) : m_is64(is64), m_big(bigEndian) {}

    // Appends the low `width` bytes of `v`, at most 8. For 0x01020304 in four bytes, big-endian
    // starts with shift 24 and gives 01 02 03 04; little-endian starts with shift 0 and gives 04
    // 03 02 01.
    void Put(QByteArray& out, uint64_t v, int width) const {
        for (int i = 0; i < width; ++i) {
            const int shift = m_big ? (width - 1 - i) * 8 : i * 8;
            out.append(char((v >> shift) & 0xFF));
        }
    }
    // Overwrites `width` bytes in place, so the image keeps its size and every other offset stays
    // valid. The range has to lie inside the image.
    void PutAt(QByteArray& out, int at, uint64_t v, int width) const {
        QByteArray b;
        Put(b, v, width);
        out.replace(at, width, b);
    }

    // The name's size counts its closing zero; neither size counts padding. Padding is measured
    // from the note's own start, so notes can simply be joined. For "Tarnwick" with "1,0,1,1" and
    // align 4: 12 + 9 = 21 bytes, padded to 24, plus 7 makes 31, padded to 32.
    QByteArray Note(const QByteArray& name, uint32_t type, const QByteArray& desc, int align = 4) const {
        QByteArray n;
        Put(n, uint64_t(name.size()) + 1, 4);
        Put(n, uint64_t(desc.size()), 4);
        Put(n, type, 4);
        n += name;
        n += '\0';
        while (n.size() % align) n += '\0';
        n += desc;
        while (n.size() % align) n += '\0';
        return n;
    }

    // Header, one program header, the note region, then a null and a note section header.
    QByteArray Image(const QByteArray& notes, bool sections = true, bool segments = true, int align = 4) const {
        // The standard sizes of the file header, a program header and a section header for each
        // word size. The fields written below must add up to exactly these.
        const int ehsize = m_is64 ? 64 : 52, phentsize = m_is64 ? 56 : 32, shentsize = m_is64 ? 64 : 40;
        const int phoff = ehsize, noteOff = phoff + phentsize;
        int shoff = noteOff + int(notes.size());
        // Rounds the section table up to a multiple of 8. In a 64-bit image the notes start at
        // 120, so 28 bytes of them end at 148 and the table starts at 152.
        shoff = (shoff + 7) / 8 * 8;
        QByteArray img;
        // Split in two because E is a hex digit and would otherwise be read as part of the \x
        // escape.
        img += "\x7F" "ELF";
        img += char(m_is64 ? 2 : 1);
        img += char(m_big ? 2 : 1);
        img += char(1);
        // Fills the identification up to its 16 bytes: 4 + 3 + 9.
        img += QByteArray(9, '\0');
        Put(img, 2, 2);                      // e_type EXEC
        Put(img, m_is64 ? 62 : 3, 2);        // e_machine
        Put(img, 1, 4);                      // e_version
        const int w = m_is64 ? 8 : 4;
        Put(img, 0, w);                      // e_entry
        // Switching a table off only zeroes its offset and count in the header. Its bytes are
        // still written, so the layout is the same for every combination of flags.
        Put(img, segments ? phoff : 0, w);   // e_phoff
        Put(img, sections ? shoff : 0, w);   // e_shoff
        Put(img, 0, 4);                      // e_flags
        Put(img, ehsize, 2);
        Put(img, phentsize, 2);
        Put(img, segments ? 1 : 0, 2);
        Put(img, shentsize, 2);
        Put(img, sections ? 2 : 0, 2);
        Put(img, 0, 2);                      // e_shstrndx
        // program header
        if (m_is64) {
            // Type 4 is PT_NOTE and flags 4 means readable. The 64-bit layout has the flags
            // second, the 32-bit one has them after the two sizes, hence the separate branches.
            Put(img, 4, 4); Put(img, 4, 4);
            Put(img, noteOff, 8); Put(img, 0, 8); Put(img, 0, 8);
            Put(img, notes.size(), 8); Put(img, notes.size(), 8); Put(img, align, 8);
        } else {
            Put(img, 4, 4); Put(img, noteOff, 4); Put(img, 0, 4); Put(img, 0, 4);
            Put(img, notes.size(), 4); Put(img, notes.size(), 4); Put(img, 4, 4); Put(img, align, 4);
        }
        img += notes;
        while (img.size() < shoff) img += '\0';
        // Entry 0 of a section table is reserved and has to be all zero.
        img += QByteArray(shentsize, '\0');  // null section
        Put(img, 1, 4);                      // sh_name
        Put(img, 7, 4);                      // SHT_NOTE
        Put(img, 2, w);                      // SHF_ALLOC
        Put(img, 0, w);                      // sh_addr
        // The same region the program header describes, so either table alone leads to the notes.
        Put(img, noteOff, w);
        Put(img, notes.size(), w);
        Put(img, 0, 4); Put(img, 0, 4);
        Put(img, align, w);
        Put(img, 0, w);
        return img;
    }

    // These offsets follow from the order of the Put calls in Image. In 64-bit: 16 bytes of
    // identification, 2 + 2 + 4, then an 8-byte entry and an 8-byte program header offset put this
    // field at 40.
    int ShoffField() const { return m_is64 ? 40 : 32; }
    int ShnumField() const { return m_is64 ? 60 : 48; }
    int ShentsizeField() const { return m_is64 ? 58 : 46; }
    int PhoffField() const { return m_is64 ? 32 : 28; }
    int Width() const { return m_is64 ? 8 : 4; }

private:
    bool m_is64;
    bool m_big;
};

QString FakeClient() { return QString::fromUtf8(LAUNCHER_FAKE_CLIENT); }

}  // namespace

TEST(ElfVersionNote, BuiltClientCarriesItsVersion) {
    // Reading by path and reading from memory have to agree on the same file.
    EXPECT_EQ(ElfVersionNote::Read(FakeClient()), QByteArray("1, 0, 1, 1"));
    const QByteArray image = ReadAll(FakeClient());
    EXPECT_EQ(ElfVersionNote::ReadBytes(image), QByteArray("1, 0, 1, 1"));
}

#ifdef TARNWICK_CLIENT_BINARY
TEST(ElfVersionNote, TheRealClientCarriesItsFileVersion) {
    const QString client = QString::fromUtf8(TARNWICK_CLIENT_BINARY);
    EXPECT_EQ(QFileInfo(client).fileName(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(ElfVersionNote::Read(client), QByteArray("1, 0, 1, 1"));
}
#endif

TEST(ElfVersionNote, ExecutablesWithoutTheNoteGiveEmpty) {
    // The test program is itself a valid ELF file, so an empty result here means that the note is
    // absent, not that the format was rejected.
    EXPECT_EQ(ElfVersionNote::Read(QCoreApplication::applicationFilePath()), QByteArray());
    EXPECT_EQ(ElfVersionNote::Read("/bin/sh"), QByteArray());
}

TEST(ElfVersionNote, StripKeepsTheNoteAndRemovingItLosesTheVersion) {
    const QString objcopy = QStandardPaths::findExecutable("objcopy");
    const QString strip = QStandardPaths::findExecutable("strip");
    if (objcopy.isEmpty() || strip.isEmpty()) GTEST_SKIP() << "binutils are not installed";
    QTemporaryDir dir;
    const QString stripped = dir.filePath("stripped"), removed = dir.filePath("removed");
    // Written to a separate file, because the other tests go on using the fake client.
    ASSERT_EQ(QProcess::execute(strip, {"-o", stripped, FakeClient()}), 0);
    EXPECT_EQ(ElfVersionNote::Read(stripped), QByteArray("1, 0, 1, 1"));
    ASSERT_EQ(QProcess::execute(objcopy, {"--remove-section", ".note.tarnwick.version", FakeClient(), removed}), 0);
    EXPECT_EQ(ElfVersionNote::Read(removed), QByteArray());
}

// For each format the note is looked up through both tables, through either one, and through
// neither. In the last case the note's bytes are still in the file, but the answer must be empty:
// the reader has to follow a table.
TEST(ElfVersionNote, EveryWordSizeAndByteOrder) {
    for (bool is64 : {false, true}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::to_string(is64) + std::to_string(big));
            const ElfBuilder b(is64, big);
            // The foreign note comes first and has to be stepped over: 12 + 4 + 20 = 36 bytes. The
            // version's 11 bytes include a closing zero that must not appear in the result.
            const QByteArray notes = b.Note("GNU", 3, QByteArray(20, 'g')) + b.Note("Tarnwick", 1, QByteArray("1, 0, 1, 1\0", 11));
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes)), QByteArray("1, 0, 1, 1"));
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes, false, true)), QByteArray("1, 0, 1, 1"))
                << "no section headers: the note segment";
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes, true, false)), QByteArray("1, 0, 1, 1"));
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(notes, false, false)), QByteArray());
            // With align 8 the first note takes 16 + 12 = 28 bytes padded to 32. A reader that
            // assumed 4 would look for the second note at 28 and miss it. "2,0" has no closing
            // zero, so none may be required.
            const QByteArray aligned8 = b.Note("GNU", 5, QByteArray(12, 'p'), 8) + b.Note("Tarnwick", 1, "2,0", 8);
            EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(aligned8, true, true, 8)), QByteArray("2,0"));
        }
    }
}

TEST(ElfVersionNote, OnlyOurNameAndTypeCount) {
    const ElfBuilder b(true, false);
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick", 2, "1,0"))), QByteArray());
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("tarnwick", 1, "1,0"))), QByteArray());
    // A longer name that starts with the right one, so comparing only a prefix would accept it.
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick2", 1, "1,0"))), QByteArray());
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick", 1, ""))), QByteArray());
    // The version ends at the first zero byte, even though the note's size covers 8 bytes.
    EXPECT_EQ(ElfVersionNote::ReadBytes(b.Image(b.Note("Tarnwick", 1, QByteArray("1,0\0junk", 8)))), QByteArray("1,0"));
}

TEST(ElfVersionNote, DamagedOrHostileFilesGiveEmpty) {
    const ElfBuilder b(true, false);
    const QByteArray good = b.Image(b.Note("Tarnwick", 1, "1,0,1,1"));
    // The undamaged image has to be readable first, or the empty results below would prove
    // nothing.
    ASSERT_EQ(ElfVersionNote::ReadBytes(good), QByteArray("1,0,1,1"));

    // Changes a fresh copy on each call, so the damage doesn't add up.
    auto mutated = [&](int at, uint64_t v, int width) {
        QByteArray img = good;
        b.PutAt(img, at, v, width);
        return img;
    };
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
    // Used on `noPh`, whose program header table is switched off. With that table in place the
    // reader could still find the version through the segment, and the damaged section data would
    // go unnoticed.
    auto breakIt = [&](QByteArray img, int at, uint64_t v, int width) {
        b.PutAt(img, at, v, width);
        return img;
    };
    // A 64-bit section header has 64 bytes, and the note's is the last thing in the image. Its
    // offset field is at 24 and its size field at 32.
    const int sh1 = int(noPh.size()) - 64;  // the note's section header
    const int noteOff = 64 + 56;             // behind the file header and the program header
    // Each entry breaks one value. The note region here is 32 bytes long, so a size of 11 can't
    // even hold the three 4-byte words that start a note, and a descsz of 200 runs past the end.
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
    // Every length up to 4095, so that each cut through the file header is tried.
    for (int n = 0; n < 4096 && n < image.size(); ++n) lengths.push_back(n);
    // Past the headers, some two thousand cuts spread over the file (a sanitizer build of the
    // stand-in is many times larger, and each cut is a copy of its own).
    const int step = std::max(97, (int(image.size()) - 4096) / 2000);
    // The step is at least 97 and grows for files above about 198,000 bytes: at 1,004,096 bytes it
    // is 500, which gives 2000 cuts. A file under 4096 bytes skips this loop.
    for (int n = 4096; n < image.size(); n += step) lengths.push_back(n);
    for (int n : lengths) {
        const QByteArray v = ElfVersionNote::ReadBytes(image.left(n));
        // Both results are right: a cut may leave the note and a table leading to it intact. What
        // must not happen is a partial or different version.
        ASSERT_TRUE(v.isEmpty() || v == "1, 0, 1, 1") << n;
    }
}

TEST(ElfVersionNote, RandomDamageNeverMisreadsOrCrashes) {
    const QByteArray image = ReadAll(FakeClient());
    // The fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        // Keeps 8192 to 16383 bytes from the start, or the whole file if it is shorter.
        QByteArray img = image.left(8192 + int(rng() % 8192));
        img += image.right(4096);  // keep the section table's neighbourhood in play
        for (int k = 0; k < 8; ++k) img[int(rng() % uint32_t(img.size()))] = char(rng());
        const QByteArray v = ElfVersionNote::ReadBytes(img);
        // Only the length is checked, since the damage may hit the version's own characters and
        // change them legitimately.
        ASSERT_LE(v.size(), 256);
    }
}

TEST(ElfVersionNote, FilesThatAreNotRegularGiveEmptyAtOnce) {
    QTemporaryDir dir;
    EXPECT_EQ(ElfVersionNote::Read(dir.filePath("missing")), QByteArray());
    EXPECT_EQ(ElfVersionNote::Read(dir.path()), QByteArray());
    // mkfifo takes the path as native bytes, not as a QString.
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // An ordinary open for reading blocks until something opens the fifo for writing, and nothing
    // does here, so such a read would hang the test.
    EXPECT_EQ(ElfVersionNote::Read(dir.filePath("fifo")), QByteArray()) << "and does not wait for a writer";
    WriteFile(dir.filePath("empty"), "");
    EXPECT_EQ(ElfVersionNote::Read(dir.filePath("empty")), QByteArray());
}

// ---- the application's view of the client ----

TEST(UpdaterApp, FolderSizeAndVersionOfTheClientBesideTheLauncher) {
    QTemporaryDir dir;
    // The launcher file itself doesn't exist; only the folder part of its path is used. The same
    // object is asked again after each change on disk, so size and version have to be read anew
    // each time.
    const CUpdaterApp app(dir.filePath("ostrellan"));
    EXPECT_EQ(app.GetAppFolder(), dir.path());
    EXPECT_EQ(app.ClientExePath(), dir.path() + "/" TARNWICK_CLIENT_EXE);
    EXPECT_EQ(app.GetClientExeSize(), -1) << "missing client";
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray());

    ASSERT_TRUE(QFile::copy(FakeClient(), app.ClientExePath()));
    EXPECT_EQ(app.GetClientExeSize(), int(QFileInfo(FakeClient()).size()));
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray("1,0,1,1")) << "blanks removed";

    WriteFile(app.ClientExePath(), "not an executable");
    // The 17 characters of the text just written. The size is given for a regular file even when
    // it isn't an executable.
    EXPECT_EQ(app.GetClientExeSize(), 17);
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray()) << "no version note";

    // The file has to go first, because a folder can't be created under a name that is taken.
    QFile::remove(app.ClientExePath());
    ASSERT_TRUE(QDir(dir.path()).mkdir(TARNWICK_CLIENT_EXE));
    EXPECT_EQ(app.GetClientExeSize(), -1) << "a folder is no client";
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray());
}

TEST(UpdaterApp, VersionWithManyBlanksLosesThemAll) {
    const ElfBuilder b(true, false);
    QTemporaryDir dir;
    const CUpdaterApp app(dir.filePath("ostrellan"));
    // Blanks at both ends and around the commas: " 1 ,  0, 1,1 " has to become "1,0,1,1".
    WriteFile(app.ClientExePath(), b.Image(b.Note("Tarnwick", 1, " 1 ,  0, 1,1 ")));
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray("1,0,1,1"));
    WriteFile(app.ClientExePath(), b.Image(b.Note("Tarnwick", 1, "1,\t0")));
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray("1,\t0")) << "only the blank character goes";
}

TEST(UpdaterApp, ModulePathWithoutSeparatorIsTheWholeFolderAndFindsNoClient) {
    QTemporaryDir dir;
    // A real client in the folder that becomes the working folder, so an implementation falling
    // back to it would be caught.
    ASSERT_TRUE(QFile::copy(FakeClient(), dir.filePath(TARNWICK_CLIENT_EXE)));
    // The working folder belongs to the whole process, so it is put back below for the tests that
    // follow. The checks in between are EXPECTs because a failing ASSERT would leave before that.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());  // a client in the working folder is not looked at either
    const CUpdaterApp app("ostrellan");
    EXPECT_EQ(app.GetAppFolder(), QString("ostrellan"));
    EXPECT_EQ(app.ClientExePath(), QString());
    EXPECT_EQ(app.GetClientExeSize(), -1);
    EXPECT_EQ(app.GetClientExeVersion(), QByteArray());
    QDir::setCurrent(cwd);
    // Braces, because with parentheses this line would declare a function.
    const CUpdaterApp unknown{QString()};
    EXPECT_EQ(unknown.GetAppFolder(), QString());
    EXPECT_EQ(unknown.GetClientExeSize(), -1);
}

TEST(UpdaterApp, ModuleFileNameIsTheRunningExecutable) {
    EXPECT_EQ(CUpdaterApp::ModuleFileName(), QCoreApplication::applicationFilePath());
    // Built without a path, the application has to arrive at the running executable's folder.
    const CUpdaterApp app;
    EXPECT_EQ(app.GetAppFolder(), QCoreApplication::applicationDirPath());
}
