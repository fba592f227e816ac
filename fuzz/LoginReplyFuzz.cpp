// The login exchange on any payloads: the login dialog's reassembly on channel 0, then the
// reply taken apart as the dialog does (the user record, or the refusal text for the message
// box). A record is taken only from a whole 208 bytes behind an ok word that is set.
#include "App.h"
#include "FuzzSupport.h"
#include "Login.h"
#include "MessageBoxHook.h"
#include "NetBuffer.h"
#include "PayloadStream.h"
#include "WireProtocol.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

namespace {
App* g_app = nullptr;
Login* g_login = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    g_app = new App;
    g_login = new Login;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetBuffer buffer;
    MessageBoxHook boxes;  // refusals are recorded, not shown
    for (const auto& payload : PayloadStream::Split(data, size)) {
        NetDataInfo info{3, 0, payload.data(), uint32_t(payload.size())};
        if (!Login::ReassembleLoginReply(info, buffer)) {
            FUZZ_CHECK(buffer.Used() <= Login::kMaxMessage);
            continue;
        }
        FUZZ_CHECK(buffer.Used() <= Login::kMaxMessage);
        FUZZ_CHECK(buffer.Used() == int(wire::ReadU32(payload.data() + 4)));
        const uint8_t* m = buffer.Data();
        const int n = buffer.Used();
        if (n >= 4 && wire::ReadU32(m) == wire::MSG_LOGIN) {
            g_app->User().Wipe();
            const bool ok = n >= 8 && wire::ReadU32(m + 4) != 0;
            const BOOL stored = g_app->StoreUserRecord(m, n);
            FUZZ_CHECK(bool(stored) == (ok && n - 8 >= UserRecord::kSize));
            if (stored) {
                FUZZ_CHECK(g_app->User().number == int32_t(wire::ReadU32(m + 8)));
                FUZZ_CHECK(g_app->User().Name().size() <= UserRecord::kTextSize);
                FUZZ_CHECK(g_app->User().Password() == QByteArray(reinterpret_cast<const char*>(m + 62),
                                                                  int(strnlen(reinterpret_cast<const char*>(m + 62), 50))));
            } else if (n >= 8) {
                // The dialog's own handling: a message box with the refusal text, nothing stored.
                const int shown = boxes.Count();
                FUZZ_CHECK(!g_login->HandleLoginReply(m, n));
                FUZZ_CHECK(boxes.Count() == shown + 1);
                // A refusal shows the server's text up to its zero byte, never more.
                if (!ok) FUZZ_CHECK(boxes.Last().text.size() <= n - 8 && !boxes.Last().text.contains('\0'));
                FUZZ_CHECK(g_app->User().number == -1);
            }
        }
        buffer.ClearPrefix(buffer.Used());
    }
    return 0;
}
