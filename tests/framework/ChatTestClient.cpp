/*
 * Joins the network connection, the dispatcher and the chat rooms through one hidden window. m_net
 * is connected with this window's handle, WM_NET_DATA passes its data to m_dispatcher, and the
 * dispatcher calls back the Host methods below. The login answer sets m_loggedIn, which Start
 * waits for, and a broadcast is counted and given the room handles in the order of AddRoom. Rooms
 * share m_net and the settings pointer, so both must outlive them.
 */
#include "ChatTestClient.h"

#include "TestUtil.h"
#include "WireProtocol.h"

#include <arpa/inet.h>

#include <cstring>

ChatTestClient::ChatTestClient(QByteArray number, QByteArray password, QByteArray name, ChatSettings* settings)
    : m_number(std::move(number)), m_password(std::move(password)), m_name(std::move(name)), m_settings(settings) {
    Create(WS_POPUP, Rect{0, 0, 10, 10}, nullptr);
}

ChatTestClient::~ChatTestClient() {
    // The connection closes first, so nothing arrives for rooms being torn down. Rooms go before
    // hosts because each was created inside its host window.
    m_net.Close();
    m_rooms.clear();
    m_hosts.clear();
}

bool ChatTestClient::Start(uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!m_net.Connect(addr, GetSafeHwnd())) return false;
    return testutil::WaitUntil([this] { return m_loggedIn; });
}

Comm_Chat& ChatTestClient::AddRoom() {
    auto host = std::make_unique<Wnd>();
    host->Create(WS_POPUP | WS_VISIBLE, Rect{0, 0, 360, 280}, nullptr);
    auto room = std::make_unique<Comm_Chat>();
    room->SetConnection(&m_net);
    room->SetUserName(m_name);
    room->SetSettings(m_settings);
    room->Create(host.get());
    room->ShowWindow(SW_SHOW);
    room->MoveWindow(0, 0, 360, 280);
    m_hosts.push_back(std::move(host));
    m_rooms.push_back(std::move(room));
    return *m_rooms.back();
}

LRESULT ChatTestClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_DATA) {
        if (lParam) m_dispatcher.Dispatch(*reinterpret_cast<const NetDataInfo*>(lParam));
        return 0;
    }
    return Wnd::WindowProc(msg, wParam, lParam);
}

void ChatTestClient::OnServerLoginAsk() {
    // The zero fill pads both fields: the number starts at byte 4 and the password at 54, so the
    // number has 50 bytes at most.
    QByteArray payload(4 + wire::kLoginBlock, '\0');
    wire::WriteU32(reinterpret_cast<uint8_t*>(payload.data()), wire::MSG_LOGIN);
    std::memcpy(payload.data() + 4, m_number.constData(), size_t(m_number.size()));
    std::memcpy(payload.data() + 54, m_password.constData(), size_t(m_password.size()));
    // Scrambling covers the code as well, so it must come after the last write.
    wire::Scramble(reinterpret_cast<uint8_t*>(payload.data()), size_t(payload.size()), wire::kDefaultScrambleMask);
    m_net.Send(payload.constData(), int(payload.size()));
}

void ChatTestClient::OnServerLoginReply(const uint8_t* message, int) {
    m_loggedIn = wire::ReadU32(message + 4) != 0;
}

std::vector<HWND> ChatTestClient::BroadcastTargets() {
    ++m_broadcasts;
    std::vector<HWND> targets;
    for (const auto& room : m_rooms) targets.push_back(room->GetSafeHwnd());
    return targets;
}
