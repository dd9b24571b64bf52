#!/usr/bin/env bash
# The copy run against cp: many small files with name clashes, the same files
# without clashes, and four large files.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

COPY_BENCH=$BENCH_BUILD/bench/copy/copy_bench
[[ -x $COPY_BENCH ]] || { echo "10-copy: $COPY_BENCH not built" >&2; exit 1; }
export COPY_BENCH

small=$(corpus small)
large=$(corpus large)
export SMALL=$small LARGE=$large

# The files whose names occur once in the corpus. Dot-files are left out: the
# program skips them as hidden, and cp would copy them, so both sides do the
# same work.
unique=$BENCH_DATA/unique.list
if [[ ! -s $unique || $unique -ot $small.done ]]; then
    find "$small" -type f -printf '%f\t%p\n' | sort -t $'\t' -k1,1 |
        awk -F'\t' '{ n[$1]++; p[$1] = $2 } END { for (k in n) if (n[k] == 1 && k !~ /^\./) print p[k] }' |
        sort > "$unique"
fi
export UNIQUE=$unique

dest=$BENCH_DATA/dest-copy

compare copy-small "$dest" \
    '"$COPY_BENCH" --rule 2 --tree "$SMALL" "$DEST"' \
    'find "$SMALL" -type f -exec cp --backup=numbered -t "$DEST" {} +'

compare copy-unique "$dest" \
    '"$COPY_BENCH" --rule 2 --list "$UNIQUE" "$DEST"' \
    'xargs -d "\n" -a "$UNIQUE" cp -t "$DEST"'

BENCH_DISCARD=rm compare copy-large "$dest" \
    '"$COPY_BENCH" --rule 2 --tree "$LARGE" "$DEST"' \
    'cp "$LARGE"/big0.bin "$LARGE"/big1.bin "$LARGE"/big2.bin "$LARGE"/big3.bin "$DEST"/'

BENCH_DISCARD=rm fresh_dest "$dest"
rmdir -- "$dest"
