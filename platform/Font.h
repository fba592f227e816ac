#pragma once
// Fonts by face, height and weight. The faces the templates and settings name are Windows faces
// that this machine lacks: "宋体" and "新宋体" become the installed Song face whose half-width
// glyphs come closest to the original's 6 px at 12 px (AR PL UMing), the other Chinese faces
// WenQuanYi Zen Hei, "arial" and the Western UI faces a sans-serif face that is installed
// (Liberation Sans or DejaVu Sans).
// Heights are pixels (the sign of a LOGFONT height is ignored); weights are 100..900, 0 is 400.
#include "WinTypes.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

// A ready QFont for the face (what the user sees, e.g. "宋体"), height in pixels and weight.
QFont MakeFont(const QString& face, int heightPx, int weight, bool italic = false, bool underline = false);

class Font {
public:
    Font() = default;

    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const QByteArray& faceGbk);
    BOOL CreateFontIndirect(const LOGFONT& lf);
    // The description the font was made from (face name as given).
    BOOL GetLogFont(LOGFONT* lf) const;
    void DeleteObject();
    bool IsNull() const { return !m_created; }
    const QFont& GetQFont() const { return m_font; }

    // Heights beyond this are drawn at it.
    static constexpr int kMaxPixelHeight = 2048;

    // The installed family that stands in for a Windows face.
    static QString SubstituteFamily(const QString& face);
    // The Windows faces the font chooser offers, as Windows spells them: the faces every clerk's
    // machine has under that name, each drawn here with its stand-in.
    static QStringList OfferedFaces();

    // Starts reading the system's font configuration on a thread of its own, so that it overlaps
    // the rest of start-up instead of delaying the first dialog; the first font lookup waits for
    // it. Called once, early in main, after the environment is set.
    static void LoadConfigurationInBackground();

    // Qt lays a new line edit's empty text out once in the application font, before the edit
    // takes the font of its parent. While a loan lives, the application font draws with the
    // engines of the font given (the parent's), so that first layout uses engines the window
    // needs anyway instead of making some for a font nothing shows. A child widget made meanwhile
    // ends with the font, resolve mask and font-change event it gets otherwise (a window would
    // keep the lent font: make none meanwhile), and the application font is given back as it was.
    class ApplicationFontLoan {
    public:
        explicit ApplicationFontLoan(const QFont& font);
        ~ApplicationFontLoan();
        ApplicationFontLoan(const ApplicationFontLoan&) = delete;
        ApplicationFontLoan& operator=(const ApplicationFontLoan&) = delete;

    private:
        QFont m_own;
        bool m_lent = false;
    };

private:
    QFont m_font;
    LOGFONT m_lf;
    bool m_created = false;
};
