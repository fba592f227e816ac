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
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: skin_generator <output folder> [--omit NAME]...\n");
    return 2;
}

bool WritePng(const QImage& img, const QString& path) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&out, "png");
    writer.setCompression(100);  // 0-100 in Qt 6: maximum zlib effort
    if (!writer.write(img)) return false;
    return out.commit();
}

}  // namespace

int main(int argc, char** argv) {
    // A build step has no display: paint offscreen, with fonts from fontconfig.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/tarnwick-xdg-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir));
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
