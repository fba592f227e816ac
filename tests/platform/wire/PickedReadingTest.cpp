// A picked file's reading past a moment runs the box of a long reading (here a box of the test's
// own, as the client's would be installed): the box sees how far the reading came, ends it at
// once when the clerk asks, and ends itself when the reading is over first.
#include "PickedFile.h"
#include "ReadingWait.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// A share that stops answering once `from` bytes were read, until it is told to answer again.
struct StalledShare {
    std::mutex lock;
    std::condition_variable answered;
    bool answers = false;
    std::atomic<int> held{0};

    void Answer() {
        {
            std::lock_guard guard(lock);
            answers = true;
        }
        answered.notify_all();
    }
};

PickedFile::ReadGate StallAt(const std::shared_ptr<StalledShare>& share, qint64 from) {
    return [share, from](qint64 done) {
        if (done < from) return;
        ++share->held;
        std::unique_lock guard(share->lock);
        share->answered.wait(guard, [&] { return share->answers; });
    };
}

QString WritePickedReadingFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(QByteArray(size, 'x'));
    return path;
}

class PickedReading : public ::testing::Test {
protected:
    ~PickedReading() override {
        ReadingWait::SetBox({});
        ReadingWait::ClearMomentOverride();
        PickedFile::SetReadGate({});
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PickedReading, TheBoxOfAStalledReadingEndsItAtOnceAndNothingIsKept) {
    constexpr qint64 kSize = 3 << 20;
    const QString path = WritePickedReadingFile(dir, QStringLiteral("slow.txt"), kSize);
    ASSERT_FALSE(path.isEmpty());
    auto share = std::make_shared<StalledShare>();
    PickedFile::SetReadGate(StallAt(share, 1 << 20));
    ReadingWait::SetMomentOverride(50);
    int shown = 0;
    ReadingWait::Count seen;
    ReadingWait::Kind kind = ReadingWait::Kind::Workbook;
    // The clerk ends the reading once the box shows the first MB read.
    ReadingWait::SetBox([&](ReadingWait& wait) {
        ++shown;
        kind = wait.GetKind();
        bool over = false;
        wait.SetBoxEnd([&] { over = true; });
        EXPECT_TRUE(testutil::WaitUntil([&] { return over || share->held.load() > 0; }, 30000));
        seen = wait.Progress();
        return !over;
    });
    QElapsedTimer clock;
    clock.start();
    const PickedFile::Contents contents = PickedFile::Read(path, kSize);
    EXPECT_LT(clock.elapsed(), 30000) << "at once, not when the share gives up";
    EXPECT_EQ(contents.outcome, PickedFile::Outcome::Cancelled);
    EXPECT_TRUE(contents.bytes.isEmpty());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(kind, ReadingWait::Kind::File);
    EXPECT_EQ(seen.done, qint64(1) << 20);
    EXPECT_EQ(seen.total, kSize);
    share->Answer();
}

TEST_F(PickedReading, AReadingThatEndsWhileTheBoxShowsEndsTheBoxAndIsKeptAndAQuickOneShowsNone) {
    constexpr qint64 kSize = 3 << 20;
    const QString path = WritePickedReadingFile(dir, QStringLiteral("slow.txt"), kSize);
    ASSERT_FALSE(path.isEmpty());
    auto share = std::make_shared<StalledShare>();
    PickedFile::SetReadGate(StallAt(share, 1 << 20));
    ReadingWait::SetMomentOverride(50);
    int shown = 0;
    bool endedByTheReading = false;
    // The share answers again while the box shows: the reading ends it.
    ReadingWait::SetBox([&](ReadingWait& wait) {
        ++shown;
        bool over = wait.IsOver();
        wait.SetBoxEnd([&] { over = true; });
        EXPECT_TRUE(testutil::WaitUntil([&] { return share->held.load() > 0; }, 30000));
        share->Answer();
        endedByTheReading = testutil::WaitUntil([&] { return over; }, 30000);
        return false;
    });
    PickedFile::Contents contents = PickedFile::Read(path, kSize);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(endedByTheReading);
    EXPECT_EQ(contents.outcome, PickedFile::Outcome::Read);
    EXPECT_EQ(contents.bytes, QByteArray(kSize, 'x'));

    // A reading shorter than the moment shows no box.
    PickedFile::SetReadGate({});
    ReadingWait::SetMomentOverride(60000);
    shown = 0;
    contents = PickedFile::Read(WritePickedReadingFile(dir, QStringLiteral("quick.txt"), 1000), kSize);
    EXPECT_EQ(contents.outcome, PickedFile::Outcome::Read);
    EXPECT_EQ(contents.bytes.size(), 1000);
    EXPECT_EQ(shown, 0);
}

// A file read in pieces: the taker gets them in order on the reading thread, then an empty one;
// its landing steps run on the caller's thread, a turn of the event loop each (a timer fires
// between them). A taker that ends the reading stops it (nothing landed); past the bound or
// unopened, nothing is taken.
TEST_F(PickedReading, PiecesGoToTheTakerOffTheCallersThreadAndLandAStepATurn) {
    constexpr qint64 kSize = (5 << 20) / 2;
    const QByteArray bytes = testutil::RandomBytes(int(kSize), 31);
    const QString path = dir.filePath(QStringLiteral("pieces.bin"));
    testutil::WriteFile(path, bytes);
    struct Taken {
        std::mutex lock;
        QByteArray bytes;
        int empties = 0;
        bool offTheCaller = true;
    };
    const auto caller = std::this_thread::get_id();
    const auto taker = [caller](const std::shared_ptr<Taken>& taken, qint64 stopAt) {
        return [caller, taken, stopAt](QByteArrayView piece) {
            std::lock_guard guard(taken->lock);
            taken->offTheCaller = taken->offTheCaller && std::this_thread::get_id() != caller;
            if (piece.isEmpty()) ++taken->empties;
            taken->bytes.append(piece);
            return taken->bytes.size() < stopAt;
        };
    };
    // Whole, landed in four steps with a timer's turn between each.
    auto taken = std::make_shared<Taken>();
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(0);
    std::vector<int> ticksAtSteps;
    const auto outcome = PickedFile::ReadInPieces(path, kSize, taker(taken, kSize + 1), [&] {
        ticksAtSteps.push_back(ticks);
        return ticksAtSteps.size() == 4;
    });
    ticking.stop();
    EXPECT_EQ(outcome, PickedFile::Outcome::Read);
    EXPECT_TRUE(taken->bytes == bytes);
    EXPECT_EQ(taken->empties, 1);
    EXPECT_TRUE(taken->offTheCaller);
    ASSERT_EQ(ticksAtSteps.size(), 4u);
    for (size_t i = 1; i < ticksAtSteps.size(); ++i) EXPECT_GT(ticksAtSteps[i], ticksAtSteps[i - 1]) << "step " << i;

    // Ended by the taker after its first MB: no more pieces, no landing.
    taken = std::make_shared<Taken>();
    int steps = 0;
    EXPECT_EQ(PickedFile::ReadInPieces(path, kSize, taker(taken, 1 << 20), [&] { return ++steps > 0; }),
              PickedFile::Outcome::Stopped);
    EXPECT_EQ(taken->bytes.size(), 1 << 20);
    EXPECT_EQ(taken->empties, 0);
    EXPECT_EQ(steps, 0);

    // Past the bound, or no file: nothing taken.
    for (const auto& [file, bound, expected] : {std::tuple{path, kSize - 1, PickedFile::Outcome::TooLarge},
                                                std::tuple{dir.filePath("none.bin"), kSize, PickedFile::Outcome::NotOpened}}) {
        taken = std::make_shared<Taken>();
        EXPECT_EQ(PickedFile::ReadInPieces(file, bound, taker(taken, kSize + 1), [&] { return ++steps > 0; }), expected);
        EXPECT_TRUE(taken->bytes.isEmpty());
        EXPECT_EQ(steps, 0);
    }
}
