/*
 * Checks how UpdatePath::Resolve turns a base folder, a GBK folder field and a GBK file name into
 * a target folder and a full file path. Each test walks a table of inputs against the base
 * /opt/tw. Folder fields may use either separator and come out below the base with forward
 * slashes, while a name has to be a single component. A refusal returns false and leaves the
 * caller's strings untouched.
 */
#include "UpdatePath.h"

#include "GbkText.h"

#include <gtest/gtest.h>

TEST(UpdatePath, EntriesLandBelowTheLauncherFolder) {
    struct Case { QByteArray to, name; QString folder, file; };
    const Case cases[] = {
        {"", "Tarnwick", "/opt/tw", "/opt/tw/Tarnwick"},
        {"\\source", "Skin.rcc", "/opt/tw/source", "/opt/tw/source/Skin.rcc"},
        {"\\source\\", "cfg.htm", "/opt/tw/source", "/opt/tw/source/cfg.htm"},
        {"\\a\\b", "x.dat", "/opt/tw/a/b", "/opt/tw/a/b/x.dat"},
        {"/source", "x", "/opt/tw/source", "/opt/tw/source/x"},
        {"\\\\server\\share", "x", "/opt/tw/server/share", "/opt/tw/server/share/x"},
        {"\\.\\source", "x", "/opt/tw/source", "/opt/tw/source/x"},
        {"\\", "x", "/opt/tw", "/opt/tw/x"},
        {"\\\xD6\xD0\xCE\xC4", "\xD6\xD0.txt", QString::fromUtf8("/opt/tw/中文"), QString::fromUtf8("/opt/tw/中文/中.txt")},
        // 0x5C as the second byte of a GBK character is no separator.
        {"", "\x95\x5C.txt", "/opt/tw", "/opt/tw/" + GbkText::ToUnicode(QByteArray("\x95\x5C.txt"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toStdString() + " | " + c.name.toStdString());
        QString folder, file;
        // ASSERT stops here on a refusal, because folder and file would then hold nothing worth
        // comparing. Repeated, trailing and single-dot parts drop out: \.\source with x gives
        // /opt/tw/source and /opt/tw/source/x.
        ASSERT_TRUE(UpdatePath::Resolve("/opt/tw", c.to, c.name, &folder, &file));
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(file, c.file);
        // A backslash is an ordinary file name character on Linux, so one left over would become
        // part of a name instead of a folder level.
        EXPECT_FALSE(file.contains('\\'));
    }
}

TEST(UpdatePath, TraversalAndForeignPathsAreRefused) {
    struct Case { QByteArray to, name; };
    // Two dots refuse even inside a longer part such as \a..b, and a colon refuses in the folder
    // as well as in the name. The explicit lengths keep the NUL inside the QByteArray, where a
    // plain literal would end at it.
    const Case cases[] = {
        {"\\..", "x"},
        {"\\..\\..\\etc", "passwd"},
        {"\\source\\..\\..", "x"},
        {"\\a..b", "x"},
        {"", ".."},
        {"", "..\\x"},
        {"", "a\\b"},
        {"", "a/b"},
        {"", "/etc/passwd"},
        {"", "\\x"},
        {"C:\\Windows", "x"},
        {"\\c:", "x"},
        {"", "C:x"},
        {"", "x:"},
        {"source", "x"},        // appended to the folder's own name: a sibling folder
        {"..", "x"},
        {"\\source", QByteArray("a\0b", 3)},
        {QByteArray("\\a\0b", 4), "x"},
        {"", ""},
        {"", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toStdString() + " | " + c.name.toStdString());
        // Marker values prove that a refusal writes neither output, not even the one whose own
        // input was acceptable.
        QString folder = "unchanged", file = "unchanged";
        EXPECT_FALSE(UpdatePath::Resolve("/opt/tw", c.to, c.name, &folder, &file));
        EXPECT_EQ(folder, "unchanged");
        EXPECT_EQ(file, "unchanged");
    }
}

TEST(UpdatePath, ControlCharactersAreRefusedInNamesAndFoldersAsTheirNeighboursAreNot) {
    struct Case { QByteArray to, name; bool accepted; };
    const Case cases[] = {
        {"", "a\x1B\t\x01.txt", false},  // ESC, TAB and SOH together
        {"", "esc\x1B", false},
        {"", "\ttab", false},
        {"", "soh\x01", false},
        {"", "del\x7F", false},
        {"", "line\nend\r", false},
        {"", "unit\x1F", false},
        {"\\a\x1B", "x", false},
        {"\\tab\t\\b", "x", false},
        {"\\\x01", "x", false},
        {"\\del\x7F", "x", false},
        {"\\ok\\\x1B\x1B", "x", false},
        {"\\ok", "x\x7F", false},
        // The bytes beside them stay names: blank, tilde, and GBK characters.
        {"", "a b.txt", true},
        {"", "~x", true},
        {"\\a b\\~", "x", true},
        {"\\\x80", "\xB0\x40\xFE\xFE", true},
        {"\\\xD6\xD0", "\xCE\xC4 \x21", true},
    };
    for (const Case& c : cases) {
        // The trace is in hex because raw control and GBK bytes would garble the test log.
        SCOPED_TRACE(c.to.toHex().toStdString() + " | " + c.name.toHex().toStdString());
        QString folder = "unchanged", file = "unchanged";
        EXPECT_EQ(UpdatePath::Resolve("/opt/tw", c.to, c.name, &folder, &file), c.accepted);
        if (!c.accepted) EXPECT_EQ(file, "unchanged");
    }
}
