#pragma once
// The logged-in user as a good login returns it: 208 bytes, i32 employee number, name (50),
// password for the automatic re-login (50), an i32 and two 50-byte texts the client does not
// read. Texts are GBK and read bounded: a field without a terminating zero ends at its 50th byte.
#include <QByteArray>

#include <cstdint>

struct UserRecord {
    static constexpr int kSize = 208;
    static constexpr int kTextSize = 50;

    int32_t number = -1;          // employee number; -1 until the first good login
    char name[kTextSize] = {};
    char password[kTextSize] = {};
    int32_t unit = 0;
    char text1[kTextSize] = {};
    char text2[kTextSize] = {};

    // Takes the 208 wire bytes apart (little-endian numbers).
    static UserRecord FromWire(const uint8_t* bytes);

    QByteArray Name() const { return Text(name); }
    QByteArray Password() const { return Text(password); }

    // Replaces the stored password (the change-password flow), cut to the field at a whole
    // character; the rest of the field is zeroed.
    void SetPassword(const QByteArray& gbk);

    // Back to the state before any login, with the password bytes overwritten.
    void Wipe();

    static QByteArray Text(const char (&field)[kTextSize]);
};
