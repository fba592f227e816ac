#pragma once
// A bare client socket for protocol tests: it frames and scrambles what it sends exactly as
// the client does and takes the server's frames apart into fragments and messages, without
// any of the client's own classes. Every read is bounded by a timeout.
#include "WireProtocol.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <map>
#include <optional>

class RawWireClient {
public:
    struct Fragment {
        uint32_t type = 0;   // channel * 10 + part
        uint32_t total = 0;  // the message's total length
        uint32_t word8 = 0;
        uint32_t word12 = 0;
        QByteArray bytes;    // the fragment's share of the message
        int Channel() const { return int(type / 10); }
        int Part() const { return int(type % 10); }
    };
    struct Message {
        QByteArray bytes;            // the reassembled message
        QList<Fragment> fragments;   // as they arrived, headers included
        int channel = 0;
        uint32_t Code() const;       // first word
    };

    RawWireClient() = default;
    ~RawWireClient();
    RawWireClient(const RawWireClient&) = delete;
    RawWireClient& operator=(const RawWireClient&) = delete;

    bool Connect(uint16_t port, const char* host = "127.0.0.1");
    // The scramble mask of what it sends (the default one unless set).
    void SetMask(uint8_t mask) { mask_ = mask; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Bytes exactly as given.
    bool SendRaw(const QByteArray& bytes);
    // One frame: length word, then the payload XORed with the mask (the length word is not).
    bool SendPayload(const QByteArray& payload);
    // [1026][employee number text, 50 bytes][password, 50 bytes]
    bool SendLogin(const QByteArray& number, const QByteArray& password);
    bool SendHeartbeat();
    // [11034][28 zero bytes][block]
    bool SendRequest(const QByteArray& block);
    // [1034][28 zero bytes][kind][handle][0][0][body]
    bool SendBroadcast(uint32_t kind, uint32_t handle, const QByteArray& body);

    static QByteArray RequestBlock(uint32_t kind, uint32_t handle, uint32_t code, const QList<QByteArray>& params);
    static QByteArray SimpleBlock(uint32_t kind, uint32_t handle, uint32_t code, uint32_t employee);
    static QByteArray CodeOnlyBlock(uint32_t kind, uint32_t handle, uint32_t code);
    static QByteArray U32(uint32_t v);

    // The next frame from the server, taken apart as a fragment.
    std::optional<Fragment> ReadFragment(int timeoutMs = 5000);
    // The next complete message: fragments are collected per channel (part 0 starts over,
    // part 2 ends the message) until one ends.
    std::optional<Message> ReadMessage(int timeoutMs = 5000);
    // Logs in and reads the reply; true when the server accepted. Reads the login ask first
    // when it has not been read yet.
    bool LogIn(const QByteArray& number, const QByteArray& password, int timeoutMs = 5000);
    // True once the server has closed the connection (end of stream), reading and dropping
    // whatever arrives before that.
    bool WaitForClose(int timeoutMs = 5000);

private:
    bool ReadAtLeast(qsizetype n, int timeoutMs);
    int fd_ = -1;
    uint8_t mask_ = wire::kDefaultScrambleMask;
    QByteArray in_;
    bool sawLoginAsk_ = false;
    std::map<int, Message> partial_;
};
