#pragma once
// The skin library: every bitmap the client paints with, by its "IDB_..." name. It stands in
// for loading the skin DLL and its bitmap resources; the pictures live in one Qt binary
// resource file (source/Skin.rcc beside the executable) made by the build.
//
// Pixel format: a bitmap comes back as QImage::Format_RGB32 (every pixel 0xFFRRGGBB, as a
// 24-bit bitmap would hold), so a transparent-colour blit can compare pixel & 0xFFFFFF with
// the key. Pictures that carry transparency (the application icon "ICON_128") come back as
// QImage::Format_ARGB32_Premultiplied.
//
// GUI thread or any thread: the calls are serialised internally.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class SkinLibrary {
public:
    // Registers the resource file; a skin already loaded is released first. False when the
    // file is missing or is not a resource file (nothing is loaded then).
    static bool Load(const QString& rccPath);
    // Releases the skin and drops every cached picture. Images handed out stay valid.
    static void Unload();
    static bool IsLoaded();

    // The named bitmap, decoded once and cached; a null image when no skin is loaded or the
    // skin has no such picture.
    static QImage Bitmap(const char* name);
    // Decodes the named bitmaps into the cache on a thread of its own, so that a window about
    // to be built finds them ready; a Bitmap call for one of them meanwhile waits for it.
    // Unload waits for the thread. The names must stay valid (string literals).
    static void DecodeAhead(QList<const char*> names);
    // Whether the skin has the named picture and its header reads as one, without decoding
    // it (what start-up checks before the login; the picture itself is decoded when used).
    static bool HasBitmap(const char* name);
    // Its size, or an invalid QSize when missing.
    static QSize BitmapSize(const char* name);

    // Tests: while one lives, the named bitmaps are missing from the skin, as from a skin made
    // without them. Scopes nest; the newest one decides.
    class ScopedMissing {
    public:
        explicit ScopedMissing(QList<QByteArray> names);
        ~ScopedMissing();
        ScopedMissing(const ScopedMissing&) = delete;
        ScopedMissing& operator=(const ScopedMissing&) = delete;

    private:
        QList<QByteArray> m_previous;
    };
};
