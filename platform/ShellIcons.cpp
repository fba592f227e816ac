/*
 * Finds icons by file name and caches them by MIME type in one process-wide list made on first
 * use. A type seen before returns its stored index; a new one has its icon looked up and appended
 * to the list.
 */
#include "ShellIcons.h"

#include "GbkText.h"
#include "ImageList.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>

namespace {

struct SmallIcons {
    ImageList list;
    QHash<QString, int> byType;
    SmallIcons() { list.Create(16, 16); }
};

SmallIcons& Icons() {
    static SmallIcons icons;
    return icons;
}

QIcon IconForType(const QMimeType& type) {
    QIcon icon = QIcon::fromTheme(type.iconName());
    // Falls back from the type's own icon to its generic one, then to the style's file picture.
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    return icon;
}

}  // namespace

namespace ShellIcons {

ImageList* SmallImageList() { return &Icons().list; }

int SmallIconIndex(const QByteArray& gbkFileName) {
    static const QMimeDatabase db;
    // Matching by extension alone never opens the file, which need not exist.
    const QMimeType type = db.mimeTypeForFile(GbkText::ToUnicode(gbkFileName), QMimeDatabase::MatchExtension);
    SmallIcons& icons = Icons();
    const QString key = type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
    if (auto it = icons.byType.constFind(key); it != icons.byType.constEnd()) return it.value();
    const int index = icons.list.Add(IconForType(type));
    // A failed addition is not remembered, so the next request tries again.
    if (index >= 0) icons.byType.insert(key, index);
    return index;
}

}  // namespace ShellIcons
