/*
 * Runs the open and save dialogs, either on Qt's file dialog or on the answers a hook holds ready.
 * The constructor decodes the GBK texts once and turns the filter into Qt name filters, so DoModal
 * works with finished values. DoModal leaves its result in m_path, which the getters read
 * afterwards. The hook is found through a file-wide pointer without a lock, so hooks and dialogs
 * belong on one thread.
 */
#include "FileDialog.h"

#include "GbkText.h"
#include "QtTranslations.h"
#include "WindowChrome.h"
#include "Wnd.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
FileDialog::Hook* g_fileDialogHook = nullptr;
}

FileDialog::Hook::Hook() : m_previous(g_fileDialogHook) { g_fileDialogHook = this; }
// Puts back the hook that was newest before this one, so hooks have to be destroyed in the reverse
// order of their creation.
FileDialog::Hook::~Hook() { g_fileDialogHook = m_previous; }
void FileDialog::Hook::PushFileName(const QString& path) { m_answers.emplace_back(path); }
void FileDialog::Hook::PushCancel() { m_answers.emplace_back(std::nullopt); }

FileDialog::FileDialog(BOOL openFileDialog, const QByteArray& defaultExt, const QByteArray& fileName, DWORD flags,
                       const QByteArray& filter, Wnd* parent)
    : m_open(openFileDialog),
      m_defaultExt(GbkText::ToUnicode(defaultExt)),
      m_fileName(GbkText::ToUnicode(fileName)),
      m_flags(flags),
      m_filters(ParseFilter(GbkText::ToUnicode(filter))),
      m_parent(parent) {}

QStringList FileDialog::ParseFilter(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "All Files (*.*)|*.*||" splits into the pair, then two empty parts; the empty description at
    // i = 2 ends the loop. A last description without patterns is skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        if (description.isEmpty()) break;
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        // Qt reads the patterns from the parentheses; a description that already shows them
        // gets them replaced by what this system matches.
        QString shown = description;
        const qsizetype open = shown.lastIndexOf(QLatin1Char('('));
        if (open > 0 && shown.endsWith(QLatin1Char(')'))) shown = shown.left(open).trimmed();
        // Both places are filled in one call, so a "%2" inside a description stays text.
        out << QStringLiteral("%1 (%2)").arg(shown, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

QString FileDialog::GetFileName() const { return QFileInfo(m_path).fileName(); }

int FileDialog::DoModal() {
    // A run that is cancelled must not leave the path of an earlier one behind.
    m_path.clear();
    if (g_fileDialogHook) {
        g_fileDialogHook->m_records.push_back(Hook::Shown{m_open, m_fileName, m_filters, m_flags});
        if (g_fileDialogHook->m_answers.empty()) return IDCANCEL;
        std::optional<QString> answer = g_fileDialogHook->m_answers.front();
        g_fileDialogHook->m_answers.pop_front();
        // An empty name counts as a cancel, so IDOK comes with a path here too.
        if (!answer || answer->isEmpty()) return IDCANCEL;
        m_path = *answer;
        return IDOK;
    }
    Wnd* owner = m_parent ? m_parent->GetTopLevel() : Wnd::GetMainWnd();
    QWidget* parentWidget = owner ? owner->GetWidget() : nullptr;
    QtTranslations::Needed();
    QFileDialog dialog(parentWidget);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!m_filters.isEmpty()) dialog.setNameFilters(m_filters);
    if (!m_defaultExt.isEmpty()) dialog.setDefaultSuffix(m_defaultExt);
    // Qt asks before overwriting by default, so a missing flag has to switch that off.
    if (!(m_flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!m_fileName.isEmpty()) dialog.selectFile(m_fileName);
    WindowChrome::TitleAndCloseOnly(&dialog);
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return IDCANCEL;
    m_path = files.first();
    return IDOK;
}
