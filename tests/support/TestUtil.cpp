#include "TestUtil.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace testutil {

QImage ShownPixels(QWidget* w) {
    QWidget* top = w->window();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    QScreen* screen = top->screen();
    if (!screen) return QImage();
    return screen->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

QImage PixelsPaintedUnderneathToo(QWidget* w) {
    QWidget* top = w->window();
    std::vector<QWidget*> opaque;
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (child->testAttribute(Qt::WA_OpaquePaintEvent)) opaque.push_back(child);
    }
    for (QWidget* child : opaque) child->setAttribute(Qt::WA_OpaquePaintEvent, false);
    top->repaint();
    QImage shot = ShownPixels(w);
    for (QWidget* child : opaque) child->setAttribute(Qt::WA_OpaquePaintEvent, true);
    return shot;
}

QString RunDir() {
    const QString copy = qEnvironmentVariable("TARNWICK_TEST_RUN_DIR");
    return copy.isEmpty() ? QString::fromUtf8(TARNWICK_RUN_DIR) : copy;
}

QString SourceDir() {
    const QString copy = qEnvironmentVariable("TARNWICK_TEST_SOURCE_DIR");
    return copy.isEmpty() ? QString::fromUtf8(TARNWICK_SOURCE_DIR) : copy;
}

QString ArtefactDir() {
    QString dir = qEnvironmentVariable("TARNWICK_TEST_ARTEFACTS");
    if (dir.isEmpty()) dir = RunDir() + "/../test-artefacts";
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

namespace {

QPoint InTopLevel(QWidget* w, QPoint pos) {
    QCursor::setPos(w->mapToGlobal(pos));
    return w->mapTo(w->window(), pos);
}

}  // namespace

void SystemMouseMove(QWidget* w, QPoint pos) {
    QWindow* window = w->window()->windowHandle();
    QTest::mouseMove(window, InTopLevel(w, pos));
    QCoreApplication::processEvents();
}

void SystemDrag(QWidget* w, QPoint from, QPoint to, bool cancel) {
    QWindow* window = w->window()->windowHandle();
    QTimer::singleShot(0, window, [w, window, to, cancel] {
        const QPoint end = InTopLevel(w, to);
        QTest::mouseMove(window, end);
        if (cancel) QTest::keyClick(window, Qt::Key_Escape);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    });
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, InTopLevel(w, from));
    QCoreApplication::processEvents();
}

QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qsizetype i = 0; i < size; ++i) data[i] = char(gen.bounded(256));
    return data;
}

namespace {

// The runtime folders this process made; they go when it ends.
std::vector<std::string>& MadeRuntimeFolders() {
    static std::vector<std::string> folders;
    return folders;
}

void RemoveRuntimeFolders() {
    std::error_code ignored;
    for (const std::string& dir : MadeRuntimeFolders()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

void PrepareTestEnvironment() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // Made fresh (mode 0700, ours): a fixed name in a shared folder could be another user's.
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tarnwick-xdg-XXXXXX";
        if (!mkdtemp(dir.data())) return;  // Qt then warns and goes on without one
        if (MadeRuntimeFolders().empty()) std::atexit(RemoveRuntimeFolders);
        MadeRuntimeFolders().push_back(dir);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
}

}  // namespace testutil
