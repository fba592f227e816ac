#pragma once
// GBK, the text encoding of the wire and of the INI files. QByteArray holds GBK bytes,
// QString what the user sees; these helpers convert at that boundary and cut and compare GBK
// byte strings without ever splitting a double-byte character.
#include <QByteArray>
#include <QString>

namespace GbkText {

// Lead byte of a double-byte character (0x81..0xFE).
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// GBK bytes to Unicode. A byte sequence that is not GBK becomes U+FFFD; a NUL ends nothing.
QString ToUnicode(const QByteArray& gbk);
QString ToUnicode(const char* gbk, int length);

// Unicode to GBK. A character GBK cannot hold becomes '?'.
QByteArray FromUnicode(const QString& text);
// A UTF-8 text of the sources (captions, messages) as GBK bytes.
QByteArray FromUtf8(const char* utf8);

// A converter to GBK of its own, as FromUnicode converts, without the shared lock: for one
// thread, or for a child process, whose copy of the shared lock may be held by a thread that
// did not come along.
class Encoder {
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    // Appends the text's GBK bytes to `out`.
    void Append(QStringView text, QByteArray* out);

private:
    void* m_cd;
};

// Length of the longest prefix of at most maxBytes bytes that ends on a character boundary.
int BoundaryAtMost(const char* data, int length, int maxBytes);

// The text cut to at most maxBytes bytes, at the last whole character.
QByteArray CutToBytes(const QByteArray& gbk, int maxBytes);

}  // namespace GbkText
