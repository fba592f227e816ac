/*
 * Runs one logged-in user over a loopback connection, driven by window messages once connected.
 * WindowProc hands each received block to OnPayload, which joins the parts per channel, and
 * OnMessage then acts on the whole message by its code: it answers the login question, notes the
 * login result or passes a broadcast to the rooms.
 */
#include "ChatTestClient.h"

#include "TestUtil.h"
#include "WireProtocol.h"

#include <arpa/inet.h>

#include <cstring>

ChatTestClient::ChatTestClient(QByteArray number, QByteArray password, QByteArray name, ChatSettings* settings)
    : m_number(std::move(number)), m_password(std::move(password)), m_name(std::move(name)), m_settings(settings) {
    // The window must exist before Start, which gives its handle to the connection as the receiver
    // of WM_NET_DATA.
    Create(WS_POPUP, Rect{0, 0, 10, 10}, nullptr);
}

ChatTestClient::~ChatTestClient() {
    // The rooms go before the host windows they were created in, and while m_net, whose address
    // they hold, still exists.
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
    // The vector holds pointers, so this reference stays valid when more rooms are added.
    return *m_rooms.back();
}

LRESULT ChatTestClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_DATA) {
        const auto* info = reinterpret_cast<const NetDataInfo*>(lParam);
        OnPayload(info->data, int(info->length));
        return 0;
    }
    return Wnd::WindowProc(msg, wParam, lParam);
}

void ChatTestClient::OnPayload(const uint8_t* data, int length) {
    if (length < wire::kFragmentHeader) return;
    const uint32_t type = wire::ReadU32(data);
    const uint32_t total = wire::ReadU32(data + 4);
    // The last decimal digit is the part, the rest the channel: type 31 is part 1 of channel 3.
    // Part 0 starts the buffer afresh and part 2 completes it.
    const int channel = int(type / 10);
    const int part = int(type % 10);
    QByteArray& buffer = m_channels[channel];
    if (part == 0) buffer.clear();
    buffer.append(reinterpret_cast<const char*>(data + wire::kFragmentHeader), length - wire::kFragmentHeader);
    if (part != 2) return;
    QByteArray message = buffer;
    buffer.clear();
    // The total comes from the last fragment; a message of another size is dropped, its buffer
    // already emptied for the next one.
    if (uint32_t(message.size()) != total) return;
    OnMessage(std::move(message));
}

void ChatTestClient::OnMessage(QByteArray message) {
    if (message.size() < 4) return;
    const uint32_t code = wire::ReadU32(reinterpret_cast<const uint8_t*>(message.constData()));
    if (code == wire::MSG_LOGIN_ASK) {
        // Zero bytes fill what the texts leave free. The number has the 50 bytes from offset 4 up
        // to the password at 54. Scrambling comes last because it covers the whole payload, the
        // code included.
        QByteArray payload(4 + wire::kLoginBlock, '\0');
        wire::WriteU32(reinterpret_cast<uint8_t*>(payload.data()), wire::MSG_LOGIN);
        std::memcpy(payload.data() + 4, m_number.constData(), size_t(m_number.size()));
        std::memcpy(payload.data() + 54, m_password.constData(), size_t(m_password.size()));
        wire::Scramble(reinterpret_cast<uint8_t*>(payload.data()), size_t(payload.size()));
        m_net.Send(payload.constData(), int(payload.size()));
    } else if (code == wire::MSG_LOGIN) {
        // The size test comes first, so a reply under 8 bytes counts as a refusal and is not read
        // past its end.
        m_loggedIn = message.size() >= 8 && wire::ReadU32(reinterpret_cast<const uint8_t*>(message.constData()) + 4) != 0;
    } else if (code == wire::MSG_BROADCAST && message.size() >= 48) {
        ++m_broadcasts;
        // All rooms get this one copy, so it is relabelled at the second room and stays so for
        // later ones.
        QByteArray body = message.mid(48);
        for (size_t i = 0; i < m_rooms.size(); ++i) {
            auto* b = reinterpret_cast<uint8_t*>(body.data());
            if (i > 0 && body.size() >= 4 && wire::ReadU32(b) == wire::MSG_CHAT_SAY) wire::WriteU32(b, wire::MSG_CHAT_SAY_COPY);
            ::SendMessage(m_rooms[i]->GetSafeHwnd(), WM_NET_BROADCAST, WPARAM(body.constData()), LPARAM(body.size()));
        }
    }
}
