/*
 * Checks reading and writing of INI-style settings as raw GBK bytes, comparing whole files byte
 * for byte after a write. The fixture gives the tests a folder of their own, puts file contents
 * there with Write, looks values up with Get and reads the result back with Read. Lookups run
 * through file paths and, at the end, through contents held in memory, which must agree. The cases
 * fix how names are matched, how values are trimmed, unquoted and cut to a buffer size, and which
 * parts of a file a write may touch.
 */
#include "IniProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kSongTi("\xCB\xCE\xCC\xE5");  // 宋体 in GBK

// GoogleTest builds a new fixture object for each test, so each gets an empty temporary folder
// that is removed with the fixture; no settings carry over from one test to the next.
class IniProfileTest : public ::testing::Test {
protected:
    QString Path(const char* name = "cfg.htm") const { return dir.path() + '/' + name; }
    // The file is opened without text mode, so the line breaks reach the disk exactly as given. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void Write(const QByteArray& bytes, const char* name = "cfg.htm") const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as empty bytes, the same as an empty file.
    QByteArray Read(const char* name = "cfg.htm") const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray Get(const QByteArray& section, const QByteArray& key, const QByteArray& def = "DEF",
                   int size = 50) const {
        return IniProfile::GetPrivateProfileString(section, key, def, size, Path());
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(IniProfileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(Get("Svr", "link", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(IniProfile::GetPrivateProfileInt("Svr", "port", 8899, Path()), 8899);
    // The default loses its trailing blanks and is cut to the buffer like a value.
    EXPECT_EQ(Get("Svr", "link", "abc  \t"), "abc");
    // Four bytes of buffer leave three for text. The second character would be halved there, so
    // only the first one's two bytes stay.
    EXPECT_EQ(Get("Font", "DlgName", kSongTi, 4), QByteArray("\xCB\xCE"));
    EXPECT_EQ(Get("Font", "DlgName", kSongTi, 0), "");
}

TEST_F(IniProfileTest, LooksUpSectionsAndKeysIgnoringCaseAndBlanks) {
    Write("; settings\r\n"
          "[Svr]\r\n"
          "  link =  10.1.2.3  \r\n"
          "port=9000\r\n"
          "\r\n"
          "  [ color ]\r\n"
          "Color0=255\r\n"
          "empty=\r\n"
          "bare\r\n"
          ";hidden=1\r\n"
          "quoted=\"  a b  \"\r\n"
          "single='x'\r\n"
          "half=\"x\r\n"
          "[Other]\r\n"
          "only=1");
    // A key without a value, with or without '=', counts as present and gives an empty text, not
    // the default. One matching pair of quotes is taken off and the blanks inside it stay; a lone
    // quote is part of the value. A line starting with ';' can't be reached by either spelling of
    // its key.
    struct Case { QByteArray section, key, expected; } cases[] = {
        {"Svr", "link", "10.1.2.3"},
        {"SVR", "LINK", "10.1.2.3"},
        {"svr", " port ", "9000"},
        {"Color", "color0", "255"},
        {"color", "empty", ""},
        {"color", "bare", ""},
        {"color", ";hidden", "DEF"},
        {"color", "hidden", "DEF"},
        {"color", "quoted", "  a b  "},
        {"color", "single", "x"},
        {"color", "half", "\"x"},
        {"color", "only", "DEF"},   // belongs to [Other]
        {"Other", "only", "1"},     // last line without a line break
        {"Svr", "color0", "DEF"},   // belongs to [color]
        {"Missing", "link", "DEF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section.constData() << '/' << c.key.constData();
    }
}

TEST_F(IniProfileTest, ReadsUnixLineEndingsAndTheFirstOfRepeatedEntries) {
    Write("[Font]\nListName=a\nListName=b\n[Font]\nDlgName=c\n");
    EXPECT_EQ(Get("Font", "ListName"), "a");
    EXPECT_EQ(Get("Font", "DlgName"), "DEF");  // only the first [Font] is read
}

TEST_F(IniProfileTest, ValuesAreCutToTheBufferOnACharacterBoundary) {
    const QByteArray longValue = QByteArray(60, 'x');
    const QByteArray hanzi = QByteArray(48, 'a') + kSongTi;  // 宋 spans bytes 49-50
    Write("[Svr]\r\nlink=" + longValue + "\r\nname=" + hanzi + "\r\n");
    // A buffer of 50 holds 49 bytes of text, so 60 x's give 49. For the name, 49 bytes would end
    // inside a two-byte character, so the cut falls back to 48; a buffer of 51 has room for the
    // whole character.
    EXPECT_EQ(Get("Svr", "link", "", 50), QByteArray(49, 'x'));
    EXPECT_EQ(Get("Svr", "link", "", 1), "");
    EXPECT_EQ(Get("Svr", "link", "", 256), longValue);
    EXPECT_EQ(Get("Svr", "name", "", 50), QByteArray(48, 'a'));
    EXPECT_EQ(Get("Svr", "name", "", 51), QByteArray(48, 'a') + "\xCB\xCE");
}

TEST_F(IniProfileTest, GbkSectionNamesWithABracketTrailByte) {
    // 0x81 0x5D is one GBK character whose trail byte is ']'.
    Write("[\x81\x5D" "x]\r\nk=v\r\n[\xB5\xC7]\r\nk=" + kSongTi + "\r\n");
    // A plain byte search for ']' would end this header after its first byte and name the wrong
    // section, so the header has to be walked character by character.
    EXPECT_EQ(Get("\x81\x5D" "x", "k"), "v");
    EXPECT_EQ(Get("\xB5\xC7", "k"), kSongTi);
}

TEST_F(IniProfileTest, IntegersReadLikeAtoi) {
    // The default 55 stands in only where the key is missing (G) or its value is empty (E). Text
    // that isn't a number gives 0, digits are read up to the first other character, and a number
    // too large for an int stops at 2147483647.
    Write("[Font]\r\nA=12\r\nB= -7 \r\nC=3px\r\nD=bold\r\nE=\r\nF=99999999999\r\n");
    struct Case { const char* key; int expected; } cases[] = {
        {"A", 12}, {"B", -7}, {"C", 3}, {"D", 0}, {"E", 55}, {"F", 2147483647}, {"G", 55},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniProfile::GetPrivateProfileInt("font", c.key, 55, Path()), c.expected) << c.key;
    }
}

TEST_F(IniProfileTest, WritingCreatesFileAndSection) {
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("custom", "user0", "1024", Path()));
    EXPECT_EQ(Read(), "[custom]\r\nuser0=1024\r\n");
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("Font", "DlgName", kSongTi, Path()));
    // A new section is set off by one blank line when the file already has content; the first
    // section of a new file gets none.
    EXPECT_EQ(Read(), "[custom]\r\nuser0=1024\r\n\r\n[Font]\r\nDlgName=" + kSongTi + "\r\n");
    EXPECT_EQ(Get("font", "dlgname"), kSongTi);
    EXPECT_EQ(Get("custom", "user0"), "1024");
}

TEST_F(IniProfileTest, ReplacingAKeyKeepsTheRestOfTheFile) {
    // Only the matched line may change. It keeps the file's own spelling of the key, though the
    // caller writes it in another case, and its bare \n; the blanks around '=' and the note after
    // the old value go.
    const QByteArray before = "; cfg\n[Svr]\nLink = 1.2.3.4 ; office\nport=8899\n\n[custom]\nUser0=7\n\n[Font]\nx=1\n";
    Write(before);
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("CUSTOM", "user0", "1024", Path()));
    EXPECT_EQ(Read(), QByteArray(before).replace("User0=7", "User0=1024"));
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("svr", "link", "10.0.0.9", Path()));
    EXPECT_EQ(Read(), QByteArray(before).replace("User0=7", "User0=1024")
                          .replace("Link = 1.2.3.4 ; office", "Link=10.0.0.9"));
}

