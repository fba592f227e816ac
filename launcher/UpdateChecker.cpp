/*
 * Runs the whole update in one blocking call: fetch the list, compare the client with it, then
 * download the listed files one by one. Values are looked up with a position that moves forward,
 * so the order of keys in the list matters. Any missing value or failed step ends the run with 0.
 */
#include "UpdateChecker.h"

#include "CRuntime.h"
#include "CUpdaterApp.h"
#include "HttpFetch.h"
#include "UpdateList.h"
#include "UpdatePath.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

UpdateChecker::UpdateChecker(const CUpdaterApp& app, QByteArray baseAddress)
    : m_app(app), m_baseAddress(std::move(baseAddress)) {}

int UpdateChecker::CheckAndDownloadUpdates() {
    m_listFetchFailed = false;
    m_listFetchText.clear();

    std::vector<char> buffer(kListLimit, '\0');
    uint64_t bodyLength = 0;
    const QByteArray listAddress = m_baseAddress + "/update.htm";
    if (!HttpGetToBuffer(listAddress, buffer.data(), kListLimit, &bodyLength)) {
        m_listFetchFailed = true;
        m_listFetchText = QByteArray(buffer.data(), int(::strnlen(buffer.data(), kListLimit)));
        return 0;
    }
    // A list that did not fit was cut; a cut list must not drive downloads.
    if (bodyLength >= kListLimit) return 0;

    const UpdateList list(QByteArray(buffer.data(), int(::strnlen(buffer.data(), kListLimit))));
    QByteArray version, fileSize, url;
    int pos = 0;
    // Each search starts at the end of the line found before, so version, file size and address
    // must appear in this order.
    if (!list.FindValue("update_version=", 0, &version, &pos)) return 0;
    if (!list.FindValue("update_filesize=", pos, &fileSize, &pos)) return 0;
    if (!list.FindValue("update_url=", pos, &url, &pos)) return 0;

    const QByteArray clientVersion = m_app.GetClientExeVersion();
    const int clientSize = m_app.GetClientExeSize();
    // Both must match; the same version with a different length still leads to the downloads.
    if (clientVersion == version && clientSize == CRuntime::Atoi(fileSize)) return 1;

    QByteArray sizeValue;
    if (!list.FindValue("update_size=", pos, &sizeValue, &pos)) return 0;
    const int count = CRuntime::Atoi(sizeValue);
    if (count <= 0) return 1;
    // A list that came over https does not send the files over plain http.
    if (IsHttpsAddress(listAddress.trimmed()) && !IsHttpsAddress(url)) return 0;

    const QString appFolder = m_app.GetAppFolder();
    const QString clientPath = QDir::cleanPath(m_app.ClientExePath());
    // Entries are searched from the top of the list, not from pos, but among themselves must run
    // name, from, to, with rising numbers.
    int entryPos = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray name, from, to;
        if (!list.FindValue("update_name" + n + "=", entryPos, &name, &entryPos)) return 0;
        if (!list.FindValue("update_from" + n + "=", entryPos, &from, &entryPos)) return 0;
        if (!list.FindValue("update_to" + n + "=", entryPos, &to, &entryPos)) return 0;

        const QByteArray address = url + from + "/" + name;
        QString localFolder, localFile;
        if (!UpdatePath::Resolve(appFolder, to, name, &localFolder, &localFile)) return 0;
        // One level only: the parent must exist already. No level is a link.
        const int folder = UpdatePath::OpenFolder(appFolder, localFolder);
        if (folder < 0) return 0;
        // Only the client executable gets execute permission. localFile must equal the cleaned
        // clientPath exactly for that.
        const int ok = HttpGetToFileAt(address, folder, QFileInfo(localFile).fileName(), localFile == clientPath);
        ::close(folder);
        if (!ok) return 0;
    }
    return 1;
}
