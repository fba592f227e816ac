#pragma once
// The launcher's application: where it runs from and what it knows of the client executable.
// The client is always looked for in the launcher's own folder under the name
// TARNWICK_CLIENT_EXE ("Tarnwick").
#include <QByteArray>
#include <QString>

class CUpdaterApp {
public:
    // The launcher's own executable path as the system reports it (/proc/self/exe).
    CUpdaterApp();
    // Tests place a launcher path of their own.
    explicit CUpdaterApp(QString modulePath);

    const QString& ModulePath() const { return m_modulePath; }

    // The module path cut before its last separator (no trailing separator); the whole path
    // when it holds none. The system gives an absolute path, so that only happens when the path
    // could not be read at all ("").
    QString GetAppFolder() const;

    // The client executable beside the launcher, or "" when the module path has no separator.
    QString ClientExePath() const;

    // The client's length in bytes; -1 when the module path has no separator or the client is
    // missing or not a readable regular file. Lengths beyond 32 bits read as the 32-bit maximum.
    int GetClientExeSize() const;

    // The client's file version note with every blank removed ("1, 0, 1, 1" gives 1,0,1,1);
    // "" when the module path has no separator, or the client is missing, unreadable or has no
    // version note.
    QByteArray GetClientExeVersion() const;

    // Runs the wait window modally and returns FALSE: the process ends when the window closes.
    int InitInstance();

    // The executable's path from the system, "" when it cannot be read.
    static QString ModuleFileName();

private:
    QString m_modulePath;
};
