/*
 * Writes a meter reading into its request form, computes the volume from the readings and
 * normalises server date texts. The functions keep nothing from one call to the next. Volume does
 * not validate its input; Plausible is a separate test for the caller to make beforehand. Both
 * date functions go through Parse and so accept the same texts.
 */
#include "MeterReading.h"

#include "SqlLiteral.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <limits>

namespace MeterReading {

void AddParameters(RequestBlock& block, const Parameters& p) {
    block.AddInt(p.record);
    block.AddInt(p.customer);
    block.AddParam(SqlQuote(p.month));
    block.AddParam(SqlQuote(p.currentDate));
    block.AddInt(p.employee);
    block.AddParam(SqlQuote(p.previousDate));
    // Parameters 7 to 20, in form order. All are ints, so a swapped pair would compile and send
    // values in the wrong places.
    for (int n : {p.previousReading, p.previousVolume, p.currentReading, p.reader, p.average, p.changeBase,
                  p.changeStart, p.pendingChange, p.maximum, p.reduction, p.actualVolume, p.volume, p.tier,
                  p.changed}) {
        block.AddInt(n);
    }
    block.AddParam(SqlQuote(p.note));
    block.AddInt(p.action);
}

bool Plausible(const Readings& r) {
    return r.previous >= 0 && r.current >= 0 && r.changeStart >= 0 && r.pendingChange >= 0 && r.maximum >= 10 &&
           r.reduction >= 0;
}

int64_t Volume(const Readings& r) {
    // Widened before the arithmetic, so sums of int readings cannot overflow.
    const int64_t p = r.previous;
    const int64_t c = r.current;
    int64_t v = 0;
    if (r.changed) {
        // A meter change takes precedence over comparing C with P: C 30, S 5, W 12, R 2 gives 35,
        // whatever P is.
        v = c - r.changeStart + r.pendingChange - r.reduction;
    } else if (c >= p) {
        v = c - p - r.reduction;
    } else {
        // M 9999, P 9990, C 15, R 0 gives 9 + 15 = 24.
        v = int64_t(r.maximum) - p + c - r.reduction;
    }
    return v < 0 ? 0 : v;
}

int ClampedVolume(const Readings& r) {
    const int64_t v = Volume(r);
    return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(v);
}

namespace {

// Year, month and day, then optionally hour, minute and second.
struct Parsed {
    QDate date;
    QTime time;
};

std::optional<Parsed> Parse(const QByteArray& cell) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d*)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(cell));
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks only digit counts; this rejects dates such as 2023-2-30.
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0, 0);
    if (m.capturedLength(4) > 0) {
        // Without seconds the capture is empty and toInt gives 0, so 8:05 becomes 8:05:00.
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid()) return std::nullopt;
    }
    return Parsed{date, time};
}

}  // namespace

QByteArray DateText(const QByteArray& cell) {
    const std::optional<Parsed> p = Parse(cell);
    if (!p) return {};
    // Numbers are not padded: 2024-03-05 becomes 2024-3-5.
    return QByteArray::number(p->date.year()) + '-' + QByteArray::number(p->date.month()) + '-' +
           QByteArray::number(p->date.day());
}

QByteArray DateTimeText(const QByteArray& cell) {
    const std::optional<Parsed> p = Parse(cell);
    if (!p) return {};
    return DateText(cell) + ' ' + QByteArray::number(p->time.hour()) + ':' + QByteArray::number(p->time.minute()) +
           ':' + QByteArray::number(p->time.second());
}

}  // namespace MeterReading
