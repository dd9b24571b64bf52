#!/usr/bin/env bash
# The copy list: adding a big folder tree against find, loading a million-line
# list file against wc -l, pruning a million entries (against grep -v, with the
# 1 s target stated absolutely), and what a million entries cost in memory.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

LIST_BENCH=$BENCH_BUILD/bench/list/list_bench
require_built "$LIST_BENCH"
export LIST_BENCH

TREE=$(corpus tree)
export TREE
LIST_FILE=$BENCH_DATA/list-1m.txt
[[ -s $LIST_FILE ]] || "$LIST_BENCH" makelist "$LIST_FILE" 1000000
export LIST_FILE BENCH_DATA

# Whole-process wall times; nothing is written, so no destination is needed.
# "Add All Files In Folder" on the tree: walk, listing and appending to the model.
compare walk-tree - '"$LIST_BENCH" walk "$TREE"' 'find "$TREE" -type f'

compare load-list-1m - '"$LIST_BENCH" load "$LIST_FILE"' 'wc -l "$LIST_FILE"'

# Pruning is timed inside the helper (the list is loaded first, untimed); every
# second entry holds "img_" in some case. grep writes the kept lines to a file:
# with its output on /dev/null it would stop at the first line.
ours=() theirs=()
for ((i = 0; i <= BENCH_RUNS; i++)); do
    t=$("$LIST_BENCH" prune "$LIST_FILE" img_ | sed -n 's/.*seconds=//p')
    ((i > 0)) && ours+=("$t")
    t=$(seconds bash -c 'grep -vi img_ "$LIST_FILE" > "$BENCH_DATA/prune-peer.txt"') || exit 1
    ((i > 0)) && theirs+=("$t")
done
report prune-1m "$(median "${ours[@]}")" "$(median "${theirs[@]}")" target_s=1

rm -f -- "$BENCH_DATA/prune-peer.txt"

"$LIST_BENCH" memory 1000000 | sed 's/^/model-memory-1m /'
