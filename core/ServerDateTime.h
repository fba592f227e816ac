#pragma once
// Dates and times as the server writes them into result cells: "Y-M-D h:m:s" or "Y-M-D", with
// '-' or '/' between the date's numbers, leading zeros optional, seconds that may carry a
// fraction (dropped), and blanks around the whole. Anything else, or a day or time that does
// not exist, reads as nothing.
#include <QByteArray>
#include <QDateTime>

#include <optional>

class ServerDateTime {
public:
    static std::optional<QDateTime> Read(const QByteArray& text);
};
