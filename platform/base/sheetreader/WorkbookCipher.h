#pragma once
// Encrypted workbooks read as office programs open them without asking: with the default
// password that writers use where no open password was given (a workbook whose structure is
// protected is saved so). The encryption record (FILEPASS) names the method and holds a
// verifier that tells whether that password is the file's: BIFF8's RC4 (MD5-derived keys) and
// CryptoAPI RC4 (SHA-1-derived keys), both rekeyed every 1,024 bytes of the stream, and the
// XOR obfuscation of older files. The hashes and the cipher are small and public, written here
// (the reader links no library beside iconv).
#include <cstddef>
#include <cstdint>
#include <string>

namespace SheetReading {

// Decrypts in place the records of the workbook stream `stream` that start at `from` (the
// record after the encryption record), whose body `filePass` (its `size` bytes, BIFF8 when
// `biff8`, else Excel 5's) names how. Record headers stay as they are (they are not encrypted
// but count in the stream's positions), and so do the records that are never encrypted. False
// when the file's password is not the default one or its method is none of the above; the
// stream is then left as it was.
bool DecryptWorkbookRecords(std::string* stream, size_t from, const unsigned char* filePass, size_t size, bool biff8);

// The hashes, for the tests: MD5 (16 bytes) and SHA-1 (20 bytes) of `size` bytes at `data`.
void Md5(const unsigned char* data, size_t size, unsigned char out[16]);
void Sha1(const unsigned char* data, size_t size, unsigned char out[20]);

}  // namespace SheetReading
