/*
 * Resolves a path one name at a time, holding an open handle on the folder reached so far. Links
 * are read and followed here and not by the kernel, except those on /proc, so that a link in a
 * shared folder can be refused because of its owner. The result is a Place: the open folder, the
 * last name in it and what was found there. A Place owns its folder descriptor and hands it over
 * when moved. The ownership tests work on stat data alone.
 */
#include "PathWalk.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace {

// As many links as the kernel follows on one path.
constexpr int kMostLinks = 40;

bool OnProc(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// readlinkat neither ends the text with a NUL nor says that it was cut, so a completely filled
// buffer counts as cut and is doubled, from 256 up to 65536 bytes.
QByteArray LinkText(int folder, const QByteArray& name) {
    QByteArray text(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.constData(), text.data(), size_t(text.size()));
        if (n < 0) return {};
        if (n < text.size()) return text.left(n);
        if (text.size() >= (1 << 16)) {
            errno = ENAMETOOLONG;
            return {};
        }
        text.resize(text.size() * 2);
    }
}

// The names of `path`, in order, before `rest`; whether it ends in a slash (then its last name
// must be a folder).
bool PutInFront(const QByteArray& path, QList<QByteArray>* rest) {
    QList<QByteArray> names;
    for (const QByteArray& name : path.split('/')) {
        if (!name.isEmpty()) names.append(name);
    }
    *rest = names + *rest;
    return path.endsWith('/');
}

}  // namespace

PathWalk::Place::~Place() {
    if (folder >= 0) ::close(folder);
}

PathWalk::Place::Place(Place&& other) noexcept
    : folder(std::exchange(other.folder, -1)),
      folderStat(other.folderStat),
      name(std::move(other.name)),
      exists(other.exists),
      entry(other.entry),
      throughLink(other.throughLink) {}

PathWalk::Place& PathWalk::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        if (folder >= 0) ::close(folder);
        folder = std::exchange(other.folder, -1);
        folderStat = other.folderStat;
        name = std::move(other.name);
        exists = other.exists;
        entry = other.entry;
        throughLink = other.throughLink;
    }
    return *this;
}

uid_t PathWalk::FileUser() {
    // An invalid id changes nothing and answers the one in use, for this thread alone.
    return uid_t(::syscall(SYS_setfsuid, -1));
}

// Both bits are needed: a folder of mode 1777 is shared, one of 0777 or 1770 is not.
bool PathWalk::IsShared(const struct stat& folder) {
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// In a root-owned folder of mode 1777, user 1000 follows links of user 1000 and of root, but not
// those of user 1001.
bool PathWalk::FollowsLink(const struct stat& folder, const struct stat& link, uid_t follower) {
    return !IsShared(folder) || link.st_uid == follower || link.st_uid == folder.st_uid;
}

bool PathWalk::MaySaveOver(const struct stat& folder, const struct stat& file, uid_t writer) {
    return !IsShared(folder) || file.st_uid == writer || file.st_uid == folder.st_uid;
}

// A file with a second hard link may also have a name elsewhere, and writing into it would change
// it there too.
bool PathWalk::MayWriteThrough(const struct stat& folder, const struct stat& file) {
    return !IsShared(folder) || file.st_nlink <= 1;
}

bool PathWalk::Resolve(const QByteArray& path, Place* place) { return Resolve(path, place, FileUser()); }

// The place is emptied first, so a failed walk leaves no folder in it; the reason is in errno.
// Success does not mean that the last name is a regular file: where exists is set, entry tells its
// type.
bool PathWalk::Resolve(const QByteArray& path, Place* place, uid_t user) {
    *place = Place();
    if (path.isEmpty() || path.contains('\0')) {
        errno = ENOENT;
        return false;
    }
    int folder = ::open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const auto fail = [&folder](int error) {
        if (folder >= 0) ::close(folder);
        errno = error;
        return false;
    };
    if (folder < 0) return fail(errno);
    QList<QByteArray> rest;
    bool folderWanted = PutInFront(path, &rest);  // the last name must be a folder
    bool throughLink = false;
    int links = 0;
    while (!rest.isEmpty()) {
        const QByteArray name = rest.takeFirst();
        const bool last = rest.isEmpty();
        struct stat here {}, st {};
        if (::fstat(folder, &here) != 0) return fail(errno);
        if (last && (name == "." || name == ".." || folderWanted)) return fail(EISDIR);
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last) return fail(errno);
            // Nothing there yet: a place, but never the far end of a link (a link to nothing).
            if (throughLink) return fail(ELOOP);
            place->folder = std::exchange(folder, -1);
            place->folderStat = here;
            place->name = name;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            // Counted over the whole path, so links that point at each other end here on the 41st.
            if (++links > kMostLinks) return fail(ELOOP);
            if (!FollowsLink(here, st, user)) return fail(EACCES);
            if (OnProc(folder)) {
                // A link of /proc names what its text does not: the kernel follows it.
                if (last) return fail(ELOOP);
                const int next = ::openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (next < 0) return fail(errno);
                ::close(folder);
                folder = next;
                continue;
            }
            const QByteArray text = LinkText(folder, name);
            if (text.isEmpty()) return fail(errno ? errno : ENOENT);
            const bool endsInSlash = PutInFront(text, &rest);
            // last still tells where the link stood before its names were added. Only a link in
            // final position sets throughLink; one that leads to a folder on the way does not.
            if (last) {
                throughLink = true;
                folderWanted = endsInSlash;
            }
            // A relative text goes on from the folder that holds the link; an absolute one starts
            // over. The root is opened before the old handle is closed, so that fail still has a
            // valid one to close.
            if (text.startsWith('/')) {
                const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0) return fail(errno);
                ::close(folder);
                folder = root;
            }
            if (rest.isEmpty()) return fail(EISDIR);  // a link to "/"
            continue;
        }
        if (last) {
            place->folder = std::exchange(folder, -1);
            place->folderStat = here;
            place->name = name;
            place->exists = true;
            place->entry = st;
            place->throughLink = throughLink;
            return true;
        }
        // A folder on the way, opened without following a link that took its name meanwhile.
        const int next = ::openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A name that turned into a link since fstatat reports the same error as a plain file in
        // that position.
        if (next < 0) return fail(errno == ELOOP ? ENOTDIR : errno);
        ::close(folder);
        folder = next;
    }
    return fail(EISDIR);  // "/" or only "." names
}
