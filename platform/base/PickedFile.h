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
// thread reads no further piece (one held by the system ends whenever the system lets it). Writing goes to a temporary file beside the
// target, which takes the target's name only when complete: the target is never opened, and a
// failed write leaves it as it was.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class PickedFile {
public:
    enum class Outcome {
        Read,       // the bytes are the whole file
        NotOpened,  // missing, not readable, no regular file, a read error, or given up
        TooLarge,   // larger than the bound: nothing is kept
        Cancelled,  // the clerk ended the reading: nothing is kept, and nothing is to be shown
    };
    struct Contents {
        Outcome outcome = Outcome::NotOpened;
        QByteArray bytes;
    };

    // The whole file, when it is a regular file of at most `bound` bytes.
    static Contents Read(const QString& path, qint64 bound);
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

    // A file written beside the target and put in its place when complete.
    class Writer {
    public:
        Writer() = default;
        ~Writer();  // an unfinished file is removed
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // Starts the temporary file. False when the target is there and is no regular file (a
        // folder, a pipe, a device) or one the user may not write, or its folder takes no new
        // file. A target that is a link is written where the link points.
        bool Create(const QString& target);
        bool IsOpen() const { return m_fd >= 0; }
        // Bytes written so far.
        qint64 Size() const { return m_size; }
        // Whole or not at all: a part written is cut away again; false then.
        bool Write(const char* data, qint64 size);
        bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
        // Puts the file in the target's place (on disk first); false, and nothing left, when it
        // cannot be.
        bool Commit();
        // Removes the unfinished file; the target stays as it was.
        void Abandon();

    private:
        int m_fd = -1;
        qint64 m_size = 0;
        QByteArray m_temp;    // the temporary file's path
        QByteArray m_target;  // where it goes
    };

private:
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_done = 0;
};
