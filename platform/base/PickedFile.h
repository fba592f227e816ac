#pragma once
// A file the user picked in a file dialog, to read or to write. The path is the user's but what
// it names may be anything: a named pipe (its open would wait for a writer), a device that never
// ends (/dev/zero), a folder, a file of gigabytes, or nothing by the time it is opened. Every
// open here is made without waiting (O_NONBLOCK) and is checked on the opened descriptor, never
// on the path, so that what was checked is what is read; only a regular file is taken.
//
// Reading takes the file whole up to a bound, on a thread of its own: the caller's event loop
// turns meanwhile (windows paint, timers fire; the user's input waits), and a file on a share
// that stops answering is given up after a minute. A reading that lasts more than a moment shows
// the box of a long reading (ReadingWait), whose 取消 ends it at once: nothing is kept, and the
// thread reads no further piece (one held by the system ends whenever the system lets it).
//
// Writing takes one of two ways. A record (the bank's export) is the chosen file itself, emptied,
// and every piece written is on disk before Write returns, so that a crash loses nothing written.
// A saved copy (a download) is made complete first in a file of its own, unnamed where the
// system allows and never readable by others; Commit then puts it in place: a new file is linked
// in under its name, an existing one is replaced by a rename only when that keeps its owner,
// group, mode, links, attributes and place, else the complete content is written into the file
// itself (also when its folder takes no new file: the copy is then made in the temporary folder),
// once its old content is kept aside and the room for the new one reserved (where the file system
// reserves nothing, only when its free room covers it); a write that still fails puts the old
// content back. A failed write leaves an existing file as it was, a full disk included; only a kill
// while the bytes go into the file leaves a mix. Temporary names are short, so any valid name can
// be saved, and the folder is synced after a name is made.
#include "PathWalk.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <ctime>
#include <functional>

class PickedFile {
public:
    enum class Outcome {
        Read,       // the bytes are the whole file
        NotOpened,  // missing, not readable, no regular file, a read error, or given up
        TooLarge,   // larger than the bound: nothing is kept
        Cancelled,  // the clerk ended the reading: nothing is kept, and nothing is to be shown
        Stopped,    // the taker of the pieces ended the reading (ReadInPieces)
    };
    struct Contents {
        Outcome outcome = Outcome::NotOpened;
        QByteArray bytes;
    };

    // The whole file, when it is a regular file of at most `bound` bytes.
    static Contents Read(const QString& path, qint64 bound);
    // The file read as Read reads it, but each piece handed to `take` on the reading thread as it
    // comes, and kept nowhere else: a reader that makes something of the bytes makes it while the
    // file is read, off the caller's thread. Once the whole file came, `take` gets an empty
    // piece. `take` returning false ends the reading (Stopped). After a Cancelled or given-up
    // reading the thread may still be in `take` for a moment: it must hold nothing but what it
    // owns.
    // Then, when the reading came whole, `land` (where given) takes what `take` made to the
    // caller's side in steps, on the caller's thread and still within the wait: called once a
    // turn of the event loop until it returns true, so that windows paint between its steps. A
    // reading the clerk ends meanwhile is Cancelled, and what was landed is the caller's to undo.
    using Taker = std::function<bool(QByteArrayView piece)>;
    using Lander = std::function<bool()>;
    static Outcome ReadInPieces(const QString& path, qint64 bound, Taker take, Lander land = {});
    // The short text that tells the user a file past `bound` was refused ("  文件超过8MB,未导入."),
    // GBK.
    static QByteArray TooLargeText(qint64 bound);
    // Tests: called on the reading thread before each piece of a file is read, with the bytes read
    // so far; a test holds a reading there as a share that stops answering would. Empty: none.
    using ReadGate = std::function<void(qint64 done)>;
    static void SetReadGate(ReadGate gate);

    // Opened for reading, or not open (missing, not readable, no regular file).
    static PickedFile Open(const QString& path);
    // Size in bytes of a regular file, -1 for anything else.
    static qint64 SizeOf(const QString& path);

    PickedFile() = default;
    ~PickedFile();
    PickedFile(PickedFile&& other) noexcept;
    PickedFile& operator=(PickedFile&& other) noexcept;
    PickedFile(const PickedFile&) = delete;
    PickedFile& operator=(const PickedFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The size when it was opened; never more than that is read.
    qint64 Size() const { return m_size; }
    // Up to `max` bytes; 0 at the size it was opened with, -1 on an error.
    qint64 ReadSome(char* data, qint64 max);
    // Reads from the start again (a second sending of the same file).
    bool Rewind();
    // Whether the open file still has the size, modification time and change time it had when
    // opened: false once anyone wrote to it, cut it or changed it otherwise, so that what was
    // read from it may be a mix of old and new bytes.
    bool Unchanged() const;

    // A file saved where the user chose.
    class Writer {
    public:
        Writer() = default;
        ~Writer();  // an unfinished copy is removed; a record keeps what was written
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // Starts a saved copy. False when the target is there and is no regular file (a folder,
        // a pipe, a device) or one the user may not write, is a link to nothing, or is missing
        // and its folder takes no new file. A target that is a link is written where it points.
        // The way there is walked with the rules of shared folders (PathWalk): a link of another
        // user's there is not followed and another user's file there not written (false); a
        // file there with other names is not written through, its name is given to the copy.
        bool Create(const QString& target);
        // Opens a record: the target itself, created or emptied. False on the same grounds, and
        // for a file in a shared folder that has other names.
        bool CreateRecord(const QString& target);
        bool IsOpen() const { return m_fd >= 0; }
        // Bytes written so far.
        qint64 Size() const { return m_size; }
        // Whole or not at all: a part written is cut away again; false then. A record's bytes are
        // on disk when it returns true; a record whose name no longer names it takes nothing.
        bool Write(const char* data, qint64 size);
        bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
        // A copy put in the target's place (on disk first); false, and the target as it was,
        // when it cannot be. A record is closed.
        bool Commit();
        // An unfinished copy removed, the target as it was; a record closed as it is.
        void Abandon();

    private:
        bool Stage(bool tempFolderToo);
        bool PutInPlace();
        bool KeepsWhatItWas();
        bool LinkIn(bool replace);
        bool WriteInto(int fd);
        // Whether the record's path still leads to it (`place`, when given: where).
        bool StillNamed(PathWalk::Place* place = nullptr) const;
        void Close();

        int m_fd = -1;        // a copy: the copy; a record: the target
        int m_target = -1;    // a copy of an existing file: the target, as checked
        int m_folder = -1;    // the target's folder
        bool m_record = false;
        bool m_made = false;      // a record: made by this writer
        bool m_inFolder = false;  // a copy made in the target's folder
        bool m_shared = false;    // that folder is shared (PathWalk)
        qint64 m_size = 0;
        QByteArray m_name;    // the target's name in its folder
        QByteArray m_path;    // a record: its path as chosen
        QByteArray m_temp;    // a copy with a name of its own: that name in the folder
        unsigned long long m_dev = 0, m_ino = 0;  // a record: what it is
    };

private:
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_done = 0;
    struct timespec m_modified {};
    struct timespec m_changed {};
};
