/*
 * Pairs each module's table function with the function that registers it; RegisterAll walks the
 * pairs, fetching a table only when its turn comes.
 */
#include "Modules.h"

#include "CWnd_Bill.h"
#include "CWnd_DA.h"
#include "CWnd_DXPT.h"
#include "CWnd_Doc.h"
#include "CWnd_RSDA.h"
#include "CWnd_SFXX.h"
#include "CWnd_SF_DA.h"
#include "CWnd_WX.h"
#include "CWnd_YKBZ.h"
#include "ModuleWnd.h"

namespace Modules {

namespace {

void Plain(const ModuleTable& table) { ModuleWnd::Register(table); }

// Each instantiation has Plain's signature, so both kinds fit one Entry field.
template <class ModuleWindow>
void Own(const ModuleTable& table) {
    ModuleWnd::Register<ModuleWindow>(table);
}

}  // namespace

const std::vector<Entry>& All() {
    // Built on the first call, then shared by all callers.
    static const std::vector<Entry> modules = {
        {CWnd_SFXX::Table, Plain},
        {CWnd_DA::Table, Plain},
        {CWnd_Bill::Table, Plain},
        {CWnd_Doc::Table, Plain},
        {CWnd_RSDA::Table, Plain},
        {CWnd_DXPT::Table, Plain},
        {CWnd_SF_DA::Table, Own<CWnd_SF_DA>},
        {CWnd_WX::Table, Plain},
        {CWnd_YKBZ::Table, Own<CWnd_YKBZ>},
    };
    return modules;
}

void RegisterAll() {
    for (const Entry& module : All()) module.registerTable(module.table());
}

}  // namespace Modules
