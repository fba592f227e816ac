/*
 * Writes a series of ini contents to one file in a temporary folder and compares the address read
 * back with the expected one, each case fully replacing the one before it.
 */
#include "LauncherSettings.h"
#include "LauncherTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using launchertest::WriteFile;

TEST(LauncherSettings, UpdateBaseAddressComesFromTheIniBesideTheLauncher) {
    QTemporaryDir dir;
    EXPECT_EQ(LauncherSettings::UpdateBaseAddress(dir.path()), QByteArray("http://127.0.0.1:8081/update_go"))
        << "no file: the default";

    struct Case { QByteArray content, expected; };
    // The cases pin the matching rules: section and key ignore letter case, trailing blanks and a
    // pair of quotes are dropped, a url under another section or a key that merely starts with url
    // does not count, and bytes above 0x7F come back unchanged.
    const Case cases[] = {
        {"[Update]\r\nurl=http://10.1.2.3:8081/update_go\r\n", "http://10.1.2.3:8081/update_go"},
        {"[update]\nURL = http://upd.example:8081/update_go  \n", "http://upd.example:8081/update_go"},
        {"; comment\r\n[Other]\r\nurl=http://wrong\r\n[Update]\r\nurl=\"http://q:8081/update_go\"\r\n", "http://q:8081/update_go"},
        {"[Other]\r\nurl=http://wrong\r\n", "http://127.0.0.1:8081/update_go"},
        {"[Update]\r\nurl2=http://wrong\r\n", "http://127.0.0.1:8081/update_go"},
        {"[Update]\r\nurl=http://h/\xD6\xD0\r\n", "http://h/\xD6\xD0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        WriteFile(dir.filePath("ostrellan.htm"), c.content);
        EXPECT_EQ(LauncherSettings::UpdateBaseAddress(dir.path()), c.expected);
    }
}
