#include "SheetReading.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace SheetReading {

namespace {

// The length of the well-formed UTF-8 character at `p` (one of at most `left` bytes); 0 when
// the bytes there are none.
size_t Utf8CharLength(const unsigned char* p, size_t left) {
    const unsigned char c = p[0];
    size_t n;
    uint32_t min;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000;
    } else {
        return 0;
    }
    if (left < n) return 0;
    uint32_t code = c & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = code << 6 | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

int WriteNumber(double value, char* out) {
    if (!std::isfinite(value)) return 0;
    char* o = out;
    // Whole numbers of at most 15 digits are their digits and ".0".
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15) {
        const long long whole = static_cast<long long>(value);
        if (static_cast<double>(whole) == value) {
            if (whole == 0) {
                std::memcpy(o, "0.0", 3);
                return 3;
            }
            o = std::to_chars(o, out + 32, whole).ptr;
            *o++ = '.';
            *o++ = '0';
            return int(o - out);
        }
    }
    // A number of a few decimals (an amount, a rate) is the double nearest to its short
    // decimal form, which is then also its 15 significant digits correctly rounded. Only the
    // whole number nearest to the scaled magnitude can give the magnitude back, so rounding it
    // half up finds the one llround would.
    static constexpr double kScales[] = {10.0, 100.0, 1000.0, 10000.0};
    if (magnitude < 1e11) {
        for (int k = 0; k < 4; ++k) {
            const long long n = static_cast<long long>(magnitude * kScales[k] + 0.5);
            if (double(n) / kScales[k] != magnitude) continue;
            const int decimals = k + 1;
            unsigned long long digits = static_cast<unsigned long long>(n);
            char reversed[24];
            int count = 0;
            while (digits > 0 || count <= decimals) {
                reversed[count++] = char('0' + digits % 10);
                digits /= 10;
            }
            if (value < 0) *o++ = '-';
            for (int i = count - 1; i >= decimals; --i) *o++ = reversed[i];
            *o++ = '.';
            int last = 0;  // trailing zeros go
            while (last < decimals - 1 && reversed[last] == '0') ++last;
            for (int i = decimals - 1; i >= last; --i) *o++ = reversed[i];
            return int(o - out);
        }
    }
    return WriteNumberInFull(value, out);
}

int WriteNumberInFull(double value, char* out) {
    if (!std::isfinite(value)) return 0;
    char* o = out;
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

void AsciiLower(char* gbk, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < size) {  // a double-byte character
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') gbk[i] = char(c - 'A' + 'a');
    }
}

void* ThreadConverter(const char* to, const char* from) {
    struct Converters {
        std::vector<std::pair<std::string, iconv_t>> open;
        ~Converters() {
            for (const auto& c : open) {
                if (c.second != iconv_t(-1)) iconv_close(c.second);
            }
        }
    };
    thread_local Converters converters;
    std::string key = std::string(to) + '\n' + from;
    for (const auto& c : converters.open) {
        if (c.first == key) return c.second;
    }
    const iconv_t cd = iconv_open(to, from);
    converters.open.emplace_back(std::move(key), cd);
    return cd;
}

void GbkEncoder::Append(const char* utf8, size_t size, std::string* out) {
    if (!out || size == 0) return;
    void* const converter = ThreadConverter("GBK", "UTF-8");
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    size_t left = size;
    // A byte order mark at the start is dropped, as the client's decoding drops it.
    if (left >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
        in += 3;
        left -= 3;
    }
    const iconv_t cd = iconv_t(converter);
    if (cd != iconv_t(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[1024];
    while (left > 0) {
        if (cd != iconv_t(-1)) {
            char* inp = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
            char* outp = buf;
            size_t outLeft = sizeof buf;
            const size_t r = iconv(cd, &inp, &left, &outp, &outLeft);
            out->append(buf, sizeof buf - outLeft);
            in = reinterpret_cast<const unsigned char*>(inp);
            if (r != size_t(-1) || errno == E2BIG) continue;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        // A character GBK cannot hold, or bytes that are no UTF-8 (the reader makes none): one '?'.
        out->push_back('?');
        const size_t skip = std::max<size_t>(1, Utf8CharLength(in, left));
        in += skip;
        left -= skip;
    }
}

}  // namespace SheetReading
