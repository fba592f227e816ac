#pragma once
// What a module tells the shared module window and frame about itself. Every module fills one
// table (usually a static const next to its window class) and the shared classes do the rest:
//
//   const ModuleTable kBillTable = [] {
//       ModuleTable t;
//       t.number = 5; t.word = "Bill"; t.windowClass = "CWnd_Bill"; t.frameClass = "Bill_Frame";
//       t.title = "票据管理"; t.windowTemplate = &kWndTemplate; t.frameTemplate = &kFrameTemplate;
//       t.treeRoot = 11524; t.defaultNode = 11534; t.webPageName = "bill_default";
//       t.minPageWidth = 800;
//       t.pages = {
//           ModuleTable::Page::Of<Bill_TypeSet>(1, {11534}),
//           ModuleTable::Page::RoleDef(7, {11994}),
//           ...
//       };
//       t.roleDefCodes = {...}; t.roleAssignCodes = {...}; t.periodCodes = {...};
//       return t;
//   }();
//   class CWnd_Bill : public ModuleWnd {
//   public:
//       explicit CWnd_Bill(Wnd* parent = nullptr) : ModuleWnd(kBillTable, parent) {}
//   };
//   ModuleRegistry::Register<CWnd_Bill>(5);   // in main, the composition root
//
// Pages are created in table order into the frame's page table; a function id names the page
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
        enum class Kind { Plain, RoleDef, RoleAssign, Period };
        // A new page object, constructed with no parent (the frame creates its window).
        std::function<std::unique_ptr<ModulePage>()> make;
        // The number in "error: <frame class>::F_CreateSubWnd n" when the page cannot be created.
        int errorNumber = 0;
        // Function-tree ids that show this page (several ids may name one page).
        std::vector<int> functionIds;
        // Which request codes of the table the frame writes into the page once created.
        Kind kind = Kind::Plain;

        template <class T>
        static Page Of(int errorNumber, std::vector<int> ids) {
            return Page{[] { return std::unique_ptr<ModulePage>(new T()); }, errorNumber, std::move(ids), Kind::Plain};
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

    std::vector<Page> pages;
    PermRequestCodes::RoleDef roleDefCodes{};
    PermRequestCodes::RoleAssign roleAssignCodes{};
    PermRequestCodes::Period periodCodes{};
};
