#include "SkinLibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QResource>

#include <thread>
#include <utility>

namespace {

// Mounted under a root of its own, so skin names cannot collide with other resources.
const QString kRoot = QStringLiteral("/tarnwick-skin");

struct State {
    QMutex mutex;
    QString path;  // registered file; empty when nothing is loaded
    QHash<QByteArray, QImage> cache;
    QList<QByteArray> missing;  // names a test takes out of the skin
    QMutex aheadMutex;  // the decoding thread, started and joined outside `mutex`
    std::thread ahead;

    ~State() { JoinAhead(); }

    void JoinAhead() {
        QMutexLocker lock(&aheadMutex);
        if (ahead.joinable()) ahead.join();
    }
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

// Names are plain identifiers; anything else cannot name a picture of the skin.
bool IsPictureName(const QByteArray& key) {
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Runs `use` with a reader on the named picture. The format is named and guessing is off:
// otherwise the reader loads and asks every image plugin before it takes its own PNG reader.
template <class Use>
void ReaderFor(const QByteArray& key, Use use) {
    QImageReader reader(QLatin1Char(':') + kRoot + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1String(".png"),
                        "png");
    reader.setAutoDetectImageFormat(false);
    use(reader);
}

}  // namespace

bool SkinLibrary::Load(const QString& rccPath) {
    State& s = S();
    s.JoinAhead();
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
    s.JoinAhead();
    QMutexLocker lock(&s.mutex);
    UnloadLocked(s);
}

void SkinLibrary::DecodeAhead(QList<const char*> names) {
    State& s = S();
    QMutexLocker lock(&s.aheadMutex);
    if (s.ahead.joinable()) s.ahead.join();
    s.ahead = std::thread([names = std::move(names)] {
        for (const char* name : names) Bitmap(name);
    });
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
    if (!IsPictureName(key)) return QImage();
    QImage img;
    ReaderFor(key, [&](QImageReader& reader) {
        if (reader.canRead()) img = reader.read();
    });
    if (!img.isNull()) {
        img = img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    : img.convertToFormat(QImage::Format_RGB32);
    }
    s.cache.insert(key, img);
    return img;
}

bool SkinLibrary::HasBitmap(const char* name) {
    if (!name || !*name) return false;
    State& s = S();
    QMutexLocker lock(&s.mutex);
    if (s.path.isEmpty()) return false;
    const QByteArray key(name);
    if (s.missing.contains(key) || !IsPictureName(key)) return false;
    const auto it = s.cache.constFind(key);
    if (it != s.cache.constEnd()) return !it.value().isNull();
    bool readable = false;
    ReaderFor(key, [&](QImageReader& reader) { readable = reader.canRead() && reader.size().isValid(); });
    return readable;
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
