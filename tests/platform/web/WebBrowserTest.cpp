/*
 * Drives the web browser control against a tiny HTTP server inside the test process and checks
 * what reaches the server, what the control shows and what it refuses. A test navigates to an
 * address of the server, then polls with WaitUntil until the page title, a recorded request or a
 * callback's flag shows the outcome. The server has no thread of its own: its slots run on the
 * test's event loop, so a page is answered only while that loop runs. Expectations about requests
 * rest on the lists the server fills as request heads arrive.
 */
#include "CWebBrowser2.h"

#include "DataExchange.h"
#include "Dialog.h"
#include "Gbk.h"
#include "TestUtil.h"
#include "WebEnginePageView.h"
#include "WebEngineSupport.h"

#include <QApplication>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

using testutil::WaitUntil;

namespace {

using testutil::Gbk;

// A small HTTP server on a loopback port: every request gets the page for its path and is
// recorded by its request line.
class PageServer {
public:
    // A request may arrive in pieces, so bytes are gathered per socket and nothing is answered
    // until the blank line that ends the head. A body is not waited for, which suffices for GET.
    PageServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may find several connections queued, so the queue is drained until it
            // yields null.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_pending[s] += s->readAll();
                    if (!m_pending[s].contains("\r\n\r\n")) return;
                    const QByteArray line = m_pending[s].left(m_pending[s].indexOf("\r\n"));
                    m_requests << line;
                    m_heads << m_pending[s].left(m_pending[s].indexOf("\r\n\r\n"));
                    // The second word of the request line: "GET /file HTTP/1.1" gives "/file". A
                    // line without one gives an empty path, which Page() answers with its default
                    // page.
                    const QByteArray path = line.split(' ').value(1);
                    const QByteArray body = Page(path);
                    // The attachment header travels inside the type string, after a line break, so
                    // the engine treats the reply as a download instead of showing it.
                    const QByteArray type = path.startsWith("/file")
                                                ? "application/octet-stream\r\nContent-Disposition: attachment; "
                                                  "filename=setup.exe"
                                                : "text/html; charset=utf-8";
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the queued reply has been written out, so the body is not
                    // cut short.
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port; Url() reads the chosen one back, so it is
        // meaningful only after this call.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QByteArray Url(const QByteArray& path) const {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + path;
    }
    const QList<QByteArray>& Requests() const { return m_requests; }
    // Each request's line and header lines.
    const QList<QByteArray>& Heads() const { return m_heads; }

private:
    // Paths are matched by prefix, so a query string does not matter. Anything unmatched gets the
    // blue report page, whose title and colours the tests look for.
    static QByteArray Page(const QByteArray& path) {
        if (path.startsWith("/file")) return "MZ not really a program";
        if (path.startsWith("/download")) {
            return "<html><head><title>download</title></head><body>"
                   "<a id='a' href='/file'>x</a><script>document.getElementById('a').click();</script>"
                   "</body></html>";
        }
        if (path.startsWith("/escape")) {
            // The page tries to leave for a local file by itself while it loads, without any
            // click.
            return "<html><head><title>escape</title></head><body>"
                   "<script>location.href='file:///etc/hostname';</script></body></html>";
        }
        return QString::fromUtf8("<html><head><meta charset='utf-8'><title>报表</title></head>"
                                 "<body style='margin:0;background:#2f6fb5;color:white;font-size:28px'>"
                                 "<p style='margin:20px'>抄表汇总 2024</p></body></html>")
            .toUtf8();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requests;
    QList<QByteArray> m_heads;
};

constexpr DlgItemTemplate kItems[] = {
    {CWebBrowser2::kControlId, CtlKind::WebBrowser, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 240, 160},
};
const DialogTemplate kTemplate{0, WS_POPUP, "宋体", 9, 0, 0, 240, 160, "", PackedItems<kItems>};

class PageDlg : public Dialog {
public:
    PageDlg() : Dialog(kTemplate) {}
    CWebBrowser2 m_browser;

protected:
    // Ties the template's control to m_browser, which is why the test looks at the member only
    // after the dialog's Create().
    void DoDataExchange(DataExchange& dx) override { DDX_Control(dx, CWebBrowser2::kControlId, m_browser); }
};

// A browser control filling a shown 320 x 200 window.
struct ShownBrowser {
    // Declared before the browser whose parent it is, so it is destroyed after it.
    Wnd host;
    WebBrowser browser;
    bool created = false;
    ShownBrowser() {
        host.Create(WS_POPUP, Rect{0, 0, 320, 200}, nullptr);
        // Kept in a field because a fatal gtest assertion cannot be used in a constructor; tests
        // assert it before they go on.
        created = browser.Create(WS_VISIBLE, Rect{0, 0, 320, 200}, &host, 1072);
        host.ShowWindow(SW_SHOW);
    }
};

}  // namespace

