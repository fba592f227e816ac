#pragma once
// A symbolic link of another user's, in a folder the test made (a shared one, 1777, to test the
// rules of shared folders). As root: a link made here, pointing where the test says, and given
// to another user. A normal user can make no link of someone else's, nor can a user namespace
// (it maps the user's own id alone): one of the system's own links (root's) is mounted over an
// empty file of that name in the mount namespace of a child of its own (as SmallFileSystem
// does), where the kernel allows one, and reached through the child's root, /proc/<child>/root;
// it points where the system's link points. The child ends with the object or with the test
// process, a kill included.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace testutil {

class ForeignLink {
public:
    static constexpr uid_t kSomeoneElse = 4321;

    ForeignLink(const QString& folder, const QString& name, const QString& target);
    ~ForeignLink();
    ForeignLink(const ForeignLink&) = delete;
    ForeignLink& operator=(const ForeignLink&) = delete;

    bool Made() const { return !m_path.isEmpty(); }
    // Why it could not be made (for a test to skip with).
    QString Why() const { return m_why; }
    // The link, and the folder it is in, as this process reaches them.
    QString Path() const { return m_path; }
    QString Folder() const { return m_folder; }
    // Whether it points at the target the test gave (else at the system's file).
    bool PointsAtTarget() const { return m_pid < 0; }

private:
    pid_t m_pid = -1;
    QByteArray m_mountPoint;  // the file the system's link is mounted over
    QString m_path;
    QString m_folder;
    QString m_why;
};

}  // namespace testutil
