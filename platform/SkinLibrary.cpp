#include "SkinLibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QResource>

#include <png.h>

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

// The picture's PNG bytes, straight from the resource: decoding them with libpng directly
// skips the image reader, whose first use in a process looks through every image plugin.
class PictureBytes {
public:
    explicit PictureBytes(const QByteArray& key)
        : m_resource(QLatin1Char(':') + kRoot + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1String(".png")) {
        if (!m_resource.isValid()) return;
        if (m_resource.compressionAlgorithm() == QResource::NoCompression) {
            m_data = m_resource.data();
            m_size = m_resource.size();
        } else {
            m_copy = m_resource.uncompressedData();
            m_data = reinterpret_cast<const uchar*>(m_copy.constData());
            m_size = m_copy.size();
        }
    }
    const uchar* data() const { return m_data; }
    size_t size() const { return size_t(m_size); }

private:
    QResource m_resource;
    QByteArray m_copy;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
};

// The same bound the image reader puts on one picture.
constexpr quint64 kMaxPictureBytes = quint64(256) << 20;

// Reads the header (every chunk before the pixels, checked as the decoder checks them).
bool BeginPng(const PictureBytes& bytes, png_image& image) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!bytes.data() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || quint64(image.width) * image.height * 4 > kMaxPictureBytes) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// 32-bit pixels as the painting code wants them: opaque pictures as RGB32, pictures with
// transparency (an alpha channel or a transparent colour) premultiplied.
QImage DecodePng(const PictureBytes& bytes) {
    png_image image;
    if (!BeginPng(bytes, image)) return QImage();
    const bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    QImage img(int(image.width), int(image.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull()) {
        png_image_free(&image);
        return QImage();
    }
    // A 32-bit pixel is B, G, R, A in memory; an opaque picture gets A = 255, as RGB32 needs.
    image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    if (!png_image_finish_read(&image, nullptr, img.bits(), png_int_32(img.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return QImage();
    }
    return alpha ? img.convertToFormat(QImage::Format_ARGB32_Premultiplied) : img;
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
    const QImage img = DecodePng(PictureBytes(key));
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
    png_image image;
    if (!BeginPng(PictureBytes(key), image)) return false;
    png_image_free(&image);
    return true;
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
