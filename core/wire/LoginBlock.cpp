/*
 * Builds the fixed-size login data and wipes its password at the end.
 */
#include "LoginBlock.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(LoginBlock) == LoginBlock::kSize, "the block goes on the wire as it is");

LoginBlock::LoginBlock(const QByteArray& numberText, const QByteArray& passwordText) {
    // At most 49 bytes are copied, so the last byte stays zero.
    std::memcpy(number, numberText.constData(), size_t(std::min<qsizetype>(numberText.size(), kFieldSize - 1)));
    std::memcpy(password, passwordText.constData(), size_t(std::min<qsizetype>(passwordText.size(), kFieldSize - 1)));
}

LoginBlock::~LoginBlock() {
    // Volatile keeps the compiler from dropping writes to a dying object.
    auto* volatile bytes = reinterpret_cast<volatile char*>(password);
    for (int i = 0; i < kFieldSize; ++i) bytes[i] = 0;
}
