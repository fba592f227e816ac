#pragma once
// Settings files (cfg.htm, chat.htm, emotion.htm) read and written with the rules of the Windows
// profile functions the client was written against: case-insensitive sections and keys, blanks
// around keys and values ignored, a missing file, section or key giving the caller's default,
// and values cut to the caller's buffer. Files hold GBK text; "\r\n" and "\n" both end a line;
// lines starting with ';' are comments.
#include <QByteArray>
#include <QString>

namespace IniProfile {

// The value of [section] key, or defaultValue (less its trailing blanks) when the file, the
// section or the key is missing. A value wrapped in one pair of matching quotes ('"' or '\'')
// loses them. The result holds at most bufferSize - 1 bytes and never ends inside a character.
QByteArray GetPrivateProfileString(const QByteArray& section, const QByteArray& key,
                                   const QByteArray& defaultValue, int bufferSize,
                                   const QString& path);

// The same on file contents already in memory (ReadContent: a missing file reads as empty
// contents), for a caller that reads several values of one file at once.
QByteArray ReadContent(const QString& path);
QByteArray GetProfileString(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                            const QByteArray& defaultValue, int bufferSize);

// The leading integer of the value as atoi reads it; defaultValue when the key is missing or
// its value is empty.
int GetPrivateProfileInt(const QByteArray& section, const QByteArray& key, int defaultValue,
                         const QString& path);

// Sets [section] key=value. A missing file or section is created; an existing key is replaced
// where it stands, the rest of the file and its line endings kept. The file is replaced
// atomically. False when the file cannot be written or a text holds CR, LF or NUL (which
// would break the file's line structure).
bool WritePrivateProfileString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& value, const QString& path);

// The lookup on file contents already in memory; true when the key exists. The value is
// trimmed and unquoted but not cut.
bool FindValue(const QByteArray& content, const QByteArray& section, const QByteArray& key,
               QByteArray* value);

}  // namespace IniProfile
