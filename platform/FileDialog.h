#pragma once
// The open and save file dialogs. The filter is written as the client writes it,
// "All Files (*.*)|*.*||" (pairs of description and patterns, ';' between patterns); "*.*"
// matches every file, with or without a dot. A save dialog with OFN_OVERWRITEPROMPT asks before
// it names a file that exists. Paths come back as QString (what the file system is given);
// the texts the client passes in are GBK.
//
// Tests: while a FileDialog::Hook lives, no dialog is shown: every DoModal is recorded and
// answered at once with the next name pushed (IDOK), or IDCANCEL when none is left or a cancel
// was pushed. Hooks nest; the newest answers.
#include "WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

class Wnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class FileDialog {
public:
    FileDialog(BOOL openFileDialog, const QByteArray& defaultExt = {}, const QByteArray& fileName = {},
               DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const QByteArray& filter = {},
               Wnd* parent = nullptr);

    int DoModal();  // IDOK with a path, else IDCANCEL
    QString GetPathName() const { return m_path; }
    QString GetFileName() const;

    bool IsOpenDialog() const { return m_open; }
    QString ProposedName() const { return m_fileName; }
    // The filter as Qt name filters: "All Files (*)".
    QStringList NameFilters() const { return m_filters; }
    static QStringList ParseFilter(const QString& filter);

    class Hook {
    public:
        struct Shown {
            bool open = false;
            QString proposedName;
            QStringList filters;
            DWORD flags = 0;
        };
        Hook();
        ~Hook();
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

        void PushFileName(const QString& path);
        void PushCancel();
        const std::vector<Shown>& Records() const { return m_records; }
        int Count() const { return int(m_records.size()); }

    private:
        friend class FileDialog;
        std::deque<std::optional<QString>> m_answers;
        std::vector<Shown> m_records;
        Hook* m_previous;
    };

private:
    bool m_open;
    QString m_defaultExt;
    QString m_fileName;
    DWORD m_flags;
    QStringList m_filters;
    Wnd* m_parent;
    QString m_path;
};
