#include "Font.h"

#include "GbkText.h"

#include <QFontDatabase>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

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

const QString& WesternFamily() {
    static const QString family = [] {
        QString f = FirstInstalled({"Liberation Sans", "DejaVu Sans", "WenQuanYi Zen Hei"});
        return f.isEmpty() ? QStringLiteral("DejaVu Sans") : f;
    }();
    return family;
}

}  // namespace

QString Font::SubstituteFamily(const QString& face) {
    static const char* const chinese[] = {"宋体", "新宋体", "simsun", "nsimsun", "黑体", "simhei", "微软雅黑",
                                          "microsoft yahei", "楷体_gb2312", "楷体", "仿宋_gb2312", "仿宋"};
    static const char* const western[] = {"arial", "tahoma", "verdana", "ms sans serif", "ms shell dlg",
                                          "ms shell dlg 2", "system", "times new roman", "courier new"};
    const QString f = face.trimmed().toLower();
    if (f.isEmpty()) return ChineseFamily();
    for (const char* c : chinese) {
        if (f == QString::fromUtf8(c)) return ChineseFamily();
    }
    for (const char* w : western) {
        if (f == QString::fromUtf8(w)) return WesternFamily();
    }
    return face;  // an installed face is used as it is; fontconfig picks a fallback otherwise
}

QFont MakeFont(const QString& face, int heightPx, int weight, bool italic, bool underline) {
    QFont font(Font::SubstituteFamily(face));
    font.setPixelSize(std::max(1, std::abs(heightPx == 0 ? 12 : heightPx)));
    int w = weight <= 0 ? 400 : std::clamp(weight, 100, 900);
    font.setWeight(QFont::Weight(w));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferDefault);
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
