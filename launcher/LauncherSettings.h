#pragma once
// The launcher's one setting, the update base address, kept in its own INI file beside it:
//
//   ostrellan.htm
//   [Update]
//   url=http://127.0.0.1:8081/update_go
//
// GBK text with the Windows profile rules; a missing file, section or key gives the default.
// The address is written without a trailing slash.
#include <QByteArray>
#include <QString>

class LauncherSettings {
public:
    static constexpr const char kFileName[] = "ostrellan.htm";
    static constexpr const char kSection[] = "Update";
    static constexpr const char kKey[] = "url";
    static constexpr const char kDefaultAddress[] = "http://127.0.0.1:8081/update_go";

    // The profile read from <appFolder>/ostrellan.htm.
    static QByteArray UpdateBaseAddress(const QString& appFolder);
};
