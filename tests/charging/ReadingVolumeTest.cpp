// The meter-reading routines the two reading pages share: the volume the readings give, the
// checks before it is computed, the date texts, and the 22 parameters on the wire.
#include "MeterReading.h"
#include "ParsedRequest.h"

#include <gtest/gtest.h>

#include <limits>

using VolumeReadings = MeterReading::Readings;

namespace {

// The upper bound of ClampedVolume, and also the reading used to push the sums past 32 bits.
constexpr int kMax = std::numeric_limits<int>::max();

}  // namespace

// Three branches are covered. A current reading at or above the previous one gives current -
// previous; one below it gives maximum - previous + current, so 1000 - 990 + 15 = 25. After a
// meter change it is current - changeStart + pendingChange, so 30 - 0 + 12 less a reduction of 2
// is 40. The reduction comes off last, and a result below zero becomes 0.
TEST(MeterReadingVolume, FollowsTheMeterChangeTheWrapAndTheReduction) {
    const struct {
        const char* what;
        VolumeReadings r;
        // 64 bits wide, because the largest reading plus a pending change of 12 no longer fits an
        // int.
        int64_t volume;
    } cases[] = {
        {"plain", {.previous = 90, .current = 120, .maximum = 10000, .reduction = 5}, 25},
        {"ran past the maximum", {.previous = 990, .current = 15, .maximum = 1000}, 25},
        {"below the previous: the maximum branch", {.previous = 100, .current = 95, .maximum = 1000}, 995},
        {"meter change, the previous reading ignored",
         {.previous = 5000, .current = 30, .changeStart = 0, .pendingChange = 12, .maximum = 10000, .reduction = 2,
          .changed = true},
         40},
        {"meter change from a new start",
         {.previous = 0, .current = 30, .changeStart = 10, .pendingChange = 0, .maximum = 10000, .changed = true}, 20},
        {"reduction above the consumption", {.previous = 90, .current = 95, .maximum = 10000, .reduction = 8}, 0},
        {"change reading above the current one",
         {.current = 5, .changeStart = 20, .maximum = 10000, .changed = true}, 0},
        {"equal readings", {.previous = 90, .current = 90, .maximum = 10000}, 0},
        {"a ten-digit reading as atoi saturates it", {.previous = 0, .current = kMax, .maximum = 10000}, kMax},
        {"change volume past 32 bits",
         {.current = kMax, .pendingChange = 12, .maximum = 10000, .changed = true}, int64_t(kMax) + 12},
        {"maximum near the limit", {.previous = 10, .current = 5, .maximum = kMax}, int64_t(kMax) - 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeterReading::Volume(c.r), c.volume) << c.what;
        // The clamped form differs from the full one where the volume exceeds an int: kMax + 12
        // comes back as kMax.
        EXPECT_EQ(MeterReading::ClampedVolume(c.r), int(std::min<int64_t>(c.volume, kMax))) << c.what;
    }
}

// Each case spoils one field of a set that passes, so the verdict can be put down to that field.
// Zero is allowed for the readings, and the maximum must be at least 10.
TEST(MeterReadingVolume, ReadingsThatStopTheEnterStep) {
    const VolumeReadings good{.previous = 90, .current = 120, .maximum = 10000, .reduction = 5};
    EXPECT_TRUE(MeterReading::Plausible(good));
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(VolumeReadings&);
        bool plausible;
    } cases[] = {
        {"negative previous reading", [](VolumeReadings& r) { r.previous = -1; }, false},
        {"negative current reading", [](VolumeReadings& r) { r.current = -1; }, false},
        {"negative change reading", [](VolumeReadings& r) { r.changeStart = -1; }, false},
        {"negative pending change", [](VolumeReadings& r) { r.pendingChange = -1; }, false},
        {"negative reduction", [](VolumeReadings& r) { r.reduction = -1; }, false},
        {"maximum 9", [](VolumeReadings& r) { r.maximum = 9; }, false},
        {"maximum 1", [](VolumeReadings& r) { r.maximum = 1; }, false},
        {"maximum 10", [](VolumeReadings& r) { r.maximum = 10; }, true},
        {"all zero but the maximum", [](VolumeReadings& r) { r = {.maximum = 10}; }, true},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one spoiled field from leaking into the next.
        VolumeReadings r = good;
        c.spoil(r);
        EXPECT_EQ(MeterReading::Plausible(r), c.plausible) << c.what;
    }
}

