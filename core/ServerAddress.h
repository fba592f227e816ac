#pragma once
// Web addresses that the server names (a module's page, an issued invoice's page) are opened
// only when they are http or https URLs, through the desktop's URL handler. Anything else is
// never executed: it is shown as text in a message.
#include "WinTypes.h"

#include <QByteArray>
#include <QUrl>

#include <functional>

class Wnd;

class ServerAddress {
public:
    // The address (GBK, blanks around it ignored) as an http or https URL with a host; an
    // invalid URL otherwise.
    static QUrl WebUrl(const QByteArray& gbk);
    static bool IsWebAddress(const QByteArray& gbk) { return WebUrl(gbk).isValid(); }

    // Opens a web address with the desktop's URL handler (TRUE when handed over); anything
    // else shows "  此地址不是网页地址,未打开:" and the address in the skinned message box
    // "提示" owned by `owner` and returns FALSE.
    static BOOL Open(const QByteArray& gbk, Wnd* owner = nullptr);

    // A link the client built itself (a messenger chat, a mail) goes to the desktop's URL
    // handler; TRUE when something took it. A link nothing handles shows nothing.
    static BOOL OpenLink(const QUrl& url);
    // The messenger's chat link for a number (GBK): only digits, or nothing, make one; an
    // invalid URL otherwise.
    static QUrl ChatLink(const QByteArray& number);
    // A mailto link to `address` with `subject` (GBK), the address encoded as the link's path and
    // the subject as its one query item, so that a "?", "&" or "," in either adds nothing to the link.
    static QUrl MailLink(const QByteArray& address, const QByteArray& subject);

    // Tests see the URL instead of a browser starting; an empty function ends the override.
    using OpenFunction = std::function<bool(const QUrl&)>;
    static void SetOpenFunction(OpenFunction open);
};
