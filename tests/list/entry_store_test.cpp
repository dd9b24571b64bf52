/*
 * Checks EntryStore against a plain QStringList by applying the same random changes to both. The
 * changes are appends (as ASCII bytes, as single texts, or a whole batch store moved in), range
 * removals, row filters and clears. Sizes are compared after every operation and full contents at
 * the end of each round.
 */
#include "list/entry_store.h"
#include "support/printers.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Reads every row back through at() and toString(), so the final comparison goes through the
// store's read path.
QStringList contents(const EntryStore& store) {
    QStringList texts;
    for (qsizetype row = 0; row < store.size(); ++row)
        texts << store.at(row).toString();
    return texts;
}

// Random appends, removals and filters over several chunks, checked against a
// plain list after every operation.
TEST(EntryStore, BehavesAsAPlainListOfTextsUnderRandomChanges) {
    // A fixed seed gives the same sequence of operations on every run, so a failure repeats at the
    // same round and operation.
    QRandomGenerator random(20261208);
    for (int round = 0; round < 20; ++round) {
        EntryStore store;
        QStringList expected;
        for (int operation = 0; operation < 60; ++operation) {
            // Half the draws append, and a clear happens only when kind 5 also wins a one-in-eight
            // draw, so the store usually grows across several chunks within a round.
            const int kind = random.bounded(6);
            if (kind <= 2) {
                // A batch that often crosses a chunk boundary.
                const int count = random.bounded(int(EntryStore::kChunkRows) + 50);
                EntryStore batch;
                for (int i = 0; i < count; ++i) {
                    // kind 0: ASCII bytes; 1: texts appended one by one;
                    // 2: a batch store taken over whole.
                    const bool empty = random.bounded(10) == 0;
                    // About one text in ten is a null QString, which must still count as a row and
                    // read back as empty.
                    const QString text = empty       ? QString()
                                         : kind == 0 ? QStringLiteral("/a/%1").arg(i)
                                                     : QStringLiteral("/d%1/é%2").arg(round).arg(i);
                    if (kind == 0)
                        EXPECT_TRUE(store.appendIfAscii(text.toLatin1()));
                    else
                        (kind == 1 ? store : batch).append(text);
                    expected << text;
                }
                // Bytes beyond ASCII are refused and leave no trace.
                EXPECT_FALSE(store.appendIfAscii("/caf\xc3\xa9"));
                store.append(std::move(batch));
                // In kinds 0 and 1 the batch was never filled, so moving in an empty store is
                // covered too.
                EXPECT_TRUE(batch.isEmpty());
            } else if (kind == 3 && !expected.isEmpty()) {
                const int first = random.bounded(int(expected.size()));
                // The count is drawn from 0 to size - first, so the range never runs past the end
                // and may be empty. For example, size 10 and first 7 give a count of 0 to 3.
                const int count = random.bounded(int(expected.size()) - first + 1);
                store.remove(first, count);
                expected.remove(first, count);
            } else if (kind == 4) {
                const int modulus = random.bounded(2, 5);
                // The predicate receives row indices from before the filter. The model uses the
                // same indices, so modulus 3 drops rows 0, 3, 6 and so on.
                store.keepIf([&](qsizetype row) { return row % modulus != 0; });
                QStringList kept;
                for (int row = 0; row < expected.size(); ++row) {
                    if (row % modulus != 0)
                        kept << expected.at(row);
                }
                expected = kept;
            } else if (kind == 5 && random.bounded(8) == 0) {
                store.clear();
                expected.clear();
            }
            // ASSERT ends the whole test at the first size mismatch, naming the round and
            // operation.
            ASSERT_EQ(store.size(), expected.size()) << "round " << round << " op " << operation;
        }
        EXPECT_EQ(contents(store), expected) << "round " << round;
    }
}

} // namespace
} // namespace brassmoor
