#!/usr/bin/env bash
# The copy run against cp: many small files with name clashes, the same files
# without clashes, and four large files.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

COPY_BENCH=$BENCH_BUILD/bench/copy/copy_bench
require_built "$COPY_BENCH"
export COPY_BENCH

small=$(corpus small)
large=$(corpus large)
export SMALL=$small LARGE=$large

# The files whose names occur once in the corpus (see unique_list in lib.sh).
UNIQUE=$(unique_list "$small")
export UNIQUE

dest=$BENCH_DATA/dest-copy

compare copy-small "$dest" \
    '"$COPY_BENCH" --rule 2 --tree "$SMALL" "$DEST"' \
    "$(with_flush 'find "$SMALL" -type f -exec cp --backup=numbered -t "$DEST" {} +')"

compare copy-unique "$dest" \
    '"$COPY_BENCH" --rule 2 --list "$UNIQUE" "$DEST"' \
    "$(with_flush 'xargs -d "\n" -a "$UNIQUE" cp -t "$DEST"')"

BENCH_DISCARD=rm compare copy-large "$dest" \
    '"$COPY_BENCH" --rule 2 --tree "$LARGE" "$DEST"' \
    "$(with_flush 'cp "$LARGE"/big0.bin "$LARGE"/big1.bin "$LARGE"/big2.bin "$LARGE"/big3.bin "$DEST"/')"

BENCH_DISCARD=rm fresh_dest "$dest"
rmdir -- "$dest"
