/*
 * Builds the one ModuleTable that describes the charging module to ModuleFrame. PageRows lists the
 * module's pages in creation order; MakeTable runs each row through EntryFor, keeps those that
 * yield an entry and adds the window, tree and permission values. Table holds the result in a
 * function-local static, so it is built on the first call and shared by later ones. A page takes
 * part only when it has both a row in PageRows and a branch in EntryFor.
 */
#include "SFXX_Frame.h"

#include "SFXX_BlankPage.h"
#include "SFXX_CounterCharge.h"

#include <cstring>
#include <memory>
#include <optional>

const DialogTemplate SFXX_Frame::kTemplate{193, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 187, 100, "", {}};
const DialogTemplate SFXX_Frame::kWindowTemplate{192, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};

const std::vector<SFXX_Frame::PageRow>& SFXX_Frame::PageRows() {
    // Error numbers as the module has always reported them: 14 is not used, and 3, 4 and 5
    // serve twice.
    static const std::vector<PageRow> rows = {
        {0, "SFXX_BookManager", 200, 1, {16094}},
        {1, "SFXX_Blank199", 199, 2, {}},
        {2, "SFXX_Blank198", 198, 3, {}},
        {3, "SFXX_ReadingEntry", 197, 4, {16064}},
        {4, "SFXX_Blank201", 201, 5, {}},
        {5, "SFXX_CounterCharge", 194, 6, {16034}},
        {6, "SFXX_BankCollect", 196, 7, {16054}},
        {7, "SFXX_Prepay", 195, 8, {16044}},
        {8, "SFXX_ReadingReview", 202, 9, {16074, 16084, 16085}},
        {9, "SFXX_ChargeReverse", 206, 10, {16035}},
        {10, "SFXX_BankEntrust", 209, 11, {16055}},
        {11, "SFXX_AcctOrder", 210, 12, {17524}},
        {12, "SFXX_AcctOrderReview", 212, 13, {17724}},
        {13, "SFXX_BadDebt", 213, 15, {17824}},
        {14, "SFXX_ReaderRoutes", 215, 16, {19024}},
        {15, "SFXX_CollectorRoutes", 216, 17, {19224}},
        {16, "SFXX_BookOrder", 217, 18, {19524}},
        {17, "SFXX_BankDebit", 218, 19, {16056}},
        {18, "SFXX_InvoiceReissue", 242, 20, {16324}},
        {19, "SFXX_InvoiceSupplement", 243, 21, {16374}},
        {20, "Perm_RoleDef", 280, 3, {20724}},
        {21, "Perm_RoleAssign", 281, 4, {20734}},
        {22, "Perm_Period", 282, 5, {20744}},
    };
    return rows;
}

namespace {

// The dialog template is a template argument, not a parameter, so the creating lambda has nothing
// to capture. It must therefore be an object with static storage, as the static members of
// SFXX_BlankPage are.
template <const DialogTemplate& Tpl>
ModuleTable::Page Blank(int errorNumber) {
    return ModuleTable::Page{[] { return std::unique_ptr<ModulePage>(new SFXX_BlankPage(Tpl)); }, errorNumber, {},
                             ModuleTable::Page::Kind::Plain};
}

// The table entry of a page whose class exists; nothing for the pages still to come.
std::optional<ModuleTable::Page> EntryFor(const SFXX_Frame::PageRow& row) {
    // strcmp compares the text; == on two const char pointers would compare addresses. A name that
    // matches no branch ends in nullopt and its row is dropped without a message, so the spelling
    // here must equal the one in PageRows.
    const auto is = [&](const char* name) { return std::strcmp(row.pageClass, name) == 0; };
    if (is("SFXX_Blank199")) return Blank<SFXX_BlankPage::kTemplate199>(row.errorNumber);
    if (is("SFXX_Blank198")) return Blank<SFXX_BlankPage::kTemplate198>(row.errorNumber);
    if (is("SFXX_Blank201")) return Blank<SFXX_BlankPage::kTemplate201>(row.errorNumber);
    if (is("SFXX_CounterCharge")) return ModuleTable::Page::Of<SFXX_CounterCharge>(row.errorNumber, row.functionIds);
    if (is("Perm_RoleDef")) return ModuleTable::Page::RoleDef(row.errorNumber, row.functionIds);
    if (is("Perm_RoleAssign")) return ModuleTable::Page::RoleAssign(row.errorNumber, row.functionIds);
    if (is("Perm_Period")) return ModuleTable::Page::Period(row.errorNumber, row.functionIds);
    return std::nullopt;
}

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = 3;
    t.word = "SFXX";
    t.windowClass = "CWnd_SFXX";
    t.frameClass = "SFXX_Frame";
    t.title = "收费管理";
    t.windowTemplate = &SFXX_Frame::kWindowTemplate;
    t.frameTemplate = &SFXX_Frame::kTemplate;
    t.treeRoot = 16024;
    // 16034 is also the function id in the SFXX_CounterCharge row, which EntryFor does turn into
    // an entry.
    t.defaultNode = 16034;
    t.webPageName = "sf_default";
    t.minPageWidth = SFXX_Frame::kMinPageWidth;
    // Entries are appended without gaps and the slot is not passed on: SFXX_CounterCharge has slot
    // 5 but, with slots 0 and 3 left out, lands at index 3 of pages.
    for (const SFXX_Frame::PageRow& row : SFXX_Frame::PageRows()) {
        if (auto entry = EntryFor(row)) t.pages.push_back(std::move(*entry));
    }
    // 20774 stands in all three lists and 20754 in the first two, so a code alone does not tell
    // which permission page it belongs to.
    t.roleDefCodes = {20754, 20764, 20774};
    t.roleAssignCodes = {20804, 20814, 20754, 20784, 20824, 20774, PermRequestCodes::MSG_DEPARTMENT_LIST,
                         PermRequestCodes::MSG_DEPARTMENTS_STAFF, 20794, PermRequestCodes::MSG_DEPARTMENT_STAFF};
    t.periodCodes = {20834, 20844, 20854, 20774, PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST};
    return t;
}

}  // namespace

const ModuleTable& SFXX_Frame::Table() {
    static const ModuleTable table = MakeTable();
    return table;
}
