/*
 * Turns server text and client-built links into URLs and hands them to the desktop, or to the
 * override function when one is set. Text from the server goes through WebUrl, and what that
 * rejects ends up as a message, while built links go out through OpenLink, which checks only that
 * the URL is valid.
 */
#include "ServerAddress.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "GbkText.h"
#include "MessageBoxHook.h"

#include <QDesktopServices>

namespace {

// A function-local static, so it exists from its first use; while it is empty it tests as false
// and the callers use QDesktopServices.
ServerAddress::OpenFunction& OpenOverride() {
    static ServerAddress::OpenFunction open;
    return open;
}

// The messenger's chat address; the number follows it.
const char* const kChatLinkPrefix = "tencent://message/?uin=";

}  // namespace

QUrl ServerAddress::WebUrl(const QByteArray& gbk) {
    const QString text = GbkText::ToUnicode(gbk).trimmed();
    // Strict parsing refuses malformed text that the tolerant mode would repair; a bare host name
    // has no scheme and is refused below.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return QUrl();
    }
    return url;
}

void ServerAddress::SetOpenFunction(OpenFunction open) { OpenOverride() = std::move(open); }

BOOL ServerAddress::Open(const QByteArray& gbk, Wnd* owner) {
    const QUrl url = WebUrl(gbk);
    if (url.isValid()) {
        const bool opened = OpenOverride() ? OpenOverride()(url) : QDesktopServices::openUrl(url);
        return opened ? TRUE : FALSE;
    }
    const QByteArray text = GbkText::FromUtf8("  此地址不是网页地址,未打开:") + gbk;
    const QByteArray title = GbkText::FromUtf8("提示");
    // The main window shows the message when it is the owner or none was given; with another
    // owner, or no main window, MessageBox does.
    if (CKORVELDlg* main = AfxGetMainWnd(); main && (!owner || owner == main)) {
        main->ShowMessage(title, text, TRUE);
    } else {
        MessageBox(owner, text, title, MB_OK | MB_ICONEXCLAMATION);
    }
    return FALSE;
}

BOOL ServerAddress::OpenLink(const QUrl& url) {
    if (!url.isValid()) return FALSE;
    const bool opened = OpenOverride() ? OpenOverride()(url) : QDesktopServices::openUrl(url);
    return opened ? TRUE : FALSE;
}

QUrl ServerAddress::ChatLink(const QByteArray& number) {
    // An empty number passes the loop and gives the bare prefix.
    for (char c : number) {
        if (c < '0' || c > '9') return QUrl();
    }
    return QUrl(QString::fromLatin1(kChatLinkPrefix) + QString::fromLatin1(number), QUrl::StrictMode);
}

QUrl ServerAddress::MailLink(const QByteArray& address, const QByteArray& subject) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Every character but letters, digits, "-._~" and "@" encoded: a "," would add a recipient.
    url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(GbkText::ToUnicode(address), "@")), QUrl::StrictMode);
    // Encoded in full, so that the subject's own characters stay text.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(GbkText::ToUnicode(subject))),
                 QUrl::StrictMode);
    return url;
}
