#!/usr/bin/env bash
# Skipping the entries whose bytes are already in the destination:
#   copy-small-samecheck  the small corpus (no two files alike) with the check
#                         on, against the same run with it off: its cost
#   copy-small-dupes      a corpus whose second half repeats the bytes of the
#                         first (mkcorpus dupes), check on, against
#                         cp --backup=numbered + sync -f, which copies them all;
#                         the destination must hold half the files
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

COPY_BENCH=$BENCH_BUILD/bench/copy/copy_bench
require_built "$COPY_BENCH"
export COPY_BENCH

SMALL=$(corpus small)
DUPES=$(corpus dupes)
export SMALL DUPES
# What the destination must hold: one file for each content among the files
# copy_bench --tree copies (it leaves out the dot-files). Counted from the
# bytes, not assumed from the generator.
DUPES_UNIQUE=$(find "$DUPES" -type f ! -name '.*' -print0 | xargs -0 sha256sum | cut -d' ' -f1 |
    sort -u | wc -l)
DUPES_FILES=$(find "$DUPES" -type f ! -name '.*' -printf x | wc -c)
echo "12-same-content: the dupes corpus has $DUPES_FILES files, $DUPES_UNIQUE contents" >&2
export DUPES_UNIQUE

dest=$BENCH_DATA/dest-same

compare copy-small-samecheck "$dest" \
    '"$COPY_BENCH" --rule 2 --skip-same-content 1 --tree "$SMALL" "$DEST"' \
    '"$COPY_BENCH" --rule 2 --skip-same-content 0 --tree "$SMALL" "$DEST"'

compare copy-small-dupes "$dest" \
    '"$COPY_BENCH" --rule 2 --skip-same-content 1 --tree "$DUPES" "$DEST"' \
    "$(with_flush 'find "$DUPES" -type f ! -name ".*" -exec cp --backup=numbered -t "$DEST" {} +')" \
    'expect_files "$DEST" "$DUPES_UNIQUE"'

fresh_dest "$dest"
rmdir -- "$dest"
