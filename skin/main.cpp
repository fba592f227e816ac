// skin_generator: draws every picture of the skin into a folder and writes the .qrc that packs
// them. Run by the build; the output depends only on this program and the installed fonts.
//
//   skin_generator <output folder> [--omit NAME]...
//
// Writes <folder>/<NAME>.png for every name not omitted and <folder>/Skin.qrc listing them.
// Omitting names makes deliberately incomplete skins for tests.
#include "SkinArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <zlib.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: skin_generator <output folder> [--omit NAME]...\n");
    return 2;
}

void AppendChunk(QByteArray* png, const char type[4], const QByteArray& data) {
    const auto put32 = [png](uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        png->append(b, 4);
    };
    put32(uint32_t(data.size()));
    const int at = int(png->size());
    png->append(type, 4);
    png->append(data);
    put32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png->constData() + at), uInt(data.size() + 4))));
}

// Every row is stored unfiltered. Qt's own writer picks Paeth and Up filters row by row, which
// for this flat, hard-edged art compresses no better and makes each picture several times
// dearer to decode, and the login background is decoded before the client's first paint.
bool WritePng(const QImage& source, const QString& path) {
    const bool alpha = source.hasAlphaChannel();
    const QImage img = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int rowBytes = img.width() * (alpha ? 4 : 3);
    QByteArray raw;
    raw.reserve((rowBytes + 1) * img.height());
    for (int y = 0; y < img.height(); ++y) {
        raw.append('\0');  // filter type None
        raw.append(reinterpret_cast<const char*>(img.constScanLine(y)), rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(int(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                  uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    packed.truncate(int(packedSize));

    QByteArray header(13, '\0');
    const uint32_t w = uint32_t(img.width()), h = uint32_t(img.height());
    for (int i = 0; i < 4; ++i) {
        header[i] = char(w >> (24 - 8 * i));
        header[4 + i] = char(h >> (24 - 8 * i));
    }
    header[8] = 8;                // bits per sample
    header[9] = alpha ? 6 : 2;    // RGBA or RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(&png, "IHDR", header);
    AppendChunk(&png, "IDAT", packed);
    AppendChunk(&png, "IEND", QByteArray());

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(png);
    return out.commit();
}

}  // namespace

int main(int argc, char** argv) {
    // A build step has no display: paint offscreen, with fonts from fontconfig.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder made fresh (a fixed name under /tmp could be another user's); it
    // outlives the application object and goes at the end.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace(QDir::tempPath() + QStringLiteral("/tarnwick-xdg-XXXXXX"));
        if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return Usage();
    QString outDir = args.takeFirst();
    QSet<QString> omit;
    while (!args.isEmpty()) {
        QString a = args.takeFirst();
        if (a == QLatin1String("--omit") && !args.isEmpty()) omit.insert(args.takeFirst());
        else return Usage();
    }
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "skin_generator: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    QStringList written;
    for (const QString& name : SkinArt::Names()) {
        if (omit.contains(name)) {
            QFile::remove(QDir(outDir).filePath(name + ".png"));
            continue;
        }
        QImage img = SkinArt::Render(name);
        if (img.isNull() || !WritePng(img, QDir(outDir).filePath(name + ".png"))) {
            std::fprintf(stderr, "skin_generator: cannot write %s\n", qPrintable(name));
            return 1;
        }
        written << name;
    }

    QByteArray qrc;
    qrc += "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& name : written) qrc += "  <file>" + name.toUtf8() + ".png</file>\n";
    qrc += "</qresource>\n</RCC>\n";
    QSaveFile out(QDir(outDir).filePath("Skin.qrc"));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(qrc);
    return out.commit() ? 0 : 1;
}
