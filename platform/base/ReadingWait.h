#pragma once
// Waiting on the application's thread for a reading the clerk may end: a workbook that the sheet
// reader reads, a picked file read on a thread of its own. The wait turns the event loop and keeps
// the user's input for later; once the reading has taken more than a moment it shows the box the
// client installs (SetBox: a small dialog with the progress and 取消), which takes the user's
// input for itself alone while it shows. The box's 取消 (Esc, its close button) ends the wait at
// once, as cancelled: the reading then ends what it started and keeps nothing. Without a box (a
// program without the client's windows) the wait only turns the loop.
//
// A reading tells the wait of its end with Over (from the application's thread), which ends the
// box if it shows; what it read so far is asked from `progress` while the box shows.
#include <QtGlobal>

#include <functional>
#include <memory>

class QEventLoop;
class QObject;

class ReadingWait {
public:
    enum class Kind {
        Workbook,  // counts records
        File,      // counts bytes of a known size
    };
    struct Count {
        qint64 done = 0;
        qint64 total = 0;  // 0 when not known
    };
    // A reading shows its box once it has lasted this long.
    static constexpr int kMomentMs = 400;
    // The moment in use: kMomentMs, or what a test sets (a negative value: the box never shows;
    // ClearMomentOverride goes back to kMomentMs).
    static int MomentMs();
    static void SetMomentOverride(int ms);
    static void ClearMomentOverride();

    // The box, run modally over the active window while the reading goes on: it returns true
    // when the clerk ended the reading, false when the reading ended it (Over) or when it could
    // not be shown. The client installs it once; an empty function removes it.
    using Box = std::function<bool(ReadingWait&)>;
    static void SetBox(Box box);
    static bool HasBox();

    ReadingWait(Kind kind, std::function<Count()> progress);
    ~ReadingWait();
    ReadingWait(const ReadingWait&) = delete;
    ReadingWait& operator=(const ReadingWait&) = delete;

    Kind GetKind() const { return m_kind; }
    Count Progress() const { return m_progress ? m_progress() : Count{}; }

    // Turns the event loop until Over; false when the clerk ended the reading first.
    bool Run();
    // The reading is over: Run returns, and the box ends.
    void Over();
    bool IsOver() const { return m_over; }
    // Whether the box showed during this wait.
    bool BoxShown() const { return m_boxShown; }
    // The box while it shows: what ends it when the reading is over (cleared with an empty one).
    void SetBoxEnd(std::function<void()> end) { m_boxEnd = std::move(end); }
    // An object that lives as long as the wait: a call queued to it from another thread is
    // dropped once the wait is gone.
    QObject* Context() const { return m_context.get(); }

private:
    Kind m_kind;
    std::function<Count()> m_progress;
    std::function<void()> m_boxEnd;
    std::unique_ptr<QObject> m_context;
    QEventLoop* m_loop = nullptr;
    bool m_over = false;
    bool m_boxShown = false;
};