TEST_F(IniProfileTest, NewKeysGoAtTheEndOfTheirSection) {
    Write("[Svr]\r\nlink=a\r\n\r\n[custom]\r\nuser0=7");  // last line without a line break
    // The new key goes after the last entry of its section and before the blank line that
    // separates the next one. In the last section the unfinished line is ended first, so the two
    // keys don't run together.
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("Svr", "port", "1", Path()));
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("custom", "user1", "8", Path()));
    EXPECT_EQ(Read(), "[Svr]\r\nlink=a\r\nport=1\r\n\r\n[custom]\r\nuser0=7\r\nuser1=8\r\n");
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("Shield", "normal", "", Path()));
    EXPECT_EQ(Read(), "[Svr]\r\nlink=a\r\nport=1\r\n\r\n[custom]\r\nuser0=7\r\nuser1=8\r\n\r\n[Shield]\r\nnormal=\r\n");
    EXPECT_EQ(Get("Shield", "normal"), "");
}

TEST_F(IniProfileTest, WritingRefusesLineBreaksAndMissingFolders) {
    Write("[custom]\r\nuser0=7\r\n");
    // A line break in a name or value would add lines of its own: the first entry would plant a
    // user1 key. The explicit length 3 is needed because a C string would end at the NUL.
    const QByteArray bad[] = {"a\r\nuser1=9", "a\nb", QByteArray("a\0b", 3), "a\rb"};
    for (const QByteArray& b : bad) {
        EXPECT_FALSE(IniProfile::WritePrivateProfileString("custom", "user0", b, Path()));
        EXPECT_FALSE(IniProfile::WritePrivateProfileString("custom", b, "1", Path()));
        EXPECT_FALSE(IniProfile::WritePrivateProfileString(b, "user0", "1", Path()));
    }
    EXPECT_EQ(Read(), "[custom]\r\nuser0=7\r\n");
    // The missing folders aren't created; the write reports failure.
    EXPECT_FALSE(IniProfile::WritePrivateProfileString("custom", "user0", "1",
                                                       dir.path() + "/no/such/folder/cfg.htm"));
}

