#pragma once
// A floor's passes taken on each of the process's cores in turn.
#include <cstddef>
#include <vector>

#include <sched.h>

namespace smsbench {

// The cores this process may run on, taken in turn by a floor's passes. An import spreads
// over two of them (this process and the sheet reader), and on a virtual machine one core can
// run a third slower than another for minutes: a floor left on whichever core it started on
// would be measured on that core alone while the import pays for any slower one it uses.
// Passes taken on each core in turn put both sides on the same cores.
class CoreTurns {
public:
    CoreTurns() {
        CPU_ZERO(&m_allowed);
        if (::sched_getaffinity(0, sizeof m_allowed, &m_allowed) != 0) return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_allowed)) m_cores.push_back(cpu);
        }
    }
    ~CoreTurns() {
        if (!m_cores.empty()) ::sched_setaffinity(0, sizeof m_allowed, &m_allowed);
    }
    // The calling thread moves to the next core; false when there is no other.
    bool Next() {
        if (m_cores.size() < 2) return false;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(m_cores[m_next++ % m_cores.size()], &one);
        return ::sched_setaffinity(0, sizeof one, &one) == 0;
    }

private:
    cpu_set_t m_allowed;
    std::vector<int> m_cores;
    size_t m_next = 0;
};

}  // namespace smsbench
