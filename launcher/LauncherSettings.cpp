#include "LauncherSettings.h"

#include "IniProfile.h"

namespace {

// Room for the address as the profile functions read it: a longer value is cut.
constexpr int kAddressBuffer = 1024;

}  // namespace

QByteArray LauncherSettings::UpdateBaseAddress(const QString& appFolder) {
    return IniProfile::GetPrivateProfileString(kSection, kKey, kDefaultAddress, kAddressBuffer,
                                               appFolder + QLatin1Char('/') + QLatin1String(kFileName));
}
