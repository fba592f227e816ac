#pragma once
// Every module of the client with the way it registers with the module switcher: the list the
// program's main registers and the suites that sweep all modules go through.
#include "ModuleTable.h"

#include <vector>

namespace Modules {

struct Entry {
    const ModuleTable& (*table)();
    // ModuleWnd::Register, or Register<CWnd_X> for a module with a window class of its own.
    void (*registerTable)(const ModuleTable&);
};

const std::vector<Entry>& All();

// Registers every module's table.
void RegisterAll();

}  // namespace Modules
