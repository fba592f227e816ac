#pragma once
// The charging module window, module 3 of the switcher: the left pane (function tree from
// root 16024, default node 16034, and the chat room) beside the SFXX_Frame, under the title
// "收费管理". Creation failures read "error: SFXX::S_CreateSubWnd 1" (pane) and "... 2" (frame).
#include "ModuleWnd.h"
#include "SFXX_Frame.h"

class CWnd_SFXX : public ModuleWnd {
public:
    explicit CWnd_SFXX(Wnd* parent = nullptr) : CWnd_SFXX(SFXX_Frame::Table(), parent) {}
    // With another table of the same module (tests).
    CWnd_SFXX(const ModuleTable& table, Wnd* parent) : ModuleWnd(table, parent), m_sfxxTable(table) {}

    SFXX_Frame& SfxxFrame() { return static_cast<SFXX_Frame&>(Frame()); }

protected:
    std::unique_ptr<ModuleFrame> MakeFrame() override { return std::make_unique<SFXX_Frame>(m_sfxxTable, nullptr); }

private:
    const ModuleTable& m_sfxxTable;
};
