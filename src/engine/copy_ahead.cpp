#include "copy_ahead.h"

namespace brassmoor {

namespace {

std::unique_ptr<AheadFolder> openAheadFolder(const QString& folderPath, int workers,
                                             PlacementWay way) {
    if (workers <= 0)
        return nullptr;
    return std::make_unique<AheadFolder>(folderPath, way);
}

} // namespace

CopyAhead::CopyAhead(const QString& folderPath, int entries, std::function<QString(int)> sourceOf,
                     int workers, WriteBack* writeBack, PlacementWay way, bool hashSources)
    : m_sourceOf(std::move(sourceOf))
    , m_entries(entries)
    , m_folder(openAheadFolder(folderPath, workers, way))
    , m_writeBack(writeBack)
    , m_hashSources(hashSources)
    // Without the folder the run meets whatever is wrong with it itself.
    , m_ahead(m_folder && m_folder->isOpen() ? workers : 0, std::size_t(kFilesAhead)) {}

CopyAhead::~CopyAhead() {
    stop();
}

void CopyAhead::stop() {
    m_ahead.stop();
    m_bytesHeld = 0;
}

std::unique_ptr<PreparedCopy> CopyAhead::prepare(const QString& source) {
    // Past the byte budget the entry is left to the run.
    const long long room = kBytesAhead - m_bytesHeld;
    if (room <= 0)
        return nullptr;
    std::unique_ptr<PreparedCopy> copy = PreparedCopy::Prepare(
        *m_folder, source, std::min(room, kLargestFile), m_writeBack, m_hashSources);
    if (copy)
        m_bytesHeld += copy->size();
    return copy;
}

void CopyAhead::queueUpTo(int entry) {
    if (!m_ahead.isWorking())
        return;
    entry = std::min(entry, m_entries);
    const int first = m_queuedUpTo + 1;
    if (entry < first)
        return;
    // The sources are read here, on the run's thread, and the jobs go to the
    // workers together: they are not held up once per entry.
    std::vector<std::pair<std::size_t, OrderedWorkAhead<std::unique_ptr<PreparedCopy>>::Work>> jobs;
    jobs.reserve(size_t(entry - first + 1));
    for (int i = first; i <= entry; ++i)
        jobs.emplace_back(std::size_t(i), [this, source = m_sourceOf(i)](const std::atomic<bool>&) {
            return prepare(source);
        });
    m_ahead.add(std::move(jobs));
    m_queuedUpTo = entry;
}

std::unique_ptr<PreparedCopy> CopyAhead::take(int entry,
                                              const std::function<void()>& whileWaiting) {
    std::unique_ptr<PreparedCopy> copy;
    // None when no worker had started it: the run copies it itself at once.
    if (std::optional<std::unique_ptr<PreparedCopy>> made =
            m_ahead.take(std::size_t(entry), whileWaiting)) {
        copy = std::move(*made);
        if (copy)
            m_bytesHeld -= copy->size();
    }
    // Refilled half a window at a time: the workers are woken once for many
    // entries rather than once for each.
    if (m_queuedUpTo - entry <= kFilesAhead / 2)
        queueUpTo(entry + kFilesAhead);
    return copy;
}

} // namespace brassmoor
