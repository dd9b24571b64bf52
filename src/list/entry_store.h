#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <vector>

namespace brassmoor {

// The copy list's texts, packed: the UTF-16 units of up to kChunkRows entries
// share one block, and each entry costs one end offset beside its text, where a
// QString per entry would cost a header, an allocation and a pointer. A list of
// ten million paths stays within a few bytes per entry of its text.
//
// Rows are counted from 0. Views stay valid until the store next changes.
class EntryStore {
public:
    static constexpr qsizetype kChunkRows = 4096;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QStringView at(qsizetype row) const;

    void append(QStringView text);
    // Appends the bytes as their UTF-16 units when all are below 0x80 and
    // returns true; otherwise appends nothing and returns false.
    bool appendIfAscii(QByteArrayView text);
    // Appends `folder` followed by the name's bytes when those are all below
    // 0x80; otherwise appends nothing and returns false.
    bool appendJoinedIfAscii(QStringView folder, QByteArrayView name);
    // Takes over every entry of `other`, which is left empty.
    void append(EntryStore&& other);

    // Removes `count` rows from `first` on.
    void remove(qsizetype first, qsizetype count);
    // Keeps the rows for which keep(row) is true, in order, in place.
    template <typename Keep> void keepIf(Keep keep);
    // Calls visit(row, text) for every row in order.
    template <typename Visit> void forEach(Visit visit) const;
    void clear();

    QStringList toList() const;

private:
    struct Chunk {
        std::vector<char16_t> units;
        std::vector<quint32> ends; // one past each entry's last unit
        qsizetype rows() const { return qsizetype(ends.size()); }
        QStringView at(qsizetype row) const;
    };

    Chunk& chunkForAppend(qsizetype units);
    void finishChunk(Chunk& chunk);
    void dropEmptyLastChunk();
    // The chunk holding `row` and the row's place in it.
    std::pair<std::size_t, qsizetype> locate(qsizetype row) const;
    void recountStarts(std::size_t fromChunk);

    std::vector<Chunk> m_chunks;
    std::vector<qsizetype> m_starts; // the first row of each chunk
    qsizetype m_size = 0;
};

template <typename Keep> void EntryStore::keepIf(Keep keep) {
    qsizetype row = 0;
    std::size_t keptChunks = 0;
    for (std::size_t index = 0; index < m_chunks.size(); ++index) {
        Chunk& chunk = m_chunks[index];
        // Kept entries move down inside their own chunk: no second copy of
        // the list is ever made.
        std::size_t unitsKept = 0;
        std::size_t endsKept = 0;
        quint32 start = 0;
        for (quint32 end : chunk.ends) {
            if (keep(row++)) {
                std::copy(chunk.units.begin() + start, chunk.units.begin() + end,
                          chunk.units.begin() + std::ptrdiff_t(unitsKept));
                unitsKept += end - start;
                chunk.ends[endsKept++] = quint32(unitsKept);
            }
            start = end;
        }
        chunk.units.resize(unitsKept);
        chunk.ends.resize(endsKept);
        if (endsKept > 0) {
            if (chunk.units.capacity() - chunk.units.size() > chunk.units.size() / 4)
                chunk.units.shrink_to_fit();
            if (keptChunks != index)
                m_chunks[keptChunks] = std::move(chunk);
            ++keptChunks;
        }
    }
    m_chunks.resize(keptChunks);
    recountStarts(0);
    m_size = m_chunks.empty() ? 0 : m_starts.back() + m_chunks.back().rows();
}

template <typename Visit> void EntryStore::forEach(Visit visit) const {
    qsizetype row = 0;
    for (const Chunk& chunk : m_chunks) {
        for (qsizetype i = 0; i < chunk.rows(); ++i)
            visit(row++, chunk.at(i));
    }
}

} // namespace brassmoor
