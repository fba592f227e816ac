#include "ExcelWorkbook.h"

#include "GbkText.h"
#include "WritablePages.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TARNWICK_XLS_SANITIZED 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TARNWICK_XLS_SANITIZED 1
#endif
#ifdef TARNWICK_XLS_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace ExcelWorkbook {

const char* const kDriverName = "Microsoft Excel Driver (*.xls)";

namespace {

// A child that sends nothing for this long is taken for hung (FreeXL looping on a hostile
// file, or a lock some other thread held when the child was made).
constexpr int kXlsSilenceMs = 30000;
// All texts of a sheet together stay below this, whatever the file claims.
constexpr qsizetype kXlsMaxTexts = qsizetype(256) << 20;

// How the child's reading ended, as its end frame says.
enum : char { kXlsEndRead = 0, kXlsEndUnopened = 1, kXlsEndNoSheet = 2 };

// ASCII letters lowered, every other byte kept (GBK's second bytes included).
QByteArray AsciiLower(const QByteArray& gbk) {
    QByteArray out = gbk;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (GbkText::IsLeadByte(c) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') out[i] = char(c - 'A' + 'a');
    }
    return out;
}

// The number's text into `out` (room for 400 bytes); its length. Empty when not finite.
int WriteNumber(double value, char* out) {
    if (!std::isfinite(value)) return 0;
    char* o = out;
    // Whole numbers of at most 15 digits are their digits and ".0".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        if (value == 0) {
            std::memcpy(o, "0.0", 3);
            return 3;
        }
        o = std::to_chars(o, out + 32, static_cast<long long>(value)).ptr;
        *o++ = '.';
        *o++ = '0';
        return int(o - out);
    }
    // 15 significant digits, correctly rounded, then the point put in by hand: never an exponent.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
    if (r.ec != std::errc()) return 0;
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', size_t(r.ptr - sci)));
    if (!e) return 0;
    char digits[16];
    int count = 0;
    for (const char* p = sci; p < e; ++p) {
        if (*p != '.') digits[count++] = *p;
    }
    while (count > 1 && digits[count - 1] == '0') --count;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    if (value < 0) *o++ = '-';
    if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i) *o++ = i < count ? digits[i] : '0';
        *o++ = '.';
        if (count > whole) {
            for (int i = whole; i < count; ++i) *o++ = digits[i];
        } else {
            *o++ = '0';
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -exponent - 1; ++i) *o++ = '0';
        for (int i = 0; i < count; ++i) *o++ = digits[i];
    }
    return int(o - out);
}

// --- the child ------------------------------------------------------------------------------

// Frames out to the pipe, gathered into large writes.
class XlsFrameWriter {
public:
    explicit XlsFrameWriter(int fd) : m_fd(fd) {
        m_buffer.reserve(kFlushAt + 4096);
        WritablePages::Prefault(m_buffer.data(), size_t(m_buffer.capacity()));
    }

    // Starts a frame; its texts follow through Text, Finish closes it.
    void Begin(char kind) {
        m_frameAt = m_buffer.size();
        m_buffer.append(kind);
        m_buffer.append(4, '\0');
    }
    void Text(const char* data, qsizetype size) {
        char length[4];
        qToLittleEndian(uint32_t(size), length);
        m_buffer.append(length, 4).append(data, size);
    }
    void Finish() {
        qToLittleEndian(uint32_t(m_buffer.size() - m_frameAt - 5), m_buffer.data() + m_frameAt + 1);
        if (m_buffer.size() >= kFlushAt) Flush();
    }
    // The end frame, everything written, the child gone.
    [[noreturn]] void EndAndExit(char how) {
        Begin(SheetFrames::kEnd);
        m_buffer.append(how);
        Finish();
        Flush();
        _exit(0);
    }

private:
    static constexpr qsizetype kFlushAt = 256 * 1024;

    void Flush() {
        const char* p = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, size_t(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);  // the parent stopped listening
            p += n;
            left -= n;
        }
        m_buffer.resize(0);
    }

    int m_fd;
    QByteArray m_buffer;
    qsizetype m_frameAt = 0;
};

// One cell's text as the driver gave it, into `out` (cleared first).
void CellTextInto(const void* handle, unsigned row, unsigned short column, GbkText::Encoder& gbk, QByteArray* out) {
    out->resize(0);
    FreeXL_CellValue value;
    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) return;
    char number[400];
    switch (value.type) {
    case FREEXL_CELL_INT:
        out->append(number, WriteNumber(value.value.int_value, number));
        return;
    case FREEXL_CELL_DOUBLE:
        out->append(number, WriteNumber(value.value.double_value, number));
        return;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const char* text = value.value.text_value;
        if (!text) return;
        const size_t size = std::strlen(text);
        bool ascii = true;
        for (size_t i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
        // ASCII is the same in GBK; the rest goes through UTF-16 as the other texts do.
        if (ascii) {
            out->append(text, qsizetype(size));
        } else {
            gbk.Append(QString::fromUtf8(text, qsizetype(size)), out);
        }
        return;
    }
    default:
        return;
    }
}

