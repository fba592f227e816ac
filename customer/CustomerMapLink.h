#pragma once
// The customer's position on the company's web map, as the customer-service page's menu and
// the customer archive's information views open it: the page asks the server for the
// customer's GPS row (92024) and, when it comes, opens the map page with the row's values.
//
// The map page's address is the setting [Map] url of cfg.htm (an http or https address;
// "http://127.0.0.1:8081/xxx/map2.html" when the key is missing). The query is
// hh, n, k, a, x, y in that order, each value the cell's GBK bytes as the server sent them
// (the map page reads its query as GBK), percent-encoded byte for byte so that what a cell
// holds can never change the address; x and y are the coordinates with six decimals. A
// customer whose x or y is 0 (or no number) gets "  该户号没有GPS信息!" instead. Mail links
// keep their own rule: a mailto subject is UTF-8 by its standard.
#include "WinTypes.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

class NetBuffer;
class Wnd;

namespace CustomerMapLink {

constexpr uint32_t MSG_CUSTOMER_GPS = 92024;
constexpr const char* kDefaultMapUrl = "http://127.0.0.1:8081/xxx/map2.html";

// The map page's address as cfg.htm sets it (GBK), or the default.
QByteArray MapPageAddress();

// Sends 92024 with the customer id ("%d"); the reply goes to `page`.
BOOL RequestCustomerGps(const Wnd& page, int customerId);

// A coordinate cell as the map gets it ("%f": six decimals); FALSE when it reads back as 0
// (no number, or no finite one, counts as 0).
BOOL MapCoordinate(const QByteArray& cell, QByteArray* text);

// The map address for the cells of a GPS row (missing cells are empty): the setting, "?" and
// the query. Empty when a coordinate is 0.
QByteArray MapAddressFor(const QByteArray& setting, const QList<QByteArray>& cells);

// The reply to 92024: nothing without a row; the no-GPS message (modal flag held) when a
// coordinate is 0; else the map opens through the desktop's URL handler. A setting that is no
// web address shows the message of ServerAddress and opens nothing.
void OnCustomerGpsReply(const uint8_t* data, int length, NetBuffer* scratch);

}  // namespace CustomerMapLink
