/*
 * Moves the chat's fonts, colours and shields between the settings file and the set the chat rooms
 * draw with. Read turns the file into plain Values through Describe, and Write stores such Values
 * under the same keys. Load takes what Read gives and makes real fonts of it through MakeFont,
 * which a font maker set beforehand can replace. Values written to the file reach a set only with
 * its next Load.
 */
#include "ChatSettings.h"

#include "AppPaths.h"
#include "GbkText.h"
#include "IniProfile.h"

#include <cstring>

namespace {

ChatSettings::FontMaker& Maker() {
    static ChatSettings::FontMaker maker;
    return maker;
}

QByteArray Key(const char* name, int k) { return QByteArray(name) + QByteArray::number(k); }

}  // namespace

QString ChatSettings::FilePath() { return AppPaths::SourceFile(QStringLiteral("chat.htm")); }

LOGFONT ChatSettings::Describe(const QByteArray& face, int height, int bold, int underline, int italic) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = bold > 0 ? 700 : 400;
    lf.lfItalic = italic != 0 ? 1 : 0;
    lf.lfUnderline = underline != 0 ? 1 : 0;
    lf.lfStrikeOut = 0;
    lf.lfCharSet = 0;
    // One byte of the face name array is left for the terminator, and the cut falls at a whole
    // character.
    const QByteArray cut = GbkText::CutToBytes(face, int(sizeof(lf.lfFaceName)) - 1);
    std::memcpy(lf.lfFaceName, cut.constData(), size_t(cut.size()));
    return lf;
}

ChatSettings::Values ChatSettings::Read(const QString& path) {
    static const QByteArray kDefaultFace = GbkText::FromUtf8("宋体");
    Values v;
    for (int k = 0; k < kSlots; ++k) {
        const QByteArray face = IniProfile::GetPrivateProfileString("Font", Key("name", k), kDefaultFace,
                                                                    kNameBuffer, path);
        const int height = IniProfile::GetPrivateProfileInt("Font", Key("height", k), 12, path);
        const int bold = IniProfile::GetPrivateProfileInt("Font", Key("bold", k), 0, path);
        const int underline = IniProfile::GetPrivateProfileInt("Font", Key("underline", k), 0, path);
        const int italic = IniProfile::GetPrivateProfileInt("Font", Key("italy", k), 0, path);
        v.fonts[size_t(k)] = Describe(face, height, bold, underline, italic);
        v.colors[size_t(k)] = COLORREF(IniProfile::GetPrivateProfileInt("Color", Key("color", k), 0, path));
    }
    v.shieldNormal = IniProfile::GetPrivateProfileInt("Shield", "normal", 0, path) != 0;
    v.shieldPrivate = IniProfile::GetPrivateProfileInt("Shield", "secret", 0, path) != 0;
    return v;
}

bool ChatSettings::Write(const Values& values, const QString& path) {
    bool ok = true;
    auto put = [&](const char* section, const QByteArray& key, const QByteArray& value) {
        // The write stands before "&& ok" so that it runs even after an earlier key has failed;
        // with the operands swapped, the first failure would skip all later keys.
        ok = IniProfile::WritePrivateProfileString(section, key, value, path) && ok;
    };
    for (int k = 0; k < kSlots; ++k) {
        const LOGFONT& lf = values.fonts[size_t(k)];
        put("Font", Key("name", k), QByteArray(lf.lfFaceName, int(strnlen(lf.lfFaceName, sizeof(lf.lfFaceName)))));
        put("Font", Key("height", k), QByteArray::number(lf.lfHeight));
        // Only a weight of exactly 700 counts as bold: 600 is stored as 0 and comes back from
        // Describe as 400.
        put("Font", Key("bold", k), lf.lfWeight == 700 ? "1" : "0");
        put("Font", Key("underline", k), lf.lfUnderline ? "1" : "0");
        put("Font", Key("italy", k), lf.lfItalic ? "1" : "0");
        put("color", Key("color", k), QByteArray::number(qlonglong(values.colors[size_t(k)])));
    }
    put("Shield", "normal", values.shieldNormal ? "1" : "0");
    put("Shield", "secret", values.shieldPrivate ? "1" : "0");
    return ok;
}

ChatSettings& ChatSettings::Shared() {
    static ChatSettings shared;
    return shared;
}

void ChatSettings::SetFontMaker(FontMaker maker) { Maker() = std::move(maker); }

BOOL ChatSettings::MakeFont(Font& font, const LOGFONT& lf) {
    if (Maker()) return Maker()(font, lf);
    return font.CreateFontIndirect(lf);
}

BOOL ChatSettings::Load(const QString& path) {
    const Values v = Read(path);
    m_colors = v.colors;
    m_shieldNormal = v.shieldNormal;
    m_shieldPrivate = v.shieldPrivate;
    // The new fonts are made in a local array, so that an early return drops the ones already made
    // and m_fonts is assigned only after the last one succeeded.
    std::array<Font, kSlots> fresh;
    for (int k = 0; k < kSlots; ++k) {
        if (!MakeFont(fresh[size_t(k)], v.fonts[size_t(k)])) return FALSE;
    }
    m_fonts = fresh;
    return TRUE;
}
