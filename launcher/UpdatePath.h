#pragma once
// Where an entry of the update list goes: the launcher's folder plus update_to (the local
// folder), then the entry's update_name (the local file). The list decides these paths, so they
// are checked: update_to and update_name are GBK text; backslashes (and slashes) in update_to
// are folder separators and a leading one means "from the launcher's folder". Refused are:
// ".." or a colon (drive letters) or a control byte (below 0x20, NUL included, or 0x7F) in
// either, a separator in update_name, a name that
// names no file ("" or "."), an update_to that does not begin with a separator (appended to the
// folder's own name it would name a sibling of the folder), and any path that after normalising
// lies outside the launcher's folder.
#include <QByteArray>
#include <QString>

class UpdatePath {
public:
    // appFolder has no trailing separator. On success gives the normalised local folder and
    // local file; false when the entry must not be written.
    static bool Resolve(const QString& appFolder, const QByteArray& updateTo,
                        const QByteArray& updateName, QString* folder, QString* file);

    // Opens `folder` (as Resolve gave it, below appFolder) level by level from appFolder without
    // following a symbolic link at any level, so that a link planted in the launcher's folder
    // leads nowhere; only the last level is created when missing (its parent must exist). A
    // descriptor of the folder (O_DIRECTORY, close-on-exec) for the caller to close, or -1.
    static int OpenFolder(const QString& appFolder, const QString& folder);
};
