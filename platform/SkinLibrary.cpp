#include "SkinLibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QResource>

#include <utility>

namespace {

// Mounted under a root of its own, so skin names cannot collide with other resources.
const QString kRoot = QStringLiteral("/tarnwick-skin");

struct State {
    QMutex mutex;
    QString path;  // registered file; empty when nothing is loaded
    QHash<QByteArray, QImage> cache;
    QList<QByteArray> missing;  // names a test takes out of the skin
};

State& S() {
    static State s;
    return s;
}

void UnloadLocked(State& s) {
    if (!s.path.isEmpty()) QResource::unregisterResource(s.path, kRoot);
    s.path.clear();
    s.cache.clear();
}

}  // namespace

bool SkinLibrary::Load(const QString& rccPath) {
    State& s = S();
    QMutexLocker lock(&s.mutex);
    UnloadLocked(s);
    QFileInfo fi(rccPath);
    if (!fi.isFile()) return false;
    QString abs = fi.absoluteFilePath();
    if (!QResource::registerResource(abs, kRoot)) return false;
    s.path = abs;
    return true;
}

void SkinLibrary::Unload() {
    State& s = S();
    QMutexLocker lock(&s.mutex);
    UnloadLocked(s);
}

bool SkinLibrary::IsLoaded() {
    State& s = S();
    QMutexLocker lock(&s.mutex);
    return !s.path.isEmpty();
}

QImage SkinLibrary::Bitmap(const char* name) {
    if (!name || !*name) return QImage();
    State& s = S();
    QMutexLocker lock(&s.mutex);
    if (s.path.isEmpty()) return QImage();
    QByteArray key(name);
    if (s.missing.contains(key)) return QImage();
    auto it = s.cache.constFind(key);
    if (it != s.cache.constEnd()) return it.value();
    // Names are plain identifiers; anything else cannot name a picture of the skin.
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return QImage();
    }
    QImage img;
    // The format is named so that the reader does not load every image plugin to guess it.
    QImageReader reader(QLatin1Char(':') + kRoot + QLatin1Char('/') + QString::fromLatin1(key) +
                            QLatin1String(".png"),
                        "png");
    if (reader.canRead()) img = reader.read();
    if (!img.isNull()) {
        img = img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    : img.convertToFormat(QImage::Format_RGB32);
    }
    s.cache.insert(key, img);
    return img;
}

QSize SkinLibrary::BitmapSize(const char* name) {
    QImage img = Bitmap(name);
    return img.isNull() ? QSize() : img.size();
}

SkinLibrary::ScopedMissing::ScopedMissing(QList<QByteArray> names) {
    State& s = S();
    QMutexLocker lock(&s.mutex);
    m_previous = std::exchange(s.missing, std::move(names));
}

SkinLibrary::ScopedMissing::~ScopedMissing() {
    State& s = S();
    QMutexLocker lock(&s.mutex);
    s.missing = std::move(m_previous);
}
