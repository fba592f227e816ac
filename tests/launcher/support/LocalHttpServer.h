#pragma once
// A small HTTP/1.1 server on a loopback port for the launcher's tests. It runs on its own
// thread (the launcher's fetches block their caller), answers one request per connection and
// records every request. Replies are set per request target: a status, a body, extra headers,
// a redirect, a body cut short or paused part-way, a Content-Length that lies, or chunked
// transfer. Unknown targets get 404.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool sendContentLength = true;
        int64_t declaredLength = -1;  // the Content-Length to claim, when not the body's size
        int64_t cutAfter = -1;        // send only this many body bytes, then close
        int64_t pauseAfter = -1;      // send this many body bytes, then wait for ResumeBody()
        bool chunked = false;
    };
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray version;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };

    LocalHttpServer();  // listening on 127.0.0.1, ephemeral port
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    uint16_t Port() const { return m_port; }
    QByteArray BaseUrl() const;  // "http://127.0.0.1:<port>"

    void Set(const QByteArray& target, const Reply& reply);
    void SetBody(const QByteArray& target, const QByteArray& body, int status = 200);
    void Redirect(const QByteArray& target, const QByteArray& location, int status = 302);
    void Remove(const QByteArray& target);

    QList<Request> Requests() const;
    int CountFor(const QByteArray& target) const;
    void ClearRequests();

    // While held, requests are read and recorded but their replies wait for Release().
    void Hold();
    void Release();

    // Whether a reply waits at its pauseAfter mark; ResumeBody() sends the rest.
    bool BodyPaused() const;
    void ResumeBody();

private:
    void Run();
    void Serve(int fd);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_held = false;
    bool m_bodyPaused = false;
    bool m_bodyResumed = false;
    bool m_stopping = false;
    QMap<QByteArray, Reply> m_replies;
    QList<Request> m_requests;
};
