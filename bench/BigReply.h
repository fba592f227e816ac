#pragma once
// The reply the benchmarks measure: a result table of rows x columns with GBK cells of the
// kinds the pages show (numbers, names, addresses, dates, money, states), compressed as the
// server compresses it, and cut into frames of at most 7000 bytes with fragment headers on
// one channel. Deterministic: the same table every run.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <string_view>
#include <vector>

class BigReply {
public:
    static constexpr int kRows = 200000;
    static constexpr int kColumns = 10;
    static constexpr int kChannel = 1;
    static constexpr uint32_t kRequestCode = 51024;

    BigReply(int rows, int columns, uint32_t replyHandle);

    const QByteArray& Result() const { return m_result; }     // the inflated table
    const QByteArray& Message() const { return m_message; }   // reply header + zlib stream
    QByteArray Stream() const { return m_message.mid(24); }   // the zlib stream alone
    // The frames' payloads (fragment header + bytes), without their length words.
    const QList<QByteArray>& Payloads() const { return m_payloads; }
    int TextColumn() const { return 1; }                     // the names: hanzi, GBK order matters
    // The text column's cells as the list holds them: wire bytes, viewing Result().
    std::vector<std::string_view> TextKeys() const;

    // One pass over every cell of a result table, as the floors make it: adds each cell's
    // length and first byte to `sum`. The rows read.
    static int PassOverCells(const char* data, int length, uint64_t* sum);

private:
    QByteArray m_result;
    QByteArray m_message;
    QList<QByteArray> m_payloads;
};
