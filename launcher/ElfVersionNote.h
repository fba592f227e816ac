#pragma once
// Reads an executable's file version note without running it: the ELF note "Tarnwick", type 1,
// that tarnwick_embed_file_version (cmake/FileVersion.cmake) puts into the section
// ".note.tarnwick.version". It takes the place of the FileVersion value of a Windows version
// resource.
#include <QByteArray>
#include <QString>

class ElfVersionNote {
public:
    static constexpr const char kNoteName[] = "Tarnwick";
    static constexpr unsigned kNoteType = 1;

    // The version text as stored (up to its NUL), or "" when the file is missing, is not a
    // regular ELF file, carries no such note or is damaged anywhere the reader has to look.
    static QByteArray Read(const QString& path);

    // The same from ELF bytes already in memory (for callers that hold the file's bytes).
    static QByteArray ReadBytes(const QByteArray& image);
};
