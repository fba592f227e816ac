/*
 * Checks how values are looked up in the text of an update list. FindValue() searches for a key
 * from a given position and hands back the trimmed value together with the position of its line
 * end, which callers pass on as the start of the next search; Find() is the plain search, giving
 * an index or -1. All positions are byte offsets, even where the text holds double-byte
 * characters.
 */
#include "UpdateList.h"

#include <gtest/gtest.h>


TEST(UpdateList, ValueRunsToTheNextLineEndAndIsTrimmedOfBlanksOnly) {
    struct Case { QByteArray text; bool found; QByteArray value; int lineEnd; };
    // lineEnd is the offset of the "\r\n" and not of the trimmed value's end: the key takes 15
    // bytes, so "  1,0,1,1   " with its 12 bytes ends at 27. A lone \r or \n closes no value.
    const Case cases[] = {
        {"update_version=1,0,1,1\r\n", true, "1,0,1,1", 22},
        {"update_version=  1,0,1,1   \r\n", true, "1,0,1,1", 27},
        {"update_version=\t1,0,1,1\r\n", true, "\t1,0,1,1", 23},
        {"update_version=1,0,1,1\t\r\n", true, "1,0,1,1\t", 23},
        {"update_version= 1, 0 \r\n", true, "1, 0", 21},
        {"update_version=\r\n", true, "", 15},
        {"update_version=   \r\n", true, "", 18},
        {"update_version=1,0,1,1", false, "", 0},
        {"update_version=1,0,1,1\n", false, "", 0},
        {"update_version=1,0,1,1\r", false, "", 0},
        {"Update_Version=1,0,1,1\r\n", false, "", 0},
        {"update_version 1,0,1,1\r\n", false, "", 0},
        {"junk before update_version=2\r\nafter", true, "2", 28},
        {"update_version=a=b\r\n", true, "a=b", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const UpdateList list(c.text);
        QByteArray value = "unchanged";
        int end = -1;
        EXPECT_EQ(list.FindValue("update_version=", 0, &value, &end), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(end, c.lineEnd);
        }
    }
}

TEST(UpdateList, SearchStartsAtTheGivenPosition) {
    const UpdateList list("update_filesize=1\r\nupdate_version=v\r\nupdate_filesize=2\r\n");
    QByteArray v;
    int pos = 0;
    ASSERT_TRUE(list.FindValue("update_version=", 0, &v, &pos));
    ASSERT_TRUE(list.FindValue("update_filesize=", pos, &v, &pos));
    EXPECT_EQ(v, "2") << "the earlier occurrence is behind the start";
    // The only update_version stands before pos, and the search does not wrap around.
    EXPECT_FALSE(list.FindValue("update_version=", pos, &v, &pos));
}

TEST(UpdateList, EntryKeysWithTheirEqualsSignNeverMatchLongerNumbers) {
    const UpdateList list("update_name10=ten\r\nupdate_name1=one\r\n");
    QByteArray v;
    int pos = 0;
    ASSERT_TRUE(list.FindValue("update_name1=", 0, &v, &pos));
    EXPECT_EQ(v, "one");
    ASSERT_TRUE(list.FindValue("update_name10=", 0, &v, &pos));
    EXPECT_EQ(v, "ten");
}

TEST(UpdateList, SearchWalksWholeDoubleByteCharacters) {
    // 0x81 followed by 'u' is one GBK character: the key starting at its second byte is no key.
    const UpdateList hidden("\x81update_version=1\r\n");
    EXPECT_FALSE(hidden.FindValue("update_version=", 0, nullptr, nullptr));
    // Here the two 0x81 bytes form one character, so the key starts on a character boundary and is
    // found.
    const UpdateList visible("\x81\x81update_version=1\r\n");
    QByteArray v;
    int end = 0;
    ASSERT_TRUE(visible.FindValue("update_version=", 0, &v, &end));
    EXPECT_EQ(v, "1");
    // A value holding GBK text keeps its bytes.
    const UpdateList gbk("update_name0=\xD6\xD0\xCE\xC4.txt\r\n");
    ASSERT_TRUE(gbk.FindValue("update_name0=", 0, &v, &end));
    EXPECT_EQ(v, "\xD6\xD0\xCE\xC4.txt");
    // 13 bytes of key and 8 of value put the line end at 21. Starts beyond the end or below zero
    // give -1.
    EXPECT_EQ(gbk.Find("\r\n", 0), 21);
    EXPECT_EQ(gbk.Find("x", 30), -1);
    EXPECT_EQ(gbk.Find("x", -1), -1);
}
