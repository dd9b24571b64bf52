#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace brassmoor {

// The separator the program's paths use on this system. Pure path functions take
// the separator as a parameter with this default, so Windows-form examples stay
// testable with '\\'.
inline constexpr QChar kNativeSeparator = u'/';

// Paths are held as text; the file system sees their UTF-8 bytes.
inline QByteArray ToNativeBytes(const QString& path) {
    return path.toUtf8();
}

// Decodes a file name as the listing reports it: valid UTF-8 as is, every
// undecodable byte sequence as one "?".
QString NameFromNativeBytes(const char* bytes, qsizetype size);

// True when the name's bytes are valid UTF-8, so its text names it exactly.
bool IsDecodableName(const char* bytes, qsizetype size);

} // namespace brassmoor
