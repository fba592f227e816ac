/*
 * Builds the table of a frame with a single information page, activates that page during
 * initialisation, and refreshes it on request when the chosen customer and node allow it.
 */
#include "B.h"

#include "SF_DA_InfoPage.h"

#include <algorithm>

const DialogTemplate B::kTemplate{143, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 500, 300, "", {}};

namespace {

ModuleTable MakeBTable() {
    ModuleTable t;
    t.word = "B";
    t.frameClass = "B";
    t.frameTemplate = &B::kTemplate;
    t.minPageWidth = 0;
    t.wheelByPage = true;
    t.handlesReplies = false;
    t.pages = {ModuleTable::Page::Of<SF_DA_InfoPage>(1, {})};
    return t;
}

}  // namespace

const ModuleTable& B::Table() {
    static const ModuleTable table = MakeBTable();
    return table;
}

B::B(const ModuleTable& table, Wnd* parent) : ModuleFrame(table, parent) {}

B::~B() = default;

BOOL B::OnInitDialog() {
    if (!ModuleFrame::OnInitDialog()) return FALSE;
    // The one page is visible from the start.
    if (ModulePage* page = PageSlot(0)) ActivatePage(page->GetSafeHwnd());
    return TRUE;
}

SF_DA_InfoPage* B::InfoPage() const { return dynamic_cast<SF_DA_InfoPage*>(PageSlot(0)); }

// With customer 5 and node 7144 the page refreshes; with node 7134, or with customer still -1,
// nothing is asked.
void B::RefreshInfoPage() {
    if (m_node < 0 || m_customer < 0) return;
    if (std::find(std::begin(kRefreshedNodes), std::end(kRefreshedNodes), m_node) == std::end(kRefreshedNodes)) return;
    // InfoPage is null when slot 0 holds no such page, and the refresh is then dropped.
    if (SF_DA_InfoPage* page = InfoPage()) page->RefreshView();
}
