#pragma once
// A chat room hosted on its own, for tests that feed it broadcast bodies: user 张明, its own
// settings with a distinct colour per slot, the skin loaded, no connection unless a test sets one.
#include "AppPaths.h"
#include "ChatMessage.h"
#include "ChatSettings.h"
#include "Comm_Chat.h"
#include "ComboBox.h"
#include "Gbk.h"
#include "RichEdit.h"
#include "SkinLibrary.h"
#include "Wnd.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <gtest/gtest.h>

#include <memory>

using testutil::Gbk;
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The history as text, pictures left out, line breaks as "\n".
inline QString ChatHistoryText(Comm_Chat& c) {
    QString t = c.History()->TextEdit()->toPlainText();
    t.remove(QChar(0xFFFC));
    return t;
}

// Slot colours of the test settings: admin, everyone, my receipts, to me.
constexpr COLORREF kSlotColors[4] = {0x0000C0, 0x202020, 0x008000, 0xC00000};

// Where a test opens the chat page: on its own, or inside its module's room.
enum class Via { Alone, Room };

class ChatRoomTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SkinLibrary::IsLoaded()) {
            ASSERT_TRUE(SkinLibrary::Load(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/Skin.rcc"));
        }
        WriteSettings("");
        host = std::make_unique<Wnd>();
        ASSERT_TRUE(host->Create(WS_POPUP | WS_VISIBLE, Rect{0, 0, 360, 300}, nullptr));
        room = std::make_unique<Comm_Chat>();
        room->SetUserName(Gbk("张明"));
        room->SetSettings(&settings);
        ASSERT_TRUE(room->Create(host.get()));
        room->ShowWindow(SW_SHOW);
        room->MoveWindow(0, 0, 360, 300);
        ASSERT_TRUE(settings.Load(SettingsPath()));
    }
    void TearDown() override {
        room.reset();
        host.reset();
        // A test that moved the run folder (its own chat or emoticon files) leaves it as it was.
        AppPaths::SetExeFolderOverride(QString());
    }

    QString SettingsPath() const { return dir.filePath("chat.htm"); }
    // The test settings plus extra lines (GBK-encodable text).
    void WriteSettings(const char* extra) {
        QByteArray text = "[Font]\r\nbold0=1\r\nheight0=14\r\nitaly3=1\r\n[Color]\r\n";
        for (int k = 0; k < 4; ++k) text += "color" + QByteArray::number(k) + "=" + QByteArray::number(kSlotColors[k]) + "\r\n";
        text += Gbk(extra);
        QFile f(SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void Reload(const char* extra) {
        WriteSettings(extra);
        ASSERT_TRUE(settings.Load(SettingsPath()));
    }

    int Deliver(Comm_Chat& to, uint32_t code, const char* text, const char* sender, const char* addressee) {
        const QByteArray body = ChatMessage(code, Gbk(text), Gbk(sender), Gbk(addressee)).Body();
        return int(to.SendMessage(WM_NET_BROADCAST, WPARAM(body.constData()), LPARAM(body.size())));
    }
    int Deliver(uint32_t code, const char* text, const char* sender, const char* addressee) {
        return Deliver(*room, code, text, sender, addressee);
    }

    QString HistoryText() { return ChatHistoryText(*room); }

    // The colour of the run holding `needle` (black when not found).
    QColor ColorOf(const QString& needle, bool* bold = nullptr, bool* italic = nullptr) {
        QTextDocument* doc = room->History()->TextEdit()->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.isValid() && f.text().contains(needle)) {
                    if (bold) *bold = f.charFormat().fontWeight() >= QFont::Bold;
                    if (italic) *italic = f.charFormat().fontItalic();
                    return f.charFormat().foreground().color();
                }
            }
        }
        return QColor();
    }
    static QColor Q(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

    QTemporaryDir dir;
    ChatSettings settings;
    std::unique_ptr<Wnd> host;
    std::unique_ptr<Comm_Chat> room;
};
