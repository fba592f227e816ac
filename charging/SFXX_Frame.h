#pragma once
// The charging module's frame: hosts the charging pages and the three shared permission pages,
// shows one at a time, never narrower than 1000 pixels, and opens the module web page
// ("?p1=sf_default"). Everything frames do alike is ModuleFrame's; this class gives the
// charging values: the page table (slots, creation-error numbers, function ids) and the
// permission request codes.
#include "ModuleFrame.h"
#include "ModuleTable.h"

#include <vector>

class SFXX_Frame : public ModuleFrame {
public:
    static const DialogTemplate kTemplate;        // IDD 193
    static const DialogTemplate kWindowTemplate;  // IDD 192, the module window's
    static constexpr int kMinPageWidth = 1000;

    // One row of the page table, in creation order. A page enters the frame's table when its
    // class exists; the rows of the pages still to come keep their values here.
    struct PageRow {
        int slot;
        const char* pageClass;
        int templateId;
        int errorNumber;
        std::vector<int> functionIds;
    };
    static const std::vector<PageRow>& PageRows();

    // The module's table: number 3, "收费管理", tree 16024 / 16034, the pages that exist.
    static const ModuleTable& Table();

    explicit SFXX_Frame(Wnd* parent = nullptr) : SFXX_Frame(Table(), parent) {}
    SFXX_Frame(const ModuleTable& table, Wnd* parent) : ModuleFrame(table, parent) {}
};
