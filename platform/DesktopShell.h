#pragma once
// Hands local files to the desktop: a document opens in the desktop's viewer for its type, and
// a file can be shown in its folder in the file manager. Programs and scripts are never
// started: OpenDocument refuses any file that could run (by its type, its name or its
// execute permission). Nothing goes through a command string: Qt's desktop services start the
// handler with an argument vector.
//
// Tests: while a DesktopShell::Hook lives nothing is started; every request is recorded
// (refused ones too, with refused set).
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <vector>

class DesktopShell {
public:
    // True for executables, shared libraries, scripts, desktop entries, installers and
    // anything with an execute permission bit.
    static bool IsProgramOrScript(const QString& path);
    // Opens the document with the desktop's viewer; false when refused or when nothing could
    // be started.
    static bool OpenDocument(const QString& path);
    // Opens the folder that holds the file.
    static bool ShowInFolder(const QString& path);
    // An address the server named (GBK), taken only as an http or https address with a host;
    // blanks around it are ignored. Anything else is not a web address.
    static bool IsWebAddress(const QByteArray& gbk, QUrl* url = nullptr);

    class Hook {
    public:
        enum class Kind { Document, Folder };
        struct Request {
            Kind kind;
            QString target;  // the document, or the folder that is opened
            bool refused;
        };
        Hook();
        ~Hook();
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;
        const std::vector<Request>& Requests() const { return m_requests; }

    private:
        friend class DesktopShell;
        std::vector<Request> m_requests;
        Hook* m_previous;
    };
};
