#pragma once
// One user's client for the chat tests: a real NetClient connected to the stand-in server, a
// receiving window that logs in when asked, reassembles the server's fragments and relays
// every broadcast to its chat rooms in order, the first as it came and every later one with
// a chat line relabelled 1035 -> 1039, as the main window does for its module windows.
#include "Comm_Chat.h"
#include "NetClient.h"
#include "Wnd.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <vector>

class ChatSettings;

class ChatTestClient : public Wnd {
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
    int Broadcasts() const { return m_broadcasts; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPayload(const uint8_t* data, int length);
    void OnMessage(QByteArray message);

    QByteArray m_number;
    QByteArray m_password;
    QByteArray m_name;
    ChatSettings* m_settings;
    NetClient m_net;
    bool m_loggedIn = false;
    int m_broadcasts = 0;
    std::map<int, QByteArray> m_channels;
    std::vector<std::unique_ptr<Wnd>> m_hosts;
    std::vector<std::unique_ptr<Comm_Chat>> m_rooms;
};
