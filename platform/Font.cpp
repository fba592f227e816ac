#include "Font.h"

#include "GbkText.h"
#include "WritablePages.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Reading fontconfig's configuration and caches is most of what a first font costs. Fontconfig
// sets its configuration up thread-safely, so a lookup that comes early only repeats the work.
// A lookup waits for the work, not for the thread's exit: a thread's teardown (its malloc arena,
// its stack given back) takes up to a millisecond more.
class ConfigurationLoader {
public:
    // Not under the mutex: the thread takes it to report that it is done.
    ~ConfigurationLoader() {
        if (m_thread.joinable()) m_thread.join();
    }

    void Start() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_started) return;
        m_started = true;
        m_thread = std::thread([this] {
            // Fontconfig's configuration takes about 1 MB in small allocations, each new page of
            // this thread's heap otherwise a fault of its own.
            WritablePages::WarmThreadHeap(1 << 20);
            FcInit();
            // Face names arrive in GBK: the first one would otherwise load iconv's GBK module on
            // the GUI thread.
            GbkText::ToUnicode(QByteArrayLiteral("0"));
            {
                std::lock_guard<std::mutex> done(m_mutex);
                m_loaded = true;
            }
            m_loadedChanged.notify_all();
        });
        m_pending.store(true, std::memory_order_release);
    }

    void Await() {
        if (!m_pending.load(std::memory_order_acquire)) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_loadedChanged.wait(lock, [this] { return m_loaded; });
        m_pending.store(false, std::memory_order_release);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_loadedChanged;
    std::thread m_thread;
    std::atomic<bool> m_pending{false};
    bool m_started = false;
    bool m_loaded = false;
};

ConfigurationLoader& Configuration() {
    static ConfigurationLoader loader;
    return loader;
}

QString FirstInstalled(std::initializer_list<const char*> families) {
    const QStringList installed = QFontDatabase::families();
    for (const char* f : families) {
        if (installed.contains(QString::fromUtf8(f), Qt::CaseInsensitive)) return QString::fromUtf8(f);
    }
    return QString();
}

const QString& ChineseFamily() {
    static const QString family = [] {
        QString f = FirstInstalled({"WenQuanYi Zen Hei", "Noto Sans CJK SC", "AR PL UMing CN"});
        return f.isEmpty() ? QStringLiteral("WenQuanYi Zen Hei") : f;
    }();
    return family;
}

// The face for the Song faces the templates name (宋体, 新宋体). Their layouts were made for
// half-width glyphs of 6 px at 12 px, so of the installed Song faces the one whose digits come
// closest wins; the CJK sans face stands in when none is installed.
const QString& SongFamily() {
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        QStringList candidates;
        for (const char* name : {"AR PL UMing CN", "AR PL SungtiL GB", "Noto Serif CJK SC"}) {
            if (installed.contains(QString::fromUtf8(name), Qt::CaseInsensitive)) candidates << QString::fromUtf8(name);
        }
        QString best;
        int bestDistance = 0;
        for (const QString& f : candidates) {
            QFont font(f);
            font.setPixelSize(12);
            font.setWeight(QFont::Normal);
            // Measured as a 12 px Song face is drawn (from its bitmaps), which is also the font
            // the first dialog asks for: the face is loaded once for both.
            font.setStyleStrategy(QFont::NoAntialias);
            const QFontMetrics metrics(font);
            // A face without the common Chinese glyphs is no stand-in for 宋体.
            if (!metrics.inFont(QChar(0x5B8B)) || !metrics.inFont(QChar(0x4F53))) continue;
            // A lone candidate needs no measuring.
            if (candidates.size() == 1) return f;
            const int distance = std::abs(metrics.horizontalAdvance(QStringLiteral("0123456789")) - 60);
            if (best.isEmpty() || distance < bestDistance) {
                best = f;
                bestDistance = distance;
            }
        }
        return best.isEmpty() ? ChineseFamily() : best;
    }();
    return family;
}

// The sizes up to which the Song faces are drawn from their bitmaps.
constexpr int kSongBitmapMax = 16;

const QString& WesternFamily() {
    static const QString family = [] {
        QString f = FirstInstalled({"Liberation Sans", "DejaVu Sans", "WenQuanYi Zen Hei"});
        return f.isEmpty() ? QStringLiteral("DejaVu Sans") : f;
    }();
    return family;
}

}  // namespace

void Font::LoadConfigurationInBackground() { Configuration().Start(); }

