#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace brassmoor {

// The 128-bit XXH3 hash of a file's bytes.
struct ContentHash {
    quint64 low = 0, high = 0;
    friend bool operator==(const ContentHash&, const ContentHash&) = default;
};

// Every function below reads ordinary files only: a FIFO, a device or a folder
// counts as a file that cannot be read, and opening one never waits.

// XXH3-128 of the whole file; none when it cannot be read.
std::optional<ContentHash> HashFileContent(const QString& path);

// XXH3-128 of the whole file open as fd, read from its start whatever its
// offset (the offset is left as it was); none when reading fails.
std::optional<ContentHash> HashOpenFile(int fd);

// True only when both files can be read and hold exactly the same bytes.
bool SameFileContent(const QString& a, const QString& b);

// Reads `candidate` once: tells whether it holds exactly the bytes of `source`,
// and gives the candidate's hash (none when the candidate cannot be read) so it
// need not be read again. Stops comparing at the first difference but reads the
// candidate to its end for the hash.
struct Comparison {
    bool same = false;
    std::optional<ContentHash> candidateHash;
};
Comparison CompareAndHash(const QString& source, const QString& candidate);

// The ordinary files directly in a folder (no links followed, no folders, no
// special files), names and sizes, in the file system's order. Names that are
// not valid UTF-8 are left out, since their text would not name them; a folder
// that cannot be read has none.
struct SizedName {
    QString name;
    qint64 size = 0;
};
std::vector<SizedName> OrdinaryFilesIn(const QString& folderPath);

} // namespace brassmoor
