#pragma once

#include <QString>
#include <ostream>

// Readable failure output for texts, and with them for lists of texts. Every
// test file that compares QStrings includes this one copy.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
