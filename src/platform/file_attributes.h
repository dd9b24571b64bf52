#pragma once

#include <QDateTime>
#include <QString>

namespace brassmoor {

// The attribute set of an existing entry, with the Linux meanings the program
// gives the Windows marks: hidden is a name beginning with ".", system is
// anything that is neither a regular file nor a folder after following links.
struct FileAttributes {
    bool folder = false;
    bool hidden = false;
    bool system = false;
    bool readOnly = false;
};

// Throws PlatformError when the entry does not exist or cannot be reached.
FileAttributes QueryAttributes(const QString& path);

// True when the path's last-modified time can be read; every failure is false.
// The program's file-exists test: false for an empty text and for a path that
// ends in a separator.
bool FileExists(const QString& path);

// The entry's last-modified time. Throws PlatformError when it cannot be read,
// for an empty text, and for a path that ends in a separator.
QDateTime LastModified(const QString& path);

} // namespace brassmoor
