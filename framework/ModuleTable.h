#pragma once
// What a module tells the shared module window and frame about itself. Every module fills one
// table and the shared classes do the rest. A module without behaviour of its own needs no
// class: its table lives in the file named after its window class, and main registers it:
//
//   // charging/CWnd_Bill.cpp
//   const ModuleTable& CWnd_Bill::Table() {
//       static const ModuleTable table = [] {
//           ModuleTable t;
//           t.number = 5; t.word = "Bill"; t.windowClass = "CWnd_Bill"; t.frameClass = "Bill_Frame";
//           t.title = "票据管理"; t.windowTemplate = &kWndTemplate; t.frameTemplate = &kFrameTemplate;
//           t.treeRoot = 11524; t.defaultNode = 11534; t.webPageName = "bill_default";
//           t.pages = {
//               ModuleTable::Page::Of<Bill_TypeSet>(1, {11534}),
//               ModuleTable::Page::Reserved(2, {11544}),   // its page comes later
//               ModuleTable::Page::RoleDef(7, {11994}),
//           };
//           t.roleDefCodes = {...}; t.roleAssignCodes = {...}; t.periodCodes = {...};
//           return t;
//       }();
//       return table;
//   }
//   ModuleWnd::Register(CWnd_Bill::Table());   // in main, the composition root
//
// A module whose window does more (tool buttons, a second frame) derives from ModuleWnd and
// registers with ModuleWnd::Register<CWnd_X>(table).
//
// Pages are created in table order into the frame's page table, one slot per entry; a reserved
// entry keeps its slot empty and its function ids show nothing. A function id names the page
// whose entry lists it. Texts are UTF-8 as the user sees them; the class words are ASCII.
#include "DialogTemplate.h"
#include "PermRequestCodes.h"

#include <functional>
#include <memory>
#include <vector>

class ModulePage;

struct ModuleTable {
    // The web page function id: present in every page-hosting frame that has a web page.
    static constexpr int kWebPageId = 91025;

    struct Page {
        enum class Kind { Plain, RoleDef, RoleAssign, Period, Reserved };
        // A new page object, constructed with no parent (the frame creates its window); empty
        // for a reserved entry.
        std::function<std::unique_ptr<ModulePage>()> make;
        // The number in "error: <frame class>::F_CreateSubWnd n" when the page cannot be created.
        int errorNumber = 0;
        // Function-tree ids that show this page (several ids may name one page).
        std::vector<int> functionIds;
        // Which request codes of the table the frame writes into the page once created.
        Kind kind = Kind::Plain;

        // The page class T, constructed from `args` (copied; pass templates by std::cref).
        template <class T, class... Args>
        static Page Of(int errorNumber, std::vector<int> ids, Args... args) {
            return Page{[args...] { return std::unique_ptr<ModulePage>(new T(args...)); }, errorNumber, std::move(ids),
                        Kind::Plain};
        }
        // A page still to come: its slot, creation-error number and function ids are known;
        // nothing is created and its ids show nothing.
        static Page Reserved(int errorNumber, std::vector<int> ids) {
            return Page{nullptr, errorNumber, std::move(ids), Kind::Reserved};
        }
        static Page RoleDef(int errorNumber, std::vector<int> ids);
        static Page RoleAssign(int errorNumber, std::vector<int> ids);
        static Page Period(int errorNumber, std::vector<int> ids);
    };

    // How the module switcher knows the module (1-9).
    int number = 0;
    // The class word of the module window's creation errors ("Bill" in "error: Bill::S_CreateSubWnd 1").
    const char* word = "";
    // Class names: the module window's run-time class and the frame's creation errors.
    const char* windowClass = "";
    const char* frameClass = "";
    // The title painted in the module window's top band.
    const char* title = "";
    // The module window's template (the switcher creates the window from it) and the frame's.
    const DialogTemplate* windowTemplate = nullptr;
    const DialogTemplate* frameTemplate = nullptr;
    // Function tree: root code of the code-only request, and the node selected when it arrives.
    uint32_t treeRoot = 0;
    int defaultNode = 0;
    // "?p1=" name of the module web page (91025); nullptr: the frame has no web page.
    const char* webPageName = nullptr;
    // Pages are never narrower than this; their height is 1.2 times their width.
    int minPageWidth = 800;
    // Per-frame switches: the wheel scrolls the frame; the frame answers replies (the web page).
    bool wheelScrolls = true;
    bool handlesReplies = true;
    // The wheel moves the page by one page step per event, up or down by its sign, instead of
    // a line per 10 units.
    bool wheelByPage = false;
    // The bar between the pane and the frames: its width, and whether its middle is a grip that
    // folds and unfolds the pane.
    int barWidth = 10;
    bool barGrip = true;

    std::vector<Page> pages;
    PermRequestCodes::RoleDef roleDefCodes{};
    PermRequestCodes::RoleAssign roleAssignCodes{};
    PermRequestCodes::Period periodCodes{};
};
