/*
 * Indexes a destination folder's ordinary files by size, listing the folder lazily on the first
 * find or add. find narrows to files of the source's size, tries the already-hashed ones first,
 * then reads each unhashed one once with CompareAndHash and keeps the hash it yields. add records
 * a newly placed copy and first drops any earlier record of that name through forget, so m_bySize
 * and m_sizeOf stay in step.
 */
#include "same_content.h"

#include <utility>

namespace brassmoor {

SameContentIndex::SameContentIndex(QString folderPath)
    : m_folderPath(std::move(folderPath)) {}

std::optional<QString> SameContentIndex::find(const QString& source, qint64 size,
                                              std::optional<ContentHash> sourceHash) {
    // Set before any early return, so lastSourceHash reflects this call even when the size rules
    // out a match.
    m_lastSourceHash = sourceHash;
    if (size <= 0)
        return std::nullopt;
    listOnce();
    const auto group = m_bySize.find(size);
    if (group == m_bySize.end() || group->second.empty())
        return std::nullopt;
    // The source is hashed only once a same-sized group exists; the result is also kept for
    // lastSourceHash.
    if (!sourceHash)
        sourceHash = m_lastSourceHash = HashFileContent(source);
    if (!sourceHash)
        return std::nullopt;
    std::vector<Entry>& entries = group->second;
    // The files already hashed first: a different hash costs no read.
    for (const Entry& entry : entries) {
        if (entry.hash == *sourceHash && SameFileContent(source, entry.contentPath))
            return entry.name;
    }
    for (Entry& entry : entries) {
        // Skips the files the first loop already compared by hash, and any file tried before that
        // could not be read, so none is read twice.
        if (entry.read || entry.hash)
            continue;
        const Comparison comparison = CompareAndHash(source, entry.contentPath);
        entry.read = true;
        entry.hash = comparison.candidateHash;
        if (comparison.same)
            return entry.name;
    }
    return std::nullopt;
}

void SameContentIndex::add(const QString& name, const QString& contentPath, qint64 size,
                           std::optional<ContentHash> hash) {
    listOnce();
    forget(name);
    if (size <= 0)
        return;
    m_bySize[size].push_back({name, contentPath, false, hash});
    m_sizeOf.insert(name, size);
}

void SameContentIndex::listOnce() {
    // listOnce calls add, which calls listOnce again; the flag is set first so that inner call
    // returns at once.
    if (std::exchange(m_listed, true))
        return;
    for (const SizedName& file : OrdinaryFilesIn(m_folderPath))
        add(file.name, m_folderPath + file.name, file.size);
}

void SameContentIndex::forget(const QString& name) {
    const auto known = m_sizeOf.constFind(name);
    if (known == m_sizeOf.cend())
        return;
    std::erase_if(m_bySize[*known], [&](const Entry& entry) { return entry.name == name; });
    m_sizeOf.erase(known);
}

} // namespace brassmoor
