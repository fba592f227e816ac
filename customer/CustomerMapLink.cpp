#include "CustomerMapLink.h"

#include "AppPaths.h"
#include "CRuntime.h"
#include "GbkText.h"
#include "IniProfile.h"
#include "MainLink.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "ServerAddress.h"
#include "Wnd.h"

#include <cmath>

namespace CustomerMapLink {

namespace {

// Room for an address with a long host and path.
constexpr int kAddressBuffer = 1024;

// The cell's own GBK bytes, every one outside the unreserved ASCII set as %XX: the map page reads
// its query as GBK, and no cell can add a parameter or a fragment.
QByteArray Encoded(const QByteArray& gbk) { return gbk.toPercentEncoding(); }

}  // namespace

QByteArray MapPageAddress() {
    return IniProfile::GetPrivateProfileString("Map", "url", kDefaultMapUrl, kAddressBuffer,
                                               AppPaths::SourceFile(QStringLiteral("cfg.htm")));
}

BOOL RequestCustomerGps(const Wnd& page, int customerId) {
    RequestBlock block(MainLink::kDefaultKind, page.GetSafeHwnd(), MSG_CUSTOMER_GPS);
    block.AddInt(customerId);
    return MainLink::Send(block);
}

BOOL MapCoordinate(const QByteArray& cell, QByteArray* text) {
    double value = CRuntime::Atof(cell);
    if (!std::isfinite(value)) value = 0;
    *text = QByteArray::number(value, 'f', 6);
    return CRuntime::Atof(*text) != 0 ? TRUE : FALSE;
}

QByteArray MapAddressFor(const QByteArray& setting, const QList<QByteArray>& cells) {
    QByteArray x;
    QByteArray y;
    const bool hasX = MapCoordinate(cells.value(2), &x);
    const bool hasY = MapCoordinate(cells.value(3), &y);
    if (!hasX || !hasY) return QByteArray();
    return setting + "?hh=" + Encoded(cells.value(0)) + "&n=" + Encoded(cells.value(1)) +
           "&k=" + Encoded(cells.value(5)) + "&a=" + Encoded(cells.value(4)) + "&x=" + x + "&y=" + y;
}

void OnCustomerGpsReply(const uint8_t* data, int length, NetBuffer* scratch) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, scratch);
    if (cells.isEmpty()) return;
    const QByteArray setting = MapPageAddress();
    const QByteArray address = MapAddressFor(setting, cells);
    if (address.isEmpty()) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  该户号没有GPS信息!"), TRUE);
        return;
    }
    // The setting is checked alone, so that a wrong one is shown as it stands in cfg.htm.
    ServerAddress::Open(ServerAddress::IsWebAddress(setting) ? address : setting);
}

}  // namespace CustomerMapLink
