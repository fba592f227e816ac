/*
 * Turns a nested event loop until Over sets m_over or the installed box reports a cancel. Run
 * starts in its own loop and, once the moment timer fires, hands over to the box's; m_loop and
 * m_boxEnd tell Over which one to stop. The box and the moment override are shared by the whole
 * process.
 */
#include "ReadingWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace {

ReadingWait::Box& InstalledBox() {
    static ReadingWait::Box box;
    return box;
}

struct MomentSetting {
    bool overridden = false;
    int ms = ReadingWait::kMomentMs;
};

MomentSetting& Moment() {
    static MomentSetting moment;
    return moment;
}

}  // namespace

int ReadingWait::MomentMs() { return Moment().overridden ? Moment().ms : kMomentMs; }

void ReadingWait::SetMomentOverride(int ms) { Moment() = {true, ms}; }

void ReadingWait::ClearMomentOverride() { Moment() = {}; }

void ReadingWait::SetBox(Box box) { InstalledBox() = std::move(box); }

bool ReadingWait::HasBox() { return bool(InstalledBox()); }

ReadingWait::ReadingWait(Kind kind, std::function<Count()> progress)
    : m_kind(kind), m_progress(std::move(progress)), m_context(std::make_unique<QObject>()) {}

ReadingWait::~ReadingWait() = default;

bool ReadingWait::Run() {
    QEventLoop loop;
    m_loop = &loop;
    QTimer moment;
    moment.setSingleShot(true);
    const int momentMs = MomentMs();
    bool momentPassed = false;
    QObject::connect(&moment, &QTimer::timeout, &loop, [&] {
        momentPassed = true;
        loop.quit();
    });
    // Decided once per Run: with a negative moment or no box yet, a box installed later does not
    // show in this wait.
    if (momentMs >= 0 && HasBox()) moment.start(momentMs);
    bool cancelled = false;
    while (!m_over) {
        if (momentPassed && !m_boxShown) {
            // The box runs its own loop, in which the reading goes on; a copy, since the box
            // may be replaced meanwhile.
            m_boxShown = true;
            const Box box = InstalledBox();
            m_loop = nullptr;
            const bool ended = box && box(*this);
            m_boxEnd = {};
            m_loop = &loop;
            // An Over that came while the box was closing wins over the cancel. A box that returns
            // false early leaves the wait turning without it, since m_boxShown stays set.
            if (ended && !m_over) {
                cancelled = true;
                break;
            }
            continue;
        }
        // The user's input waits: nothing the user does starts while the reading goes on.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (QCoreApplication::closingDown()) break;
    }
    m_loop = nullptr;
    return !cancelled;
}

void ReadingWait::Over() {
    // Over before Run is fine: the loop is skipped and Run returns true.
    if (m_over) return;
    m_over = true;
    if (m_loop) m_loop->quit();
    if (m_boxEnd) m_boxEnd();
}
