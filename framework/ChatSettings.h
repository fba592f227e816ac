#pragma once
// The chat's four display slots (font and colour each) and its two shields, kept in
// "source/chat.htm" and shared by every chat room of the client:
//   [Font]   name0-3 (default 宋体), height0-3 (12), bold0-3 (>0: weight 700), underline0-3, italy0-3
//   [Shield] normal, secret
//   [Color]  color0-3 (COLORREF as a decimal number, default 0)
// Slot 0 "管理员字体", 1 "普通聊天字体", 2 "我对他人说话", 3 "他人对我说话".
//
// Load builds all four new fonts before it touches the ones in use and swaps them in only
// when every one was made, so a failed reload leaves the chat with a complete set.
#include "Font.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

class ChatSettings {
public:
    static constexpr int kSlots = 4;
    static constexpr int kNameBuffer = 49;  // a face name holds up to 48 characters

    // What the file says, before any font is made.
    struct Values {
        std::array<LOGFONT, kSlots> fonts{};
        std::array<COLORREF, kSlots> colors{};
        bool shieldNormal = false;
        bool shieldPrivate = false;
    };

    static QString FilePath();  // <exe folder>/source/chat.htm
    static Values Read(const QString& path = FilePath());
    // Writes what the settings dialog saves: [Font] and [color] for every slot, [Shield].
    static bool Write(const Values& values, const QString& path = FilePath());
    // The description Read gives a slot: height as read, weight 700 or 400, no strike-out,
    // character set 0, face name as read.
    static LOGFONT Describe(const QByteArray& face, int height, int bold, int underline, int italic);

    // The set shared by all chat rooms of the client.
    static ChatSettings& Shared();

    // Reads the file into this set (LoadChatSettings). TRUE when all four fonts were made.
    // On FALSE the colours and shields are taken but the fonts in use stay as they were.
    BOOL Load(const QString& path = FilePath());

    const Font& SlotFont(int slot) const { return m_fonts[size_t(slot)]; }
    COLORREF SlotColor(int slot) const { return m_colors[size_t(slot)]; }
    bool ShieldNormal() const { return m_shieldNormal; }
    bool ShieldPrivate() const { return m_shieldPrivate; }

    // Tests make font creation fail; nullptr restores the real one.
    using FontMaker = std::function<BOOL(Font&, const LOGFONT&)>;
    static void SetFontMaker(FontMaker maker);
    static BOOL MakeFont(Font& font, const LOGFONT& lf);

private:
    std::array<Font, kSlots> m_fonts;
    std::array<COLORREF, kSlots> m_colors{};
    bool m_shieldNormal = false;
    bool m_shieldPrivate = false;
};
