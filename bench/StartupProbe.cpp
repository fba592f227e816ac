// Preloaded (LD_PRELOAD) into a Qt program by the start-up benchmark: when the first top-level
// window whose title is $TARNWICK_PROBE_TITLE (any title when unset) has been painted, it
// prints the monotonic clock in nanoseconds to stdout and ends the process at once. The
// program itself needs no hook, and the bare dialog and the client are measured the same way.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

class PaintProbe : public QObject {
public:
    explicit PaintProbe(QObject* parent) : QObject(parent) {
        const char* title = std::getenv("TARNWICK_PROBE_TITLE");
        if (title) m_title = QString::fromUtf8(title);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && (m_title.isEmpty() || w->windowTitle() == m_title)) {
                m_done = true;
                // Right after this paint has finished.
                QTimer::singleShot(0, [] {
                    timespec ts;
                    clock_gettime(CLOCK_MONOTONIC, &ts);
                    std::printf("shown %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
                    std::fflush(stdout);
                    _exit(0);
                });
            }
        }
        return false;
    }

private:
    QString m_title;
    bool m_done = false;
};

void InstallProbe() {
    QCoreApplication::instance()->installEventFilter(new PaintProbe(QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
