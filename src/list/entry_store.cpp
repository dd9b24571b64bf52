/*
 * Packs entries into chunks of at most kChunkRows texts, each a UTF-16 block with one end offset
 * per entry, while m_starts holds each chunk's first row. Row lookups go through locate, a binary
 * search over m_starts, so every change that shifts rows recounts the starts after it. No method
 * leaves an empty chunk behind. A chunk other than the last may still hold fewer than kChunkRows
 * rows after a removal or after a takeover of whole chunks.
 */
#include "entry_store.h"

#include <algorithm>
#include <utility>

namespace brassmoor {

QStringView EntryStore::Chunk::at(qsizetype row) const {
    // An entry runs from the previous entry's end (0 for the first) up to its own: with ends
    // {3,7}, row 1 is units 3 to 6.
    const quint32 start = row == 0 ? 0 : ends[std::size_t(row - 1)];
    return QStringView(units.data() + start, qsizetype(ends[std::size_t(row)] - start));
}

std::pair<std::size_t, qsizetype> EntryStore::locate(qsizetype row) const {
    // The first chunk starting after the row, less one, is the row's chunk: starts {0,4096,8192}
    // and row 5000 give chunk 1, place 904. The row must lie within the store.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    const auto chunk = std::size_t(after - m_starts.begin()) - 1;
    return {chunk, row - m_starts[chunk]};
}

QStringView EntryStore::at(qsizetype row) const {
    const auto [chunk, local] = locate(row);
    return m_chunks[chunk].at(local);
}

void EntryStore::finishChunk(Chunk& chunk) {
    // A full chunk gets no more text: give back what its growth left over.
    if (chunk.units.capacity() - chunk.units.size() > chunk.units.size() / 16)
        chunk.units.shrink_to_fit();
}

EntryStore::Chunk& EntryStore::chunkForAppend(qsizetype units) {
    // The last chunk takes entries until it holds kChunkRows rows; only then does a new one start.
    if (!m_chunks.empty() && m_chunks.back().rows() < kChunkRows)
        return m_chunks.back();
    Chunk next;
    // The first chunk grows as entries come, so a small store (one folder's
    // files) stays small; later ones are sized for a full chunk.
    if (!m_chunks.empty()) {
        next.ends.reserve(kChunkRows);
        // Paths of one list are much alike: the last chunk's size, with a
        // little room, usually holds the next one without growing.
        finishChunk(m_chunks.back());
        // finishChunk changes only capacity, so the size read here is the full chunk's text.
        // Example: a 60000-unit chunk and a 50-unit text reserve 63750 + 50 units.
        next.units.reserve(m_chunks.back().units.size() * 17 / 16 + std::size_t(units));
    }
    m_starts.push_back(m_size);
    m_chunks.push_back(std::move(next));
    return m_chunks.back();
}

void EntryStore::append(QStringView text) {
    Chunk& chunk = chunkForAppend(text.size());
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    chunk.units.insert(chunk.units.end(), units, units + text.size());
    chunk.ends.push_back(quint32(chunk.units.size()));
    ++m_size;
}

bool EntryStore::appendIfAscii(QByteArrayView text) {
    return appendJoinedIfAscii({}, text);
}

bool EntryStore::appendJoinedIfAscii(QStringView folder, QByteArrayView name) {
    Chunk& chunk = chunkForAppend(folder.size() + name.size());
    const std::size_t start = chunk.units.size();
    const auto* folderUnits = reinterpret_cast<const char16_t*>(folder.utf16());
    chunk.units.insert(chunk.units.end(), folderUnits, folderUnits + folder.size());
    chunk.units.resize(chunk.units.size() + std::size_t(name.size()));
    char16_t* out = chunk.units.data() + start + std::size_t(folder.size());
    // The bytes are ORed together, so any byte at 0x80 or above shows in the result; the units are
    // widened in the same pass.
    unsigned char seen = 0;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        seen |= byte;
        *out++ = byte;
    }
    if (seen >= 0x80) {
        // Truncating to the length before the folder went in undoes the whole entry. A chunk just
        // made for this entry then holds no entry and is dropped, which keeps every chunk
        // non-empty.
        chunk.units.resize(start);
        if (chunk.ends.empty())
            dropEmptyLastChunk();
        return false;
    }
    chunk.ends.push_back(quint32(chunk.units.size()));
    ++m_size;
    return true;
}

void EntryStore::dropEmptyLastChunk() {
    m_chunks.pop_back();
    m_starts.pop_back();
}

void EntryStore::append(EntryStore&& other) {
    if (other.isEmpty())
        return;
    if (isEmpty() && other.size() >= kChunkRows) {
        // Leaves other empty: a moved-from store would still count its rows.
        *this = std::exchange(other, EntryStore());
        return;
    }
    // A few entries join the last chunk; whole chunks are taken over as they
    // are, so many small stores do not leave many small chunks.
    if (other.size() < kChunkRows) {
        other.forEach([&](qsizetype, QStringView text) { append(text); });
        other.clear();
        return;
    }
    // Reached only with this store non-empty, so a last chunk exists. It stays partly filled, and
    // later appends go to the last chunk taken from other.
    finishChunk(m_chunks.back());
    for (Chunk& chunk : other.m_chunks) {
        m_starts.push_back(m_size);
        m_size += chunk.rows();
        m_chunks.push_back(std::move(chunk));
    }
    other.clear();
}

void EntryStore::recountStarts(std::size_t fromChunk) {
    m_starts.resize(m_chunks.size());
    qsizetype start = fromChunk == 0 ? 0 : m_starts[fromChunk - 1] + m_chunks[fromChunk - 1].rows();
    for (std::size_t i = fromChunk; i < m_chunks.size(); ++i) {
        m_starts[i] = start;
        start += m_chunks[i].rows();
    }
}

void EntryStore::remove(qsizetype first, qsizetype count) {
    if (count <= 0)
        return;
    auto [chunkIndex, local] = locate(first);
    const std::size_t firstChunk = chunkIndex;
    while (count > 0) {
        Chunk& chunk = m_chunks[chunkIndex];
        const qsizetype taken = std::min(count, chunk.rows() - local);
        const quint32 from = local == 0 ? 0 : chunk.ends[std::size_t(local - 1)];
        const quint32 to = chunk.ends[std::size_t(local + taken - 1)];
        chunk.units.erase(chunk.units.begin() + from, chunk.units.begin() + to);
        chunk.ends.erase(chunk.ends.begin() + local, chunk.ends.begin() + local + taken);
        // Later ends shift down by the units erased: ends {3,7,12} with the middle entry removed
        // become {3,8}.
        for (auto end = chunk.ends.begin() + local; end != chunk.ends.end(); ++end)
            *end -= to - from;
        count -= taken;
        m_size -= taken;
        // Erasing an emptied chunk moves the next chunk to the same index, so chunkIndex is not
        // advanced.
        if (chunk.ends.empty())
            m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(chunkIndex));
        else
            ++chunkIndex;
        local = 0;
    }
    recountStarts(firstChunk);
}

QStringList EntryStore::toList() const {
    QStringList texts;
    texts.reserve(m_size);
    forEach([&](qsizetype, QStringView text) { texts.append(text.toString()); });
    return texts;
}

void EntryStore::clear() {
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_starts.clear();
    m_starts.shrink_to_fit();
    m_size = 0;
}

} // namespace brassmoor
