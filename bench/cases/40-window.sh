#!/usr/bin/env bash
# What the user waits for in the real main window (its pointer, progress bar,
# event pump and list view, on the xcb platform under Xvfb), against the same
# peers as the engine cases, and against the engine helpers themselves:
#   NAME brassmoor_s=<window median> peer_s=<peer median> ratio=<window/peer>
#   window-overhead NAME=<window median / engine median>
# Also what keeping the run's report costs (window-report-cost, the window
# copy of the small corpus with the report over the one without, alternating) and the target-name preview of
# the million-line list (window-preview-1m, absolute).
# Then a 10,000,000-line list through the window: load, prune, scroll to the
# end, select the last row, delete it, and the memory per entry.
set -euo pipefail

if [[ -z ${DISPLAY:-} ]]; then
    command -v xvfb-run >/dev/null || { echo "40-window: no DISPLAY and no xvfb-run" >&2; exit 1; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

source "$(dirname "$0")/../lib.sh"
BENCH_RUNS_10M=${BENCH_RUNS_10M:-3}
((BENCH_RUNS >= 8)) ||
    echo "40-window: BENCH_RUNS=$BENCH_RUNS, fewer than 8: a smoke run, not figures to quote" >&2

COPY_BENCH=$BENCH_BUILD/bench/copy/copy_bench
LIST_BENCH=$BENCH_BUILD/bench/list/list_bench
WINDOW_BENCH=$BENCH_BUILD/bench/window/window_bench
require_built "$COPY_BENCH" "$LIST_BENCH" "$WINDOW_BENCH"
export COPY_BENCH LIST_BENCH WINDOW_BENCH

window_env
trap 'rm -rf -- "$WINDOW_CONFIG"' EXIT

SMALL=$(corpus small)
LARGE=$(corpus large)
TREE=$(corpus tree)
UNIQUE=$(unique_list "$SMALL")
LIST_FILE=$BENCH_DATA/list-1m.txt
[[ -s $LIST_FILE ]] || "$LIST_BENCH" makelist "$LIST_FILE" 1000000
export SMALL LARGE TREE UNIQUE LIST_FILE BENCH_DATA

dest=$BENCH_DATA/dest-window

window_case window-copy-small "$dest" \
    '"$COPY_BENCH" --rule 2 --tree "$SMALL" "$DEST"' \
    '"$WINDOW_BENCH" copy --rule 2 --tree "$SMALL" "$DEST"' \
    "$(with_flush 'find "$SMALL" -type f -exec cp --backup=numbered -t "$DEST" {} +')"

# What keeping the run's report costs: the same window run with and without
# the report, alternating in one loop (two loops apart would measure the file
# system's drift instead).
with_report=() without_report=()
for ((i = 0; i <= BENCH_RUNS; i++)); do
    fresh_dest "$dest"
    t=$(helper_seconds '"$WINDOW_BENCH" copy --rule 2 --tree "$SMALL" "$DEST"') || exit 1
    ((i > 0)) && with_report+=("$t")
    fresh_dest "$dest"
    t=$(helper_seconds '"$WINDOW_BENCH" copy --no-report --rule 2 --tree "$SMALL" "$DEST"') || exit 1
    ((i > 0)) && without_report+=("$t")
done
with_m=$(median "${with_report[@]}")
without_m=$(median "${without_report[@]}")
echo "window-report-cost copy-small=$(ratio "$with_m" "$without_m") with_s=$with_m without_s=$without_m"

window_case window-copy-unique "$dest" \
    '"$COPY_BENCH" --rule 2 --list "$UNIQUE" "$DEST"' \
    '"$WINDOW_BENCH" copy --rule 2 --list "$UNIQUE" "$DEST"' \
    "$(with_flush 'xargs -d "\n" -a "$UNIQUE" cp -t "$DEST"')"

# Four files of 256 MiB: deleting them at once costs the next copy nothing,
# and every side reads the same files from the same warm page cache.
BENCH_DISCARD=rm window_case window-copy-large "$dest" \
    '"$COPY_BENCH" --rule 2 --tree "$LARGE" "$DEST"' \
    '"$WINDOW_BENCH" copy --rule 2 --tree "$LARGE" "$DEST"' \
    "$(with_flush 'cp "$LARGE"/big0.bin "$LARGE"/big1.bin "$LARGE"/big2.bin "$LARGE"/big3.bin "$DEST"/')"

BENCH_DISCARD=rm fresh_dest "$dest"
rmdir -- "$dest"
# The copies moved aside hold disk space and inodes, and the list cases below
# need fresh memory (reclaiming the copies' page cache, before fresh_dest
# dropped it, made the 10M load several times slower). Nothing below creates
# files, so the deletion's after-effect on file creation does not matter here.
clear_trash

window_case window-walk-tree - \
    '"$LIST_BENCH" walk "$TREE"' \
    '"$WINDOW_BENCH" walk "$TREE"' \
    'find "$TREE" -type f'

window_case window-load-list-1m - \
    '"$LIST_BENCH" load "$LIST_FILE"' \
    '"$WINDOW_BENCH" load "$LIST_FILE"' \
    'wc -l "$LIST_FILE"'
load_1m=$WINDOW_MEDIAN

# "Preview Target Names…" on the million entries, from the menu item to the
# table painted: an absolute target of 3 s, with nothing to compare against.
preview_dest=$BENCH_DATA/dest-preview
mkdir -p -- "$preview_dest"
export PREVIEW_DEST=$preview_dest
previews=()
for ((i = 0; i <= BENCH_RUNS; i++)); do
    t=$(helper_seconds '"$WINDOW_BENCH" preview "$LIST_FILE" "$PREVIEW_DEST"') || exit 1
    ((i > 0)) && previews+=("$t")
done
echo "window-preview-1m brassmoor_s=$(median "${previews[@]}") target_s=3"
rmdir -- "$preview_dest"

# grep writes the kept lines to a file: with its output on /dev/null it would
# stop at the first line.
window_case window-prune-1m - \
    '"$LIST_BENCH" prune "$LIST_FILE" img_' \
    '"$WINDOW_BENCH" prune "$LIST_FILE" img_' \
    'grep -vi img_ "$LIST_FILE" > "$BENCH_DATA/prune-peer.txt"'
prune_1m=$WINDOW_MEDIAN
rm -f -- "$BENCH_DATA/prune-peer.txt"

# Ten million entries: made once, then kept in bench/data.
LIST_10M=$BENCH_DATA/list-10m.txt
if [[ ! -s $LIST_10M ]]; then
    "$LIST_BENCH" makelist "$LIST_10M.new" 10000000
    mv -- "$LIST_10M.new" "$LIST_10M"
fi

declare -A scale=()
fields=(load_s prune_s scroll_s select_s delete_s overhead_per_entry)
for ((i = 0; i < BENCH_RUNS_10M; i++)); do
    out=$("$WINDOW_BENCH" scale "$LIST_10M" img_) || {
        echo "40-window: failed: window_bench scale $LIST_10M img_" >&2
        exit 1
    }
    for f in "${fields[@]}"; do
        scale[$f]+=" $(sed -n "s/.* $f=\([0-9.]*\).*/\1/p" <<<"$out")"
    done
done
declare -A medians=()
line="window-load-list-10m"
for f in "${fields[@]}"; do
    # shellcheck disable=SC2086 # the values are split on purpose
    m=$(median ${scale[$f]})
    [[ $f == overhead_per_entry ]] && m=$(printf '%.1f' "$m")
    medians[$f]=$m
    line+=" $f=$m"
done
line+=" load_ratio_to_10x_1m=$(ratio "${medians[load_s]}" "$(echo "10 * $load_1m" | bc -l)")"
line+=" prune_ratio_to_10x_1m=$(ratio "${medians[prune_s]}" "$(echo "10 * $prune_1m" | bc -l)")"
echo "$line"