// The child's whole life: FreeXL reads the workbook, the texts go out as frames, then it ends.
// It never returns: whatever FreeXL does to this process stays in it.
[[noreturn]] void ReadInChild(int fd, const QByteArray& path, const QByteArray& wanted, qint64 fileSize) {
    // A crash here is only the parent's business: no crash handler, sanitizer report or fuzzer
    // artifact of the parent's runs for it, and FreeXL's words have no reader.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGPIPE}) std::signal(sig, SIG_DFL);
#ifdef TARNWICK_XLS_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, STDERR_FILENO);

    // FreeXL keeps every cell, a few times the file's size.
    WritablePages::WarmForkedHeap(size_t(std::clamp<qint64>(fileSize * 6, 8 << 20, 24 << 20)));
    XlsFrameWriter out(fd);
    const void* handle = nullptr;
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) out.EndAndExit(kXlsEndUnopened);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN) {
        out.EndAndExit(kXlsEndUnopened);
    }
    GbkText::Encoder gbk;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) out.EndAndExit(kXlsEndUnopened);
    int found = -1;
    for (unsigned int i = 0; i < count && found < 0; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) continue;
        QByteArray gbkName;
        gbk.Append(QString::fromUtf8(name), &gbkName);
        if (AsciiLower(gbkName) == wanted) found = int(i);
    }
    if (found < 0) out.EndAndExit(kXlsEndNoSheet);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        out.EndAndExit(kXlsEndUnopened);
    }
    // Until the header every cell of a row is read (a row with a value is the header); after
    // it only the fields' cells.
    std::vector<unsigned short> fieldColumns;
    QList<QByteArray> cells(columns);
    unsigned int r = 0;
    for (; r < rows && fieldColumns.empty(); ++r) {
        bool any = false;
        for (unsigned short c = 0; c < columns; ++c) {
            CellTextInto(handle, r, c, gbk, &cells[c]);
            any = any || !cells[c].isEmpty();
        }
        if (!any) continue;
        out.Begin(SheetFrames::kFields);
        for (unsigned short c = 0; c < columns; ++c) {
            if (cells[c].isEmpty()) continue;
            fieldColumns.push_back(c);
            out.Text(cells[c].constData(), cells[c].size());
        }
        out.Finish();
    }
    QByteArray cell;
    for (; r < rows; ++r) {
        out.Begin(SheetFrames::kRecord);
        for (unsigned short c : fieldColumns) {
            CellTextInto(handle, r, c, gbk, &cell);
            out.Text(cell.constData(), cell.size());
        }
        out.Finish();
    }
    // Closing the workbook is left to the end of the process.
    out.EndAndExit(kXlsEndRead);
}

// --- the parent -----------------------------------------------------------------------------

