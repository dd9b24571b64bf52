#pragma once

#include <QDir>
#include <QStringList>

namespace brassmoor::test {

// The texts in sorted order, for comparing what has no order of its own.
inline QStringList sorted(QStringList texts) {
    texts.sort();
    return texts;
}

// The names of every entry of the folder, hidden and special ones too, sorted.
inline QStringList namesIn(const QString& folder) {
    return sorted(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot));
}

} // namespace brassmoor::test