Font::ApplicationFontLoan::ApplicationFontLoan(const QFont& font) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    m_own = QGuiApplication::font();
    // Underlined the other way it has the same engines, but is not the parent's font: a new child
    // starts from a font unlike its parent's and so takes the parent's as it always does.
    QFont lent = font;
    lent.setUnderline(!font.underline());
    if (lent == m_own) return;
    QGuiApplication::setFont(lent);
    m_lent = true;
}

Font::ApplicationFontLoan::~ApplicationFontLoan() {
    if (!m_lent) return;
    QGuiApplication::setFont(m_own);
}

QString Font::SubstituteFamily(const QString& face) {
    Configuration().Await();
    static const char* const song[] = {"宋体", "新宋体", "simsun", "nsimsun"};
    static const char* const chinese[] = {"黑体", "simhei", "微软雅黑", "microsoft yahei", "楷体_gb2312", "楷体", "仿宋_gb2312", "仿宋"};
    static const char* const western[] = {"arial", "tahoma", "verdana", "ms sans serif", "ms shell dlg",
                                          "ms shell dlg 2", "system", "times new roman", "courier new"};
    const QString f = face.trimmed().toLower();
    if (f.isEmpty()) return ChineseFamily();
    for (const char* c : song) {
        if (f == QString::fromUtf8(c)) return SongFamily();
    }
    for (const char* c : chinese) {
        if (f == QString::fromUtf8(c)) return ChineseFamily();
    }
    for (const char* w : western) {
        if (f == QString::fromUtf8(w)) return WesternFamily();
    }
    return face;  // an installed face is used as it is; fontconfig picks a fallback otherwise
}

QStringList Font::OfferedFaces() {
    return {QStringLiteral("Arial"),           QStringLiteral("Courier New"), QStringLiteral("Tahoma"),
            QStringLiteral("Times New Roman"), QStringLiteral("Verdana"),     QStringLiteral("仿宋_GB2312"),
            QStringLiteral("宋体"),            QStringLiteral("新宋体"),      QStringLiteral("楷体_GB2312"),
            QStringLiteral("黑体")};
}

QFont MakeFont(const QString& face, int heightPx, int weight, bool italic, bool underline) {
    QFont font(Font::SubstituteFamily(face));
    // Heights come from settings and the server's rows; the font engines' own arithmetic
    // overflows long before the largest int, and no screen shows a taller glyph.
    const int64_t px = heightPx == 0 ? 12 : std::abs(int64_t(heightPx));
    font.setPixelSize(int(std::clamp<int64_t>(px, 1, Font::kMaxPixelHeight)));
    int w = weight <= 0 ? 400 : std::clamp(weight, 100, 900);
    font.setWeight(QFont::Weight(w));
    font.setItalic(italic);
    font.setUnderline(underline);
    // The original face draws its small sizes from bitmaps, black strokes one pixel wide; the
    // Song stand-in carries bitmaps of its own there, which smoothing would only grey.
    const bool smallSong = font.family() == SongFamily() && SongFamily() != ChineseFamily() && font.pixelSize() <= kSongBitmapMax;
    font.setStyleStrategy(smallSong ? QFont::NoAntialias : QFont::PreferDefault);
    return font;
}

BOOL Font::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                      BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                      BYTE quality, BYTE pitchAndFamily, const QByteArray& faceGbk) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    const QByteArray face = GbkText::CutToBytes(faceGbk, int(sizeof(lf.lfFaceName)) - 1);
    std::memcpy(lf.lfFaceName, face.constData(), size_t(face.size()));
    return CreateFontIndirect(lf);
}

BOOL Font::CreateFontIndirect(const LOGFONT& lf) {
    m_lf = lf;
    m_lf.lfFaceName[sizeof(m_lf.lfFaceName) - 1] = '\0';
    const QString face = GbkText::ToUnicode(QByteArray(m_lf.lfFaceName));
    m_font = MakeFont(face, lf.lfHeight, lf.lfWeight, lf.lfItalic != 0, lf.lfUnderline != 0);
    m_font.setStrikeOut(lf.lfStrikeOut != 0);
    m_created = true;
    return TRUE;
}

BOOL Font::GetLogFont(LOGFONT* lf) const {
    if (!m_created || !lf) return FALSE;
    *lf = m_lf;
    return TRUE;
}

void Font::DeleteObject() {
    m_created = false;
    m_font = QFont();
    m_lf = LOGFONT();
}
