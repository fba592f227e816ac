#pragma once
// Two small modules for the chat tests that need real module windows (each with its left pane:
// function tree and chat room) in the real client: numbers 6 and 7, one page each, and a
// function tree that the stand-in server answers.
#include "DevServer.h"
#include "ModulePage.h"
#include "ModuleRegistry.h"
#include "ModuleTable.h"
#include "ModuleWnd.h"
#include "ResultSetBuilder.h"

#include <QFile>
#include <QString>

namespace chattest {

inline constexpr DlgItemTemplate kPageItems[] = {
    {1000, CtlKind::Static, "聊天测试页面", WS_VISIBLE, 10, 10, 120, 12},
};
inline const DialogTemplate kPageTemplate{911, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", PackedItems<kPageItems>};
inline const DialogTemplate kWndTemplate{912, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};
inline const DialogTemplate kFrameTemplate{913, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 300, 200, "", {}};

class Page : public ModulePage {
public:
    Page() : ModulePage(kPageTemplate) {}
};

inline ModuleTable MakeTable(int number, uint32_t root, const char* word, const char* title) {
    ModuleTable t;
    t.number = number;
    t.word = word;
    t.windowClass = "CWnd_ChatTest";
    t.frameClass = "ChatTest_Frame";
    t.title = title;
    t.windowTemplate = &kWndTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = root;
    t.defaultNode = int(root) + 10;
    t.pages = {ModuleTable::Page::Of<Page>(1, {int(root) + 10})};
    return t;
}

inline const ModuleTable& FirstTable() {
    static const ModuleTable t = MakeTable(6, 98024, "ChatA", "营业收费");
    return t;
}
inline const ModuleTable& SecondTable() {
    static const ModuleTable t = MakeTable(7, 98524, "ChatB", "客户服务");
    return t;
}

inline ResultSetBuilder TreeReply(uint32_t root) {
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
    t.AddRow({"1", "-1", "0", "日常业务", "0"});
    t.AddRow({"2", "1", "1", "柜台收费", QString::number(root + 10)});
    t.AddRow({"3", "1", "1", "抄表录入", "0"});
    t.AddRow({"4", "-1", "0", "系统设置", "0"});
    t.AddRow({"5", "4", "1", "角色定义", "0"});
    return t;
}

// Registers both modules and answers their trees; Unregister when done.
inline void Register(DevServer& server) {
    ModuleWnd::Register(FirstTable());
    ModuleWnd::Register(SecondTable());
    for (const ModuleTable* t : {&FirstTable(), &SecondTable()}) {
        const uint32_t root = t->treeRoot;
        server.SetHandler(root, [root](const ParsedRequest&) { return DevReply::Of(TreeReply(root)); });
    }
}
// The run folder's chat files (chat.htm, emotion.htm, emotion.bmp) copied into a client's
// folder, where its chat rooms look for them.
inline bool CopyChatData(const QString& clientFolder) {
    for (const char* name : {"chat.htm", "emotion.htm", "emotion.bmp"}) {
        const QString to = clientFolder + "/source/" + name;
        QFile::remove(to);
        if (!QFile::copy(QStringLiteral(TARNWICK_RUN_DIR "/source/") + name, to)) return false;
    }
    return true;
}

inline void Unregister() {
    ModuleRegistry::Unregister(FirstTable().number);
    ModuleRegistry::Unregister(SecondTable().number);
}

}  // namespace chattest
