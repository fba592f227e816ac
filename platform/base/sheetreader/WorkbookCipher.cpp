#include "WorkbookCipher.h"

#include <algorithm>
#include <cstring>

namespace SheetReading {

namespace {

// The password writers encrypt with where the user gave none: a constant of the file format,
// the same in every file and every program, not a secret of anyone's.
constexpr char kDefaultPassword[] = "VelvetSweatshop";
constexpr size_t kDefaultPasswordLength = sizeof kDefaultPassword - 1;

// The RC4 forms take a new key at every 1,024 bytes of the stream.
constexpr size_t kBlockSize = 1024;

uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t RotateLeft(uint32_t v, int n) { return v << n | v >> (32 - n); }

// MD5's and SHA-1's common frame: 64-byte blocks, the message padded with 0x80, zeros and its
// length in bits (little-endian for MD5, big-endian for SHA-1).
template <typename Block>
void Digest(const unsigned char* data, size_t size, bool bigEndianLength, Block block) {
    const size_t whole = size / 64;
    for (size_t i = 0; i < whole; ++i) block(data + 64 * i);
    unsigned char tail[128] = {};
    const size_t rest = size % 64;
    if (rest > 0) std::memcpy(tail, data + 64 * whole, rest);
    tail[rest] = 0x80;
    const size_t tailSize = rest + 9 <= 64 ? 64 : 128;
    const uint64_t bits = uint64_t(size) * 8;
    for (int k = 0; k < 8; ++k) tail[tailSize - 8 + size_t(k)] = uint8_t(bits >> (8 * (bigEndianLength ? 7 - k : k)));
    block(tail);
    if (tailSize == 128) block(tail + 64);
}

class Rc4 {
public:
    void Key(const unsigned char* key, size_t size) {
        for (int k = 0; k < 256; ++k) m_s[k] = uint8_t(k);
        uint8_t j = 0;
        for (int k = 0; k < 256; ++k) {
            j = uint8_t(j + m_s[k] + key[size_t(k) % size]);
            std::swap(m_s[k], m_s[j]);
        }
        m_i = m_j = 0;
    }
    uint8_t Next() {
        m_i = uint8_t(m_i + 1);
        m_j = uint8_t(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        return m_s[uint8_t(m_s[m_i] + m_s[m_j])];
    }

private:
    uint8_t m_s[256] = {};
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};

// The default password as UTF-16LE, as the RC4 forms hash it.
std::string PasswordUtf16() {
    std::string out;
    for (size_t k = 0; k < kDefaultPasswordLength; ++k) out.append({kDefaultPassword[k], '\0'});
    return out;
}

// The key of each block of the stream, for one of the RC4 forms.
class BlockKeys {
public:
    // BIFF8's RC4: MD5 of the password, its first 5 bytes and the salt sixteen times, MD5 of
    // that; a block's key is the MD5 of its first 5 bytes and the block's number.
    void Standard(const unsigned char salt[16]) {
        const std::string password = PasswordUtf16();
        unsigned char h0[16];
        Md5(reinterpret_cast<const unsigned char*>(password.data()), password.size(), h0);
        unsigned char buffer[16 * 21];
        for (int k = 0; k < 16; ++k) {
            std::memcpy(buffer + 21 * k, h0, 5);
            std::memcpy(buffer + 21 * k + 5, salt, 16);
        }
        unsigned char h1[16];
        Md5(buffer, sizeof buffer, h1);
        m_cryptoApi = false;
        m_baseSize = 5;
        std::memcpy(m_base, h1, 5);
    }
    // CryptoAPI RC4: SHA-1 of the salt and the password; a block's key is the first bits of the
    // SHA-1 of that and the block's number (a 40-bit key taken as 128 bits, the rest zeros).
    void CryptoApi(const unsigned char salt[16], size_t keyBytes) {
        std::string input(reinterpret_cast<const char*>(salt), 16);
        input += PasswordUtf16();
        Sha1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), m_base);
        m_cryptoApi = true;
        m_baseSize = 20;
        m_keyBytes = keyBytes;
    }
    void Key(uint32_t block, Rc4* rc4) const {
        unsigned char input[24];
        std::memcpy(input, m_base, m_baseSize);
        for (int k = 0; k < 4; ++k) input[m_baseSize + size_t(k)] = uint8_t(block >> (8 * k));
        unsigned char key[20] = {};
        if (!m_cryptoApi) {
            Md5(input, m_baseSize + 4, key);
            rc4->Key(key, 16);
            return;
        }
        unsigned char hash[20];
        Sha1(input, m_baseSize + 4, hash);
        std::memcpy(key, hash, m_keyBytes);
        rc4->Key(key, m_keyBytes == 5 ? 16 : m_keyBytes);
    }

private:
    bool m_cryptoApi = false;
    unsigned char m_base[20] = {};
    size_t m_baseSize = 5;
    size_t m_keyBytes = 16;
};

// The RC4 key stream at a stream position: rekeyed at each block, forward only within one.
class BlockStream {
public:
    explicit BlockStream(const BlockKeys& keys) : m_keys(keys) {}
    void Apply(unsigned char* data, size_t at, size_t count) {
        Seek(at);
        for (size_t k = 0; k < count; ++k) data[k] ^= Next();
    }

private:
    void Seek(size_t at) {
        if (at / kBlockSize != m_block || at < m_at) Rekey(at / kBlockSize);
        while (m_at < at) Next();
    }
    void Rekey(size_t block) {
        m_block = block;
        m_at = block * kBlockSize;
        m_keys.Key(uint32_t(block), &m_rc4);
    }
    uint8_t Next() {
        if (m_at / kBlockSize != m_block) Rekey(m_at / kBlockSize);
        ++m_at;
        return m_rc4.Next();
    }

