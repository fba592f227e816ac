#pragma once
// The date and time as the client reads them wherever a page fills in "now" (the current month,
// a processing or registration time, a dialog's first date): the system clock, or the time a
// test sets, so that what the pages send can be checked byte for byte.
#include <QDate>
#include <QDateTime>

#include <functional>

namespace Clock {

QDateTime Now();
QDate Today();

// Replaces the system clock (nullptr: back to it).
void SetSource(std::function<QDateTime()> source);

// Holds the clock at one time for a scope.
class Fixed {
public:
    explicit Fixed(const QDateTime& at);
    ~Fixed();
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;
};

}  // namespace Clock