// A missing time counts as 0:0:0, missing seconds as 0, and a fraction of a second is dropped. An
// invalid part empties both texts: with hour 25 even the date, which is valid by itself, is not
// shown.
TEST(MeterReadingDates, ShownWithoutLeadingZerosAndEmptyWhenTheyDoNotParse) {
    const struct {
        const char* cell;
        const char* date;
        const char* dateTime;
    } cases[] = {
        {"2024-11-05 08:30:00", "2024-11-5", "2024-11-5 8:30:0"},
        {"2024-12-01", "2024-12-1", "2024-12-1 0:0:0"},
        {"2024/3/9 23:59:59", "2024-3-9", "2024-3-9 23:59:59"},
        {"2024-12-05 09:00", "2024-12-5", "2024-12-5 9:0:0"},
        {"2024-12-05 09:00:00.000", "2024-12-5", "2024-12-5 9:0:0"},
        {"", "", ""},
        {"已抄", "", ""},
        {"2024-02-30", "", ""},
        {"2024-12-05 25:00:00", "", ""},
        {"2024-12-05x", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeterReading::DateText(c.cell), QByteArray(c.date)) << c.cell;
        EXPECT_EQ(MeterReading::DateTimeText(c.cell), QByteArray(c.dateTime)) << c.cell;
    }
}

// Each field gets its own value where possible, so two swapped parameters would show in the
// comparison.
TEST(MeterReadingParameters, TwentyTwoInTheirOrderNumbersAsDecimalTextsQuoted) {
    MeterReading::Parameters p;
    p.record = 7;
    p.customer = 1001;
    p.month = "2024-12-1";
    p.currentDate = "2024-12-5 9:0:0";
    p.employee = 10001;
    // An empty date must still be sent as a pair of quotes. Leaving it out would shift all the
    // parameters after it.
    p.previousDate = "";
    p.previousReading = 90;
    p.previousVolume = 28;
    p.currentReading = 120;
    p.reader = 10002;
    p.average = 30;
    p.changeBase = 1;
    p.changeStart = 2;
    p.pendingChange = 3;
    p.maximum = 10000;
    p.reduction = 5;
    p.actualVolume = 25;
    p.volume = -4;
    p.tier = 2;
    p.changed = 1;
    // Tests cutting and quoting together. "O'Brien " takes 8 bytes, and 40 of the 60 x remain, so
    // 48 bytes of the note are kept. The quote inside is doubled on the wire and does not shorten
    // the text.
    p.note = "O'Brien " + QByteArray(60, 'x');
    p.action = MeterReading::kSave;
    RequestBlock block(1, 0, MeterReading::MSG_READING_SAVE);
    MeterReading::AddParameters(block, p);
    // The block is read back from its bytes, so the check covers what is sent and not just what
    // was handed in.
    const ParsedRequest parsed = ParsedRequest::Parse(block.Bytes());
    ASSERT_EQ(parsed.form, ParsedRequest::Form::Params);
    const QList<QByteArray> expected = {"7",  "1001", "'2024-12-1'", "'2024-12-5 9:0:0'", "10001", "''", "90", "28",
                                        "120", "10002", "30", "1", "2", "3", "10000", "5", "25", "-4", "2", "1",
                                        "'O''Brien " + QByteArray(40, 'x') + "'", "1"};
    EXPECT_EQ(parsed.params, expected);
}
