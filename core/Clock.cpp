/*
 * Keeps one replaceable time source that both reads go through; a Fixed installs a constant one,
 * and its end returns to the system clock.
 */
#include "Clock.h"

#include <utility>

namespace Clock {

namespace {
std::function<QDateTime()>& Source() {
    static std::function<QDateTime()> source;
    return source;
}
}  // namespace

QDateTime Now() { return Source() ? Source()() : QDateTime::currentDateTime(); }

QDate Today() { return Now().date(); }

void SetSource(std::function<QDateTime()> source) { Source() = std::move(source); }

Fixed::Fixed(const QDateTime& at) {
    SetSource([at] { return at; });
}

Fixed::~Fixed() { SetSource(nullptr); }

}  // namespace Clock