TEST(WebBrowser, LoadsAServerNamedPageFromATemplate) {
    ASSERT_TRUE(WebBrowser::HasViewFactory());
    PageServer server;
    PageDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(dlg.m_browser.IsCreated()) << "control 1072 of the template, bound with DDX_Control";
    EXPECT_STREQ(dlg.m_browser.GetRuntimeClassName(), "CWebBrowser2");

    EXPECT_TRUE(dlg.m_browser.Navigate(server.Url("/bill/index.jsp?p1=bill_default")));
    auto* view = dynamic_cast<WebEnginePageView*>(dlg.m_browser.View());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(WebEngineSupport::IsLoaded()) << "the view comes from the library beside the program";
    // The title matches only once the page has arrived and been decoded as UTF-8, so the checks on
    // the recorded request can follow at once.
    ASSERT_TRUE(WaitUntil([&] { return view->Engine()->title() == QString::fromUtf8("报表"); }, 60000))
        << view->Engine()->title().toStdString();
    ASSERT_FALSE(server.Requests().isEmpty());
    EXPECT_EQ(server.Requests().first(), QByteArray("GET /bill/index.jsp?p1=bill_default HTTP/1.1"));
    EXPECT_EQ(dlg.m_browser.GetLocationUrl().toString().toUtf8(), server.Url("/bill/index.jsp?p1=bill_default"));
    EXPECT_TRUE(dlg.m_browser.GetShownText().isEmpty());

    // The page is painted: its blue background and its white text show in the control.
    QImage shot;
    // Each poll takes a new picture. The background #2f6fb5 has red 47 and blue 181, so the corner
    // pixel passes, while a still white control has red 255 and fails. That blue has a grey value
    // of 99, so a pixel above 200 in the upper left area must come from the white text.
    auto painted = [&] {
        shot = dlg.GetWidget()->grab().toImage();
        const QRgb p = shot.pixel(shot.width() - 10, shot.height() - 10);
        if (qBlue(p) < 150 || qRed(p) > 90) return false;
        for (int y = 15; y < 60; ++y) {
            for (int x = 15; x < 200; ++x) {
                if (qGray(shot.pixel(x, y)) > 200) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(WaitUntil(painted, 30000));
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/web-browser.png"));
}

TEST(WebBrowser, AddressesThatAreNotWebAreShownAsText) {
    PageServer server;
    Wnd host;
    host.Create(WS_POPUP, Rect{0, 0, 320, 200}, nullptr);
    // Here the control is made through its factory and created by hand, not from a dialog
    // template. The pointer owns it and is declared after the host, so the control goes first.
    std::unique_ptr<Wnd> made = CWebBrowser2::CreateObject();
    auto* browser = dynamic_cast<CWebBrowser2*>(made.get());
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->Create("", "", WS_VISIBLE | WS_CHILD, Rect{0, 0, 320, 200}, &host, 1072));
    host.ShowWindow(SW_SHOW);
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://127.0.0.1/a",
                             "data:text/html,<b>x</b>", "http://", "  ", "\\\\server\\share\\a.exe"};
    for (const char* url : refused) {
        EXPECT_FALSE(browser->Navigate(url)) << url;
        EXPECT_EQ(browser->GetShownText(), QString::fromUtf8(url)) << "shown as typed, nothing loaded";
        EXPECT_TRUE(browser->GetLocationUrl().isEmpty()) << url;
    }
    // Must be checked before the accepted address below, since navigating there may bring a view
    // into being.
    EXPECT_EQ(browser->View(), nullptr) << "no page engine was even started";
    EXPECT_TRUE(server.Requests().isEmpty());

    // Blanks around a web address do not matter; a GBK path travels as UTF-8 percent-encoding.
    EXPECT_TRUE(browser->Navigate("  " + server.Url("/") + Gbk("报表") + "?p1=x  "));
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().isEmpty(); }, 60000));
    EXPECT_EQ(server.Requests().first(), QByteArray("GET /%E6%8A%A5%E8%A1%A8?p1=x HTTP/1.1"));
    // The last refused address was still shown before this navigation, so empty text proves that
    // success clears it.
    EXPECT_TRUE(browser->GetShownText().isEmpty());
}

