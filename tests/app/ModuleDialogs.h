#pragma once
// Which module's sweep makes a window of each dialog template the client's folders define
// (EveryDialogTemplate.h, made by the build): the layout, tab-ring, Tab-typing, date-picker,
// combo-key and list-row sweeps share it.
#include "EveryDialogTemplate.h"
#include "ModuleTable.h"
#include "Modules.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// The folders whose sources define the module windows, and which module sweeps the dialogs of a
// folder: a folder's own first module; the code-table folder with the HR module that hosts its
// pages; the shared folders with the first module.
inline const QStringList kSweptFolders = {"charging", "customer", "repair", "connection", "hr", "documents"};

inline QString SweepFolderOf(const ModuleTable& table) {
    const QString file = QString::fromLatin1(table.windowClass) + QStringLiteral(".cpp");
    for (const QString& folder : kSweptFolders) {
        if (QFile::exists(QStringLiteral(TARNWICK_SOURCE_DIR "/") + folder + QLatin1Char('/') + file)) return folder;
    }
    return {};
}

// The dialogs the module at `index` of Modules::All() sweeps.
inline QList<layout::NamedTemplate> DialogsOfModule(size_t index) {
    const auto& modules = Modules::All();
    const QString folder = SweepFolderOf(modules[index].table());
    bool firstOfFolder = true;
    for (size_t i = 0; i < index; ++i) {
        if (SweepFolderOf(modules[i].table()) == folder) firstOfFolder = false;
    }
    QList<layout::NamedTemplate> dialogs;
    if (!firstOfFolder) return dialogs;
    for (const FolderTemplate& entry : EveryDialogTemplate()) {
        QString owner = QString::fromLatin1(entry.folder);
        if (owner == QStringLiteral("hrcodes")) owner = QStringLiteral("hr");
        const bool shared = owner == QStringLiteral("framework") || owner == QStringLiteral("core");
        if (owner == folder || (shared && index == 0)) dialogs << entry.dialog;
    }
    return dialogs;
}
