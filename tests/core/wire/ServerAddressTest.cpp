/*
 * Checks which address strings are handed on for opening and which are refused with a message box.
 * One table drives both IsWebAddress and Open: a replaced open function records each URL instead
 * of launching anything, and a fresh MessageBoxHook per row counts the boxes. Three rows pass; the
 * other eight must leave the record unchanged and show one box.
 */
#include "ServerAddress.h"

#include "GbkText.h"
#include "MessageBoxHook.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

TEST(ServerAddress, OnlyHttpAndHttpsAddressesOpen) {
    std::vector<QUrl> opened;
    // The lambda refers to the local vector, so it must not outlive this test.
    ServerAddress::SetOpenFunction([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        QByteArray address;
        bool web;
    } cases[] = {
        {"http://192.168.1.10/bill/index.aspx?p1=bill_default", true},
        {"https://report.example/r?id=5", true},
        {"  HTTP://host/page  ", true},
        {"file:///etc/passwd", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://host/file", false},
        {"http://", false},
        {"", false},
        {"mailto:a@b.c", false},
    };
    for (const auto& c : cases) {
        MessageBoxHook boxes;
        // The record grows across rows, so each row is measured against its size just before Open.
        const size_t before = opened.size();
        EXPECT_EQ(ServerAddress::IsWebAddress(c.address), c.web) << c.address.constData();
        EXPECT_EQ(ServerAddress::Open(c.address), c.web ? TRUE : FALSE) << c.address.constData();
        EXPECT_EQ(opened.size(), before + (c.web ? 1 : 0)) << c.address.constData();
        if (c.web) {
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            ASSERT_EQ(boxes.Count(), 1) << c.address.constData();
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().text, GbkText::FromUnicode(QStringLiteral("  此地址不是网页地址,未打开:")) + c.address);
        }
    }
    EXPECT_EQ(opened.front().toString(), QStringLiteral("http://192.168.1.10/bill/index.aspx?p1=bill_default"));
    ServerAddress::SetOpenFunction({});
}