TEST(WebBrowser, APageCannotLeadToLocalFiles) {
    // Declared before the browser: a page that goes away with a script's answer still pending
    // calls the answer on the way out.
    bool scriptRan = false, loadEnded = false;
    PageServer server;
    ShownBrowser shown;
    ASSERT_TRUE(shown.created);
    WebBrowser& browser = shown.browser;
    ASSERT_TRUE(browser.Navigate(server.Url("/escape")));
    auto* view = dynamic_cast<WebEnginePageView*>(browser.View());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Engine()->title() == "escape"; }, 60000));
    // Give the page's script its chance; the page stays where it was.
    QObject::connect(view->Engine(), &QWebEngineView::loadFinished, view->Engine(), [&](bool) { loadEnded = true; });
    // A second attempt, made from outside once the page has settled. The trailing 1 gives the
    // script a plain result to hand to the callback.
    view->Engine()->page()->runJavaScript("location.href='file:///etc/hostname'; 1", [&](const QVariant&) {
        scriptRan = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return scriptRan; }, 30000));
    // The navigation the script asked for has started by now; a refused one ends its load.
    WaitUntil([&] { return loadEnded; }, 3000);
    // The outcome is judged here, by where the view stands, and not by whether the wait above saw
    // a load end.
    EXPECT_EQ(view->Engine()->url().scheme(), QString("http"));
    EXPECT_EQ(view->Engine()->title(), QString("escape"));
}

TEST(WebBrowser, DownloadsAPageOffersAreRefused) {
    PageServer server;
    ShownBrowser shown;
    ASSERT_TRUE(shown.created);
    WebBrowser& browser = shown.browser;
    ASSERT_TRUE(browser.Navigate(server.Url("/download")));  // the engine and its profile start here
    QList<QWebEngineDownloadRequest::DownloadState> states;
    // The state is read while the signal is being delivered, so the download must already be
    // cancelled by then. Slots run in the order they were connected: connected before Navigate(),
    // this one would run ahead of any handler set up there.
    QObject::connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested,
                     [&](QWebEngineDownloadRequest* r) { states << r->state(); });
    ASSERT_TRUE(WaitUntil([&] { return !states.isEmpty(); }, 60000)) << "the page's link asked for a download";
    EXPECT_EQ(states.first(), QWebEngineDownloadRequest::DownloadCancelled);
}

// The engine speaks the client's language: pages are asked for in Chinese first, and its own
// error page (a site that cannot be reached) is in Chinese.
TEST(WebBrowser, PagesAreAskedForInChineseAndTheEnginesOwnPagesSpeakIt) {
    PageServer server;
    ShownBrowser shown;
    ASSERT_TRUE(shown.created);
    ASSERT_TRUE(shown.browser.Navigate(server.Url("/")));
    auto* view = dynamic_cast<WebEnginePageView*>(shown.browser.View());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Engine()->title() == QString::fromUtf8("报表"); }, 60000));
    ASSERT_FALSE(server.Heads().isEmpty());
    // The leading line break ties the match to the start of a header line.
    EXPECT_TRUE(server.Heads().first().contains("\r\nAccept-Language: zh-CN,zh;q=0.9")) << server.Heads().first().toStdString();

    // The system hands out a free port, and leaving the block closes the listener, so a connection
    // to that port is refused and the engine shows its own error page.
    quint16 closedPort = 0;
    {
        QTcpServer taken;
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
        closedPort = taken.serverPort();
    }
    ASSERT_TRUE(shown.browser.Navigate("http://127.0.0.1:" + QByteArray::number(closedPort) + "/"));
    // The answer may come after a wait gave up: it writes into what outlives the wait.
    auto text = std::make_shared<QString>();
    // The page text comes back asynchronously, so each poll asks anew and waits for its own
    // answer. A fresh flag per call keeps a late answer to an earlier poll from ending the current
    // wait, while the shared text simply takes the newest answer to arrive.
    const auto read = [&] {
        auto answered = std::make_shared<bool>(false);
        view->Engine()->page()->toPlainText([text, answered](const QString& t) {
            *text = t;
            *answered = true;
        });
        WaitUntil([&] { return *answered; }, 10000);
        return text->contains(QString::fromUtf8("无法访问"));
    };
    EXPECT_TRUE(WaitUntil(read, 60000)) << text->toStdString();
    // The text left by the last poll must also lack the English word, so a page mixing both
    // languages fails.
    EXPECT_FALSE(text->contains(QStringLiteral("reached"))) << text->toStdString();
}
