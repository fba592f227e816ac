#pragma once
// A loopback port that never answers a connect: a listening socket whose accept queue is full,
// so the system drops every further attempt silently, as a host behind a dropping firewall does.
#include <cstdint>
#include <vector>

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // Whether the port is set up and full; 0 when it is not.
    bool IsReady() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    uint16_t m_port = 0;
};
