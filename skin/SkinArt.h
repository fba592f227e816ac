#pragma once
// Every picture of the skin, by the name the client loads it by. Sizes follow the places the
// client paints them (see the comments at each picture in SkinArt.cpp).
#include <QImage>
#include <QString>
#include <QStringList>

class SkinArt {
public:
    // All names, sorted; the "IDB_..." bitmaps and the application icon "ICON_128".
    static QStringList Names();
    // The picture for a name; a null image for a name the skin does not know.
    static QImage Render(const QString& name);
};
