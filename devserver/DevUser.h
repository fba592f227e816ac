#pragma once
// One user of the stand-in server's data set, and the 208-byte user record a good login
// returns: i32 employee number, name (50 bytes), password (50), i32 unit, unit name (50),
// position (50), texts in GBK, zero padded.
#include <QByteArray>
#include <QString>

#include <cstdint>

struct DevUser {
    int32_t number = 0;
    QString name;
    QString password;
    int32_t unit = 0;
    QString unitName;
    QString position;

    QByteArray PasswordGbk() const;
    QByteArray Record() const;
};
