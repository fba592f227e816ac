// The server address from cfg.htm: only a strict dotted quad is taken, and then exactly the
// address it spells (the text is the canonical form of the address it gave).
#include "FuzzSupport.h"
#include "NetClient.h"

#include <arpa/inet.h>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64) return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    sockaddr_in addr;
    std::memset(&addr, 0xA5, sizeof addr);
    sockaddr_in before = addr;
    if (!ParseIPv4(text, &addr)) {
        FUZZ_CHECK(std::memcmp(&addr, &before, sizeof addr) == 0);
        return 0;
    }
    FUZZ_CHECK(addr.sin_family == AF_INET);
    FUZZ_CHECK(addr.sin_port == before.sin_port);
    char back[INET_ADDRSTRLEN] = {};
    FUZZ_CHECK(inet_ntop(AF_INET, &addr.sin_addr, back, sizeof back) != nullptr);
    FUZZ_CHECK(text == QByteArray(back));
    return 0;
}
