#pragma once
// The way to a file the user chose to write, walked a name at a time with the rules a careful
// kernel applies in shared folders, applied here whatever the machine's own settings (they stop
// these tricks on most machines, not on all). A shared folder is one that everybody may write
// and whose sticky bit keeps each one's names their own (/tmp): anybody may put a name there,
// pointing anywhere, before the clerk saves under it. So, on the way to the file:
// - A symbolic link in a shared folder is followed only when it is the follower's own or the
//   folder owner's; anybody else's is refused (the folder owner's, like root's in /tmp, could
//   put anything there anyway). Links elsewhere are followed, whoever made them.
// - An existing file in a shared folder is written only when it is the writer's own or the
//   folder owner's: someone else's would read what the clerk saves.
// - An existing file in a shared folder that has other names (hard links) is not written
//   through: anybody may have linked someone's file there, and writing through the name would
//   write that file. Its name may still be replaced.
// Nothing on the way is followed by the kernel itself (each name is opened without following
// it), so what is checked is what is used; only the links of /proc, which name what no path
// names (/proc/<pid>/root), are left to the kernel to follow.
#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

class PathWalk {
public:
    // Where a path leads: the folder its last name is in, and what that name holds now.
    struct Place {
        Place() = default;
        ~Place();
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

        int folder = -1;          // the folder, opened to find names in (O_PATH)
        struct stat folderStat {};
        QByteArray name;          // the last name, no link: what it names is what it holds
        bool exists = false;
        struct stat entry {};     // what the name holds, when it exists
        bool throughLink = false; // the last name was reached through a link
    };

    // The place `path` leads to, every link on the way followed as the rules above allow, for
    // `user`'s file rights. False, with errno, when a name on the way is missing, no folder, a
    // link the rules refuse (EACCES), or too many links (ELOOP); a missing last name is a place.
    static bool Resolve(const QByteArray& path, Place* place, uid_t user);
    // The same for the calling thread's own file rights.
    static bool Resolve(const QByteArray& path, Place* place);

    // The rules, on what the names hold.
    static bool IsShared(const struct stat& folder);
    static bool FollowsLink(const struct stat& folder, const struct stat& link, uid_t follower);
    // Whether the existing file at a place may be saved over by `writer` at all.
    static bool MaySaveOver(const struct stat& folder, const struct stat& file, uid_t writer);
    // Whether it may be written into, rather than its name given to a new file.
    static bool MayWriteThrough(const struct stat& folder, const struct stat& file);

    // The file rights the calling thread acts with (its file-system user id).
    static uid_t FileUser();
};