    const BlockKeys& m_keys;
    Rc4 m_rc4;
    size_t m_block = SIZE_MAX;
    size_t m_at = 0;
};

// Whether the password the RC4 keys were made from is the file's: the verifier and its hash,
// decrypted in one run with block 0's key, agree.
bool Verified(const BlockKeys& keys, bool sha1, const unsigned char* verifier, const unsigned char* verifierHash) {
    Rc4 rc4;
    keys.Key(0, &rc4);
    unsigned char plain[16];
    for (int k = 0; k < 16; ++k) plain[k] = verifier[k] ^ rc4.Next();
    unsigned char hash[20];
    if (sha1) {
        Sha1(plain, 16, hash);
    } else {
        Md5(plain, 16, hash);
    }
    const size_t hashSize = sha1 ? 20 : 16;
    uint8_t differ = 0;
    for (size_t k = 0; k < hashSize; ++k) differ |= uint8_t(hash[k] ^ (verifierHash[k] ^ rc4.Next()));
    return differ == 0;
}

// XOR obfuscation (method 1): the 16-byte array the data is XORed with, made from the password.
void XorArray(const unsigned char* password, size_t length, unsigned char out[16]) {
    static constexpr uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                  0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
    static constexpr uint16_t kXorMatrix[105] = {
        0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
        0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
        0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
        0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
        0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
        0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
        0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
        0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};
    static constexpr uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
    uint16_t key = kInitialCode[length - 1];
    int element = 0x68;
    for (size_t k = length; k-- > 0;) {
        uint8_t c = password[k];
        for (int bit = 0; bit < 7; ++bit, --element) {
            if (c & 0x40) key ^= kXorMatrix[element];
            c = uint8_t(c << 1);
        }
    }
    const auto xorRor = [](uint8_t a, uint8_t b) {
        const uint8_t v = a ^ b;
        return uint8_t(v >> 1 | v << 7);
    };
    const uint8_t high = uint8_t(key >> 8);
    const uint8_t low = uint8_t(key & 0xFF);
    std::memset(out, 0, 16);
    size_t index = length;
    if (index % 2 == 1) {
        out[index] = xorRor(kPad[0], high);
        --index;
        out[index] = xorRor(password[length - 1], low);
    }
    while (index > 0) {
        --index;
        out[index] = xorRor(password[index], high);
        --index;
        out[index] = xorRor(password[index], low);
    }
    index = 15;
    for (int pad = 15 - int(length); pad > 0; pad -= 2, index -= 2) {
        out[index] = xorRor(kPad[pad], high);
        out[index - 1] = xorRor(kPad[pad - 1], low);
    }
}

// XOR obfuscation's password verifier (method 1).
uint16_t XorVerifier(const unsigned char* password, size_t length) {
    uint16_t verifier = 0;
    for (size_t k = length + 1; k-- > 0;) {
        const uint8_t byte = k == 0 ? uint8_t(length) : password[k - 1];
        verifier = uint16_t(((verifier & 0x4000) ? 1 : 0) | ((verifier << 1) & 0x7FFF));
        verifier ^= byte;
    }
    return uint16_t(verifier ^ 0xCE4B);
}

// Records whose bodies are never encrypted.
bool NeverEncrypted(uint16_t type) {
    switch (type) {
    case 0x0809:  // BOF
    case 0x002F:  // FILEPASS
    case 0x0194:  // USREXCL
    case 0x0195:  // FILELOCK
    case 0x00E1:  // INTERFACEHDR
    case 0x0196:  // RRDINFO
    case 0x0138:  // RRDHEAD
        return true;
    default:
        return false;
    }
}
constexpr uint16_t kBoundSheet = 0x0085;  // its first 4 bytes, the sheet's position, are plain

// Calls `decrypt(data, at, count, recordSize)` for every encrypted span of the records from
// `from` on; stops at a record that does not fit (the reading refuses it later).
template <typename Decrypt>
void EachEncryptedSpan(std::string* stream, size_t from, Decrypt decrypt) {
    auto* p = reinterpret_cast<unsigned char*>(stream->data());
    const size_t size = stream->size();
    for (size_t at = from; at <= size && size - at >= 4;) {
        const uint16_t type = Get16(p + at);
        const size_t n = Get16(p + at + 2);
        const size_t body = at + 4;
        if (size - body < n) break;
        if (!NeverEncrypted(type)) {
            const size_t plain = type == kBoundSheet ? std::min<size_t>(4, n) : 0;
            decrypt(p + body + plain, body + plain, n - plain, n);
        }
        at = body + n;
    }
}

}  // namespace

