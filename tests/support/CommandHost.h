#pragma once
// A plain window that records the WM_COMMAND notifications its child controls send it, for
// suites that link the platform layer.
#include "Wnd.h"

#include <utility>
#include <vector>

namespace testutil {

class CommandHost : public Wnd {
public:
    std::vector<std::pair<int, int>> commands;  // (control id, notification code)

protected:
    BOOL OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        return TRUE;
    }
};

}  // namespace testutil
