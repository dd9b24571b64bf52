#pragma once

#include "platform/file_content.h"

#include <QHash>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brassmoor {

// The files of a destination folder by content, for skipping an entry whose
// bytes are already there. Each folder file is read at most once for its hash
// (only when a source of the same size comes); a match found by hash is
// confirmed byte for byte before it counts, so a collision can never lose a file.
class SameContentIndex {
public:
    // With its trailing separator; lists the folder on first use.
    explicit SameContentIndex(QString folderPath);

    // The name of a file in the folder with exactly the bytes of `source` (of
    // `size` bytes), or none. Empty files never match; a folder file that
    // cannot be read counts as different; an unreadable source matches nothing.
    // `sourceHash`, when given, saves reading the source for its hash (a
    // stale one can only miss a match: every match is confirmed byte for byte).
    std::optional<QString> find(const QString& source, qint64 size,
                                std::optional<ContentHash> sourceHash = std::nullopt);
    // The source's hash the last find had or worked out, if any: what a copy
    // of it placed next holds (for add).
    const std::optional<ContentHash>& lastSourceHash() const { return m_lastSourceHash; }

    // The file `name` in the folder now holds the bytes of `contentPath` (size
    // bytes): a copy placed there (contentPath may be the copy itself, or, for
    // a preview that copies nothing, its source). Replaces what was known of
    // that name. `hash`, when given, is taken for the hash of those bytes.
    void add(const QString& name, const QString& contentPath, qint64 size,
             std::optional<ContentHash> hash = std::nullopt);

private:
    struct Entry {
        QString name;
        QString contentPath; // where its bytes are read
        bool read = false;   // tried once: hash is then known, or the file is unreadable
        std::optional<ContentHash> hash;
    };

    void listOnce();
    void forget(const QString& name);

    QString m_folderPath;
    bool m_listed = false;
    std::unordered_map<qint64, std::vector<Entry>> m_bySize; // empty files left out
    QHash<QString, qint64> m_sizeOf;                         // by name
    std::optional<ContentHash> m_lastSourceHash;
};

} // namespace brassmoor