void Md5(const unsigned char* data, size_t size, unsigned char out[16]) {
    static constexpr uint32_t kSines[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static constexpr int kShifts[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    Digest(data, size, false, [&h](const unsigned char* block) {
        uint32_t m[16];
        for (int k = 0; k < 16; ++k) m[k] = Get32(block + 4 * k);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d), g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d, g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d), g = (7 * i) % 16;
            }
            f += a + kSines[i] + m[g];
            a = d;
            d = c;
            c = b;
            b += RotateLeft(f, kShifts[(i / 16) * 4 + i % 4]);
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d;
    });
    for (int k = 0; k < 16; ++k) out[k] = uint8_t(h[k / 4] >> (8 * (k % 4)));
}

void Sha1(const unsigned char* data, size_t size, unsigned char out[20]) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    Digest(data, size, true, [&h](const unsigned char* block) {
        uint32_t w[80];
        for (int k = 0; k < 16; ++k) {
            const unsigned char* p = block + 4 * k;
            w[k] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        }
        for (int k = 16; k < 80; ++k) w[k] = RotateLeft(w[k - 3] ^ w[k - 8] ^ w[k - 14] ^ w[k - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int k = 0; k < 80; ++k) {
            uint32_t f, constant;
            if (k < 20) {
                f = (b & c) | (~b & d), constant = 0x5A827999;
            } else if (k < 40) {
                f = b ^ c ^ d, constant = 0x6ED9EBA1;
            } else if (k < 60) {
                f = (b & c) | (b & d) | (c & d), constant = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d, constant = 0xCA62C1D6;
            }
            const uint32_t t = RotateLeft(a, 5) + f + e + constant + w[k];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    });
    for (int k = 0; k < 20; ++k) out[k] = uint8_t(h[k / 4] >> (8 * (3 - k % 4)));
}

bool DecryptWorkbookRecords(std::string* stream, size_t from, const unsigned char* filePass, size_t size, bool biff8) {
    const auto* password = reinterpret_cast<const unsigned char*>(kDefaultPassword);
    // XOR obfuscation: Excel 5's record holds its key and verifier alone; BIFF8's says type 0.
    const bool xorType = !biff8 || (size >= 2 && Get16(filePass) == 0);
    if (xorType) {
        const unsigned char* fields = biff8 ? filePass + 2 : filePass;
        if (size < (biff8 ? 6u : 4u) || Get16(fields + 2) != XorVerifier(password, kDefaultPasswordLength)) return false;
        unsigned char array[16];
        XorArray(password, kDefaultPasswordLength, array);
        EachEncryptedSpan(stream, from, [&array](unsigned char* data, size_t at, size_t count, size_t recordSize) {
            for (size_t k = 0; k < count; ++k) {
                const uint8_t v = data[k] ^ array[(at + k + recordSize) % 16];
                data[k] = uint8_t(v >> 5 | v << 3);
            }
        });
        return true;
    }
    if (size < 6 || Get16(filePass) != 1) return false;
    const uint16_t major = Get16(filePass + 2);
    const uint16_t minor = Get16(filePass + 4);
    BlockKeys keys;
    if (major == 1 && minor == 1) {
        if (size < 6 + 48) return false;
        keys.Standard(filePass + 6);
        if (!Verified(keys, false, filePass + 22, filePass + 38)) return false;
    } else if (major >= 2 && major <= 4 && minor == 2) {
        // Flags, the header's size, the header, then the verifier.
        if (size < 14) return false;
        const size_t headerSize = Get32(filePass + 10);
        if (headerSize < 20 || headerSize > size - 14) return false;
        const unsigned char* header = filePass + 14;
        const uint32_t algorithm = Get32(header + 8);
        const uint32_t hash = Get32(header + 12);
        uint32_t keyBits = Get32(header + 16);
        if (keyBits == 0) keyBits = 40;
        if ((algorithm != 0 && algorithm != 0x6801) || (hash != 0 && hash != 0x8004) || keyBits < 40 || keyBits > 128 || keyBits % 8 != 0) {
            return false;
        }
        const size_t verifierAt = 14 + headerSize;
        if (size - verifierAt < 4 + 16 + 16 + 4 + 20 || Get32(filePass + verifierAt) != 16 || Get32(filePass + verifierAt + 36) != 20) return false;
        keys.CryptoApi(filePass + verifierAt + 4, keyBits / 8);
        if (!Verified(keys, true, filePass + verifierAt + 20, filePass + verifierAt + 40)) return false;
    } else {
        return false;
    }
    BlockStream cipher(keys);
    EachEncryptedSpan(stream, from, [&cipher](unsigned char* data, size_t at, size_t count, size_t) { cipher.Apply(data, at, count); });
    return true;
}

}  // namespace SheetReading
