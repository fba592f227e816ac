#pragma once
// A second user's client for the chat tests, beside the real client of LoggedInClient: a real
// NetClient on its own connection to the stand-in server, the client's own ServerDispatcher
// (fragments, broadcasts relabelled 1035 -> 1039 for every room after the first), and chat
// rooms hosted in pop-ups that stand for its module windows. It logs in when the server asks.
#include "Comm_Chat.h"
#include "NetClient.h"
#include "ServerDispatcher.h"
#include "Wnd.h"

#include <QByteArray>

#include <memory>
#include <vector>

class ChatSettings;

class ChatTestClient : public Wnd, private ServerDispatcher::Host {
public:
    ChatTestClient(QByteArray number, QByteArray password, QByteArray name, ChatSettings* settings);
    ~ChatTestClient() override;

    // Connects and logs in; false when the server does not accept the user in time.
    bool Start(uint16_t port);
    // Opens one more chat room (a module window's), hosted in its own pop-up.
    Comm_Chat& AddRoom();
    Comm_Chat& Room(int i) { return *m_rooms[size_t(i)]; }
    int RoomCount() const { return int(m_rooms.size()); }
    NetClient& Net() { return m_net; }
    // Broadcasts that reached this client (each handed to all its rooms).
    int Broadcasts() const { return m_broadcasts; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnServerLoginAsk() override;
    void OnServerLoginReply(const uint8_t* message, int length) override;
    std::vector<HWND> BroadcastTargets() override;
    void OnDataReplyDone() override {}

    QByteArray m_number;
    QByteArray m_password;
    QByteArray m_name;
    ChatSettings* m_settings;
    NetClient m_net;
    ServerDispatcher m_dispatcher{*this};
    bool m_loggedIn = false;
    int m_broadcasts = 0;
    std::vector<std::unique_ptr<Wnd>> m_hosts;
    std::vector<std::unique_ptr<Comm_Chat>> m_rooms;
};
