#pragma once
// Small helpers shared by the test suites.
#include <QByteArray>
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

// Writes `bytes` as the whole file at `path`; a file that cannot be opened fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);

// What every test program sets up before its QApplication: the offscreen platform unless one is
// chosen, and a private runtime folder when the session has none.
void PrepareTestEnvironment();

}  // namespace testutil
