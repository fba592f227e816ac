#pragma once
// What a download reported, from its worker: how far it came and how it ended.
#include "FtpClient.h"
#include "TestUtil.h"

#include <mutex>

namespace platform_wire_test {

class DownloadEvents {
public:
    FtpClient::NotifyFn Fn() {
        return [this](unsigned n, long long v) {
            std::lock_guard g(m_lock);
            if (n == FtpClient::NotifyEnded) m_end = v;
            if (n == FtpClient::NotifyProgress) m_done = v;
        };
    }
    // Waits until some bytes came.
    bool WaitUnderWay() const {
        return testutil::WaitUntil([this] {
            std::lock_guard g(m_lock);
            return m_done > 0 || m_end != kRunning;
        }, 60000);
    }
    bool WaitEnded() const {
        return testutil::WaitUntil([this] {
            std::lock_guard g(m_lock);
            return m_end != kRunning;
        }, 60000);
    }
    long long EndCode() const {
        std::lock_guard g(m_lock);
        return m_end;
    }

private:
    static constexpr long long kRunning = -1000;
    mutable std::mutex m_lock;
    long long m_end = kRunning;
    long long m_done = 0;
};

}  // namespace platform_wire_test

using platform_wire_test::DownloadEvents;
