#include "LauncherSettings.h"

#include <QFile>

namespace {

// Profile lookup with the Windows rules: sections and keys match case-insensitively, blanks
// around names and values do not count, the first matching key wins.
QByteArray ProfileString(const QString& path, const QByteArray& section, const QByteArray& key,
                         const QByteArray& fallback) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fallback;
    const QByteArray wantSection = section.toLower();
    const QByteArray wantKey = key.toLower();
    bool inSection = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            inSection = close > 0 && line.mid(1, close - 1).trimmed().toLower() == wantSection;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        if (line.left(eq).trimmed().toLower() != wantKey) continue;
        QByteArray value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"')) ||
                                  (value.startsWith('\'') && value.endsWith('\''))))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return fallback;
}

}  // namespace

QByteArray LauncherSettings::UpdateBaseAddress(const QString& appFolder) {
    return ProfileString(appFolder + QLatin1Char('/') + QLatin1String(kFileName), kSection, kKey,
                         kDefaultAddress);
}
