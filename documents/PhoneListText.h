#pragma once
// The recipients of a phone-list text file: one recipient a line, its first two pieces (split at
// blanks, tabs and line feeds) the name and the mobile number; further pieces are ignored and a
// line with fewer than two pieces gives nothing. Line breaks may be LF or CR LF; a carriage
// return at the end of a piece is dropped, and a line whose name or number is left empty so
// gives nothing. Lines may be of any length and are GBK, which never
// has a blank, tab or line feed inside a character. A NUL ends its line, as it ends a C text.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

class PhoneListText {
public:
    struct Entry {
        QByteArray name;    // GBK
        QByteArray mobile;  // GBK
        bool operator==(const Entry&) const = default;
    };

    using Take = std::function<void(QByteArrayView name, QByteArrayView mobile)>;

    static QList<Entry> Read(const QByteArray& bytes);
    // The same recipients in the same order, each handed over as views into `bytes`: a list of
    // a million lines makes no text of its own.
    static void ForEach(QByteArrayView bytes, const Take& take);

    // The same again, the text coming in pieces as a file is read: each line is handed over once
    // it is whole, the last one at End.
    class Stream {
    public:
        explicit Stream(Take take) : m_take(std::move(take)) {}
        void Feed(QByteArrayView piece);
        void End();

    private:
        Take m_take;
        QByteArray m_open;  // the line the pieces so far end in, not yet whole
    };
};
