#pragma once
// The update check: fetches "update.htm" from the update base address, decides from it whether
// the client executable is current (its version note without blanks and its length), and when
// it is not, downloads every file the list names, in list order, into the launcher's folder tree.
// A list fetched from an https address must name an https update address.
#include <QByteArray>

#include <cstdint>

class CUpdaterApp;

class UpdateChecker {
public:
    // The list is read into a zero-filled buffer of this size; a list this long or longer is
    // refused, since it would have been cut.
    static constexpr uint32_t kListLimit = 5000;

    UpdateChecker(const CUpdaterApp& app, QByteArray baseAddress);

    // 1: the client is current or has been brought up to date, and may be started; 0: failure.
    // Files replaced before a failure stay replaced.
    int CheckAndDownloadUpdates();

    // After a 0: whether the fetch of the list itself failed, and the text that arrived before
    // it failed (the buffer up to its first zero byte; usually empty).
    bool ListFetchFailed() const { return m_listFetchFailed; }
    const QByteArray& ListFetchText() const { return m_listFetchText; }

private:
    const CUpdaterApp& m_app;
    QByteArray m_baseAddress;
    bool m_listFetchFailed = false;
    QByteArray m_listFetchText;
};
