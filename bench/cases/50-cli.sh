#!/usr/bin/env bash
# `brassmoor copy` against the engine cases' own peers, and against the engine
# itself (copy_bench) in the same loop: the command line adds its start, its
# folder walk or list import and its report to the same copy run.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

BRASSMOOR=$BENCH_BUILD/src/app/brassmoor
COPY_BENCH=$BENCH_BUILD/bench/copy/copy_bench
require_built "$BRASSMOOR" "$COPY_BENCH"
export BRASSMOOR COPY_BENCH

small=$(corpus small)
export SMALL=$small
UNIQUE=$(unique_list "$small")
export UNIQUE
# The settings the command starts from: none, so the defaults.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf -- "$XDG_CONFIG_HOME"' EXIT

dest=$BENCH_DATA/dest-cli

compare cli-copy-small "$dest" \
    '"$BRASSMOOR" copy -q --rule counter --to "$DEST" "$SMALL"' \
    "$(with_flush 'find "$SMALL" -type f -exec cp --backup=numbered -t "$DEST" {} +')"

compare cli-copy-unique "$dest" \
    '"$BRASSMOOR" copy -q --rule counter --to "$DEST" --list "$UNIQUE"' \
    "$(with_flush 'xargs -d "\n" -a "$UNIQUE" cp -t "$DEST"')"

compare cli-vs-engine-small "$dest" \
    '"$BRASSMOOR" copy -q --rule counter --to "$DEST" "$SMALL"' \
    '"$COPY_BENCH" --rule 2 --tree "$SMALL" "$DEST" >/dev/null'

compare cli-vs-engine-unique "$dest" \
    '"$BRASSMOOR" copy -q --rule counter --to "$DEST" --list "$UNIQUE"' \
    '"$COPY_BENCH" --rule 2 --list "$UNIQUE" "$DEST" >/dev/null'

BENCH_DISCARD=rm fresh_dest "$dest"
rmdir -- "$dest"
