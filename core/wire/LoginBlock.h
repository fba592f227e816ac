#pragma once
// What MSG_LOGIN carries after its code word: the employee number as decimal text and the
// password, each zero padded to 50 bytes. The password is wiped when the block goes away.
#include <QByteArray>

struct LoginBlock {
    static constexpr int kSize = 100;
    static constexpr int kFieldSize = 50;

    char number[kFieldSize] = {};
    char password[kFieldSize] = {};

    LoginBlock() = default;
    // Both texts must be shorter than 50 bytes (the callers check); longer ones are cut.
    LoginBlock(const QByteArray& numberText, const QByteArray& passwordText);
    ~LoginBlock();
    LoginBlock(const LoginBlock&) = delete;
    LoginBlock& operator=(const LoginBlock&) = delete;
};
