#!/usr/bin/env bash
# window-stop-latency: from a click on "Stop Copying" to the idle window again
# ("Stopped. N of M files copied." answered, the button back to "Start
# Copying"), through the real window, in the middle of one 1 GiB file and in
# the middle of a run of the small corpus's files. A latency, so absolute
# seconds: the median of BENCH_RUNS runs, alternating the two, each into a
# fresh destination; the target is at most 0.5 s.
#   window-stop-latency-large seconds=<median> max=<slowest>
#   window-stop-latency-small seconds=<median> max=<slowest>
set -euo pipefail

if [[ -z ${DISPLAY:-} ]]; then
    command -v xvfb-run >/dev/null || { echo "45-stop: no DISPLAY and no xvfb-run" >&2; exit 1; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

source "$(dirname "$0")/../lib.sh"
((BENCH_RUNS >= 8)) ||
    echo "45-stop: BENCH_RUNS=$BENCH_RUNS, fewer than 8: a smoke run, not figures to quote" >&2

WINDOW_BENCH=$BENCH_BUILD/bench/window/window_bench
require_built "$WINDOW_BENCH"
export WINDOW_BENCH

window_env
trap 'rm -rf -- "$WINDOW_CONFIG"' EXIT

SMALL=$(corpus small)
# One file of 1 GiB that does not compress or share blocks.
BIG=$BENCH_DATA/stop-1g.bin
if [[ ! -s $BIG ]]; then
    head -c 1G /dev/urandom > "$BIG.new" && mv -- "$BIG.new" "$BIG"
fi
BIG_LIST=$BENCH_DATA/stop-1g.list
echo "$BIG" > "$BIG_LIST"
export SMALL BIG_LIST

dest=$BENCH_DATA/dest-stop
export DEST=$dest
large=() small=()
# The stop comes a quarter of a second into the large file (a copy of 1 GiB
# takes seconds here) and 0.4 s into the small files (their run takes about
# a second and a half through the window).
for ((i = 0; i <= BENCH_RUNS; i++)); do
    fresh_dest "$dest"
    t=$(helper_seconds '"$WINDOW_BENCH" copy --stop-after 0.25 --rule 2 --list "$BIG_LIST" "$DEST"') || exit 1
    ((i > 0)) && large+=("$t")
    fresh_dest "$dest"
    t=$(helper_seconds '"$WINDOW_BENCH" copy --stop-after 0.4 --rule 2 --tree "$SMALL" "$DEST"') || exit 1
    ((i > 0)) && small+=("$t")
done
max() { printf '%s\n' "$@" | sort -g | tail -1; }
echo "window-stop-latency-large seconds=$(median "${large[@]}") max=$(max "${large[@]}")"
echo "window-stop-latency-small seconds=$(median "${small[@]}") max=$(max "${small[@]}")"
rm -rf -- "$dest"
clear_trash