TEST_F(IniProfileTest, WritesLeaveNoTemporaryFilesBehind) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(IniProfile::WritePrivateProfileString("Color", "color" + QByteArray::number(i),
                                                          QByteArray::number(i * 100), Path("chat.htm")));
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot would also show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"chat.htm"});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(IniProfile::GetPrivateProfileInt("color", "COLOR" + QByteArray::number(i), -1,
                                                   Path("chat.htm")), i * 100);
    }
}

TEST(IniProfileParse, FindValueOnContents) {
    // The return value says whether the key was found, and the text goes through the pointer,
    // which may be null when only the answer matters.
    QByteArray v;
    EXPECT_TRUE(IniProfile::FindValue("[a]\nk = v \n", "A", "K", &v));
    EXPECT_EQ(v, "v");
    EXPECT_FALSE(IniProfile::FindValue("", "a", "k", &v));
    EXPECT_FALSE(IniProfile::FindValue("k=v\n[a]\n", "a", "k", &v));  // keys before any section
    EXPECT_FALSE(IniProfile::FindValue("[a\nk=v", "b", "k", &v));
    EXPECT_TRUE(IniProfile::FindValue("[a\nk=v", "a", "k", &v));       // unclosed header
    // A header ending in a lone lead byte still names its section.
    EXPECT_TRUE(IniProfile::FindValue("[\xB5\nk=v", "\xB5", "k", nullptr));
}

// Reading from contents in memory gives what reading the same file gives, defaults and cuts
// included.
TEST_F(IniProfileTest, ContentsInMemoryReadAsTheFileReads) {
    const QByteArray file = "[Font]\r\nListName = \"" + kSongTi + kSongTi + "\"\r\nDlgHeight=14\r\n[Svr]\r\nlink=10.0.0.1  \r\n";
    Write(file);
    struct Case { const char* section; const char* key; QByteArray def; int size; };
    const Case cases[] = {
        {"Font", "ListName", "x", 50}, {"font", "LISTNAME", "x", 4}, {"Font", "DlgHeight", "12", 50},
        {"Font", "DlgWeight", "0  ", 50}, {"Svr", "link", "", 50}, {"Svr", "port", kSongTi, 3},
        {"None", "k", "d", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(IniProfile::GetProfileString(file, c.section, c.key, c.def, c.size), Get(c.section, c.key, c.def, c.size));
    }
    // Equal results from both readers could still be equally wrong, so one value is also checked
    // outright: the quotes and the blanks around '=' are gone.
    EXPECT_EQ(IniProfile::GetProfileString(file, "Font", "ListName", "x", 50), kSongTi + kSongTi);
    EXPECT_EQ(IniProfile::GetProfileString(QByteArray(), "Font", "DlgWeight", "0  ", 50), "0");
}
