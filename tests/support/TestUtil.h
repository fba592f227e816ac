#pragma once
// Small helpers shared by the test suites.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QString>

#include <functional>

namespace testutil {

// Polls the event loop until pred() holds or the deadline passes; the QTRY_ way, no fixed sleeps.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Where tests may leave artefacts such as screenshots: under the build folder.
QString ArtefactDir();

}  // namespace testutil
