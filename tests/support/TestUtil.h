#pragma once
// Small helpers shared by the test suites.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QThread>
#include <QString>

#include <functional>
#include <string>

class QWidget;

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

// Where tests may leave artefacts such as screenshots: under the build folder, or in
// $TARNWICK_TEST_ARTEFACTS when set (a run as a user who may not write to the build folder).
QString ArtefactDir();

// The build's run folder (the programs and the files beside them) and the checkout, where the
// build left them, or the copies that $TARNWICK_TEST_RUN_DIR and $TARNWICK_TEST_SOURCE_DIR name
// (a run as a user who cannot reach the checkout).
QString RunDir();
QString SourceDir();

// The stand-in server's sample data in the checkout.
inline QString SampleDataDir() { return SourceDir() + QStringLiteral("/devserver/data"); }

// Writes `bytes` as the whole file at `path`; a file that cannot be opened fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);

// A mouse event of `type` at `pos` of `w` (its global position mapped from it), sent straight to
// `w`: `button` is the one that changed, `buttons` those held after it.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);

// The mouse as the window system moves it: the event goes to the widget's top-level window,
// which picks the receiver itself (the widget under the mouse, or the one holding the mouse
// since a press), as a user's mouse does. `pos` is in w's coordinates; the cursor follows.
void SystemMouseMove(QWidget* w, QPoint pos);
// A left-button drag from `from` to `to` (w's coordinates) through the top-level window. The
// press may start a loop of its own (a splitter's band): the move, Esc when `cancel`, and the
// release are delivered from inside it.
void SystemDrag(QWidget* w, QPoint from, QPoint to, bool cancel = false);

// The window system's close of the top-level `window` (its close button, Alt+F4, a taskbar's
// Close), delivered as the window system delivers it; true when the window took it.
bool SystemClose(QWidget* window);

// What the screen shows of `w` now: its area of its window's last flushed pixels (Qt's own
// painting path, where QWidget::grab renders afresh). Pending updates are painted first.
QImage ShownPixels(QWidget* w);

// The same area painted anew with no widget of the window declared opaque: every parent paints
// beneath its children first, as Qt does without the declaration. The declarations are restored.
QImage PixelsPaintedUnderneathToo(QWidget* w);

// `size` bytes of noise, the same for the same seed.
QByteArray RandomBytes(qsizetype size, quint32 seed);

// A folder of this process alone: made fresh under `under` (else $TMPDIR or /tmp) as
// <prefix>-XXXXXX (mode 0700) and removed when the process ends, however it ends (a watcher
// started with it removes it after a kill too, and nothing else of that name). Empty when it
// cannot be made.
std::string PrivateFolder(const char* prefix, const char* under = nullptr);

// What every test program sets up before its QApplication: the offscreen platform unless one is
// chosen, the suite's own fonts (FONTCONFIG_FILE: tests/support/fonts.conf), and a private
// folder of the process (`PrivateFolder`) that holds the temporary files ($TMPDIR) and the
// runtime folder when the session has none (XDG_RUNTIME_DIR, mode 0700).
void PrepareTestEnvironment();

// Sets an environment variable for one test (unsets it for a null value), then puts it back.
class EnvGuard {
public:
    EnvGuard(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) qunsetenv(name); else qputenv(name, QFile::encodeName(value));
    }
    ~EnvGuard() {
        if (m_had) qputenv(m_name, m_old); else qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

}  // namespace testutil