// Waits for the child; true when it ended by itself with status 0.
bool ChildEndedWell(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// --- frames ---------------------------------------------------------------------------------

QList<QByteArray> Sheet::Record(qsizetype record) const {
    QList<QByteArray> out;
    if (record < 0 || record >= RecordCount()) return out;
    out.reserve(fields.size());
    for (qsizetype f = 0; f < fields.size(); ++f) out << Cell(record, f).toByteArray();
    return out;
}

bool SheetFrames::Feed(const char* data, qsizetype size) {
    if (m_broken) return false;
    if (size <= 0) return true;
    // Whole frames are taken where they lie; only a frame cut by the pipe waits in m_pending.
    if (m_pending.isEmpty()) {
        const qsizetype used = TakeFrames(data, size);
        if (used < 0) return false;
        m_pending.append(data + used, size - used);
        return true;
    }
    m_pending.append(data, size);
    const qsizetype used = TakeFrames(m_pending.constData(), m_pending.size());
    if (used < 0) return false;
    m_pending.remove(0, used);
    return true;
}

qsizetype SheetFrames::TakeFrames(const char* data, qsizetype size) {
    qsizetype at = 0;
    while (size - at >= 5) {
        const char* frame = data + at;
        const uint32_t length = qFromLittleEndian<uint32_t>(frame + 1);
        const bool fits = length <= kMaxPayload;
        if (fits && size - at - 5 < qsizetype(length)) break;  // the rest is still on its way
        if (!fits || !Take(frame[0], frame + 5, length)) {
            m_broken = true;
            return -1;
        }
        at += 5 + qsizetype(length);
    }
    return at;
}

bool SheetFrames::Take(char kind, const char* payload, uint32_t size) {
    if (m_end != End::None) return false;  // nothing after the end
    if (kind == kEnd) {
        if (size != 1) return false;
        switch (payload[0]) {
        case kXlsEndRead: m_end = End::Read; return true;
        case kXlsEndUnopened: m_end = End::Unopened; return true;
        case kXlsEndNoSheet: m_end = End::NoSheet; return true;
        default: return false;
        }
    }
    if (kind != kFields && kind != kRecord) return false;
    if ((kind == kFields) == m_fieldsSeen) return false;  // fields once, and before any record
    // The texts first checked, then taken: a malformed frame leaves the sheet as it was.
    qsizetype count = 0;
    for (uint32_t at = 0; at < size; ++count) {
        if (size - at < 4) return false;
        const uint32_t length = qFromLittleEndian<uint32_t>(payload + at);
        if (length > size - at - 4) return false;
        if (kind == kFields && length == 0) return false;  // an empty header cell makes no field
        at += 4 + length;
    }
    Sheet& sheet = *m_sheet;
    if (kind == kFields) {
        if (count == 0) return false;
        m_fieldsSeen = true;
        sheet.fields.reserve(count);
        for (uint32_t at = 0; at < size;) {
            const uint32_t length = qFromLittleEndian<uint32_t>(payload + at);
            sheet.fields << QByteArray(payload + at + 4, length);
            at += 4 + length;
        }
        return true;
    }
    if (count != sheet.fields.size()) return false;
    if (sheet.texts.size() + qsizetype(size) > kXlsMaxTexts) return false;
    // Grown by doubling, each new stretch made writable at once.
    if (sheet.texts.capacity() - sheet.texts.size() < qsizetype(size)) {
        sheet.texts.reserve(std::max<qsizetype>(sheet.texts.size() * 2 + qsizetype(size), 1 << 20));
        WritablePages::Prefault(sheet.texts.data() + sheet.texts.size(), size_t(sheet.texts.capacity() - sheet.texts.size()));
    }
    if (sheet.ends.capacity() - sheet.ends.size() < size_t(count)) {
        sheet.ends.reserve(std::max<size_t>(sheet.ends.size() * 2 + size_t(count), 1 << 16));
        WritablePages::Prefault(sheet.ends.data() + sheet.ends.size(), (sheet.ends.capacity() - sheet.ends.size()) * sizeof(uint32_t));
    }
    for (uint32_t at = 0; at < size;) {
        const uint32_t length = qFromLittleEndian<uint32_t>(payload + at);
        sheet.texts.append(payload + at + 4, length);
        sheet.ends.push_back(uint32_t(sheet.texts.size()));
        at += 4 + length;
    }
    return true;
}

// --- the driver -----------------------------------------------------------------------------

bool InstalledDrivers(QByteArray* list) {
    if (!list) return false;
    *list = QByteArray(kDriverName) + '\0' + '\0';
    return true;
}

QByteArray NumberText(double value) {
    char text[400];
    return QByteArray(text, WriteNumber(value, text));
}

bool ReadSheet(const QString& path, const QByteArray& sheetName, Sheet* sheet, QByteArray* error) {
    Sheet discard;
    Sheet& out = sheet ? *sheet : discard;
    out = {};
    const auto fail = [&](const QByteArray& text) {
        if (error) *error = text;
        return false;
    };
    const QByteArray unopened = GbkText::FromUtf8("无法打开工作簿");
    // Everything the child needs is made before it exists.
    const QByteArray encodedPath = QFile::encodeName(path);
    const qint64 fileSize = QFileInfo(path).size();
    QByteArray wanted = sheetName;
    if (wanted.endsWith('$')) wanted.chop(1);
    wanted = AsciiLower(wanted);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(unopened);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(unopened);
    }
    if (pid == 0) {
        ::close(fds[0]);
        ReadInChild(fds[1], encodedPath, wanted, fileSize);
    }
    ::close(fds[1]);

    SheetFrames frames(&out);
    bool whole = false;  // the stream came to its end by itself
    char buffer[64 * 1024];  // what a pipe holds
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kXlsSilenceMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // silent too long, or poll failed
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) whole = true;
        if (n <= 0 || !frames.Feed(buffer, n)) break;
    }
    ::close(fds[0]);
    if (!whole) ::kill(pid, SIGKILL);
    const bool ended = ChildEndedWell(pid);
    const SheetFrames::End end = frames.Ending();
    if (!whole || !ended || end == SheetFrames::End::None || end == SheetFrames::End::Unopened) return fail(unopened);
    if (end == SheetFrames::End::NoSheet) return fail(GbkText::FromUtf8("找不到子表 ") + sheetName);
    return true;
}

}  // namespace ExcelWorkbook
