/*
 * Converts text between GBK bytes and UTF-16 through iconv, and finds cut points in GBK byte
 * strings. The free functions share one pair of descriptors and hold its lock for a whole
 * conversion, while an Encoder opens a descriptor for itself and takes no lock. Both routes to GBK
 * end in the same loop, so they replace characters alike. Bad input does not stop a conversion: it
 * leaves a substitute and the loop goes on behind it.
 */
#include "GbkText.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {

// iconv descriptors are not thread-safe; one pair behind a lock is plenty for our volumes.
struct Converters {
    iconv_t toUtf16 = iconv_open("UTF-16LE", "GBK");
    iconv_t fromUtf16 = iconv_open("GBK", "UTF-16LE");
    std::mutex lock;
};

Converters& Conv() {
    static Converters c;
    return c;
}

// UTF-16 to GBK through `cd`; what GBK cannot hold becomes '?' (a surrogate pair is one
// character).
void AppendGbk(iconv_t cd, QStringView text, QByteArray* out) {
    // The descriptor outlives the call, so any state an earlier text left in it is cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.data()));
    size_t inLeft = size_t(text.size()) * 2;
    char buf[1024];
    while (inLeft > 0) {
        char* outp = buf;
        size_t outLeft = sizeof(buf);
        size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
        out->append(buf, int(sizeof(buf) - outLeft));
        // E2BIG only means that buf is full: what was converted is already appended, and the next
        // round goes on from in.
        if (r == size_t(-1) && errno != E2BIG) {
            out->append('?');
            // Two bytes are one UTF-16 unit. A high surrogate takes its partner along, so D83D
            // DE00 gives one '?' and not two.
            size_t skip = 2;
            if (inLeft >= 4) {
                char16_t u = char16_t(uint8_t(in[0]) | uint8_t(in[1]) << 8);
                if (u >= 0xD800 && u <= 0xDBFF) skip = 4;
            }
            if (skip > inLeft) skip = inLeft;
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

}  // namespace

namespace GbkText {

QString ToUnicode(const char* gbk, int length) {
    QString out;
    if (length <= 0) return out;
    out.reserve(length);
    Converters& c = Conv();
    std::lock_guard guard(c.lock);
    iconv(c.toUtf16, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(gbk);
    size_t inLeft = size_t(length);
    char16_t buf[512];
    while (inLeft > 0) {
        char* outp = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof(buf);
        size_t r = iconv(c.toUtf16, &in, &inLeft, &outp, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buf), int((sizeof(buf) - outLeft) / 2));
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid or truncated sequence: one replacement character, skip one byte.
            out.append(QChar(0xFFFD));
            // Only the offending byte goes, so the one behind it is tried afresh: 81 0A gives
            // U+FFFD and then the line feed.
            ++in;
            --inLeft;
            iconv(c.toUtf16, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

QString ToUnicode(const QByteArray& gbk) { return ToUnicode(gbk.constData(), int(gbk.size())); }

QByteArray FromUtf8(const char* utf8) { return FromUnicode(QString::fromUtf8(utf8)); }

QByteArray FromUnicode(const QString& text) {
    QByteArray out;
    if (text.isEmpty()) return out;
    out.reserve(text.size() * 2);
    Converters& c = Conv();
    std::lock_guard guard(c.lock);
    AppendGbk(c.fromUtf16, text, &out);
    return out;
}

Encoder::Encoder() : m_cd(iconv_open("GBK", "UTF-16LE")) {}

Encoder::~Encoder() {
    if (iconv_t(m_cd) != iconv_t(-1)) iconv_close(iconv_t(m_cd));
}

void Encoder::Append(QStringView text, QByteArray* out) {
    if (!out || text.isEmpty()) return;
    AppendGbk(iconv_t(m_cd), text, out);
}

int BoundaryAtMost(const char* data, int length, int maxBytes) {
    if (maxBytes <= 0 || length <= 0) return 0;
    if (length <= maxBytes) return length;
    int i = 0;
    while (i < maxBytes) {
        // The walk must start at the front, since a trail byte can look like a lead byte. With B0
        // A1 41 C4 E3 and maxBytes 4, i goes to 2 and 3; the next step would reach 5, so 3 is
        // returned.
        int step = IsLeadByte(uint8_t(data[i])) && i + 1 < length ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

QByteArray CutToBytes(const QByteArray& gbk, int maxBytes) {
    return gbk.left(BoundaryAtMost(gbk.constData(), int(gbk.size()), maxBytes));
}

}  // namespace GbkText
