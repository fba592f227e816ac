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

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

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
