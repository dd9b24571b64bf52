#!/usr/bin/env bash
# Start-up to the window shown, without splash and with settings in a temporary
# folder, against a minimal Qt Widgets program that shows one window. Both quit
# as soon as their event loop runs; starts alternate, at least 10 of each.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
((BENCH_RUNS < 10)) && BENCH_RUNS=10

PROGRAM=$BENCH_BUILD/src/app/brassmoor
FLOOR=$BENCH_BUILD/bench/startup/startup_floor
require_built "$PROGRAM" "$FLOOR"
export PROGRAM FLOOR

config=$(mktemp -d)
trap 'rm -rf -- "$config"' EXIT
export XDG_CONFIG_HOME=$config
mkdir -m 700 "$config/runtime"
export XDG_RUNTIME_DIR=$config/runtime
export QT_QPA_PLATFORM=${BENCH_QT_PLATFORM:-offscreen}
export BRASSMOOR_QUIT_WHEN_SHOWN=1

compare startup "$BENCH_DATA/dest-startup" '"$PROGRAM"' '"$FLOOR"'
rm -rf -- "$BENCH_DATA/dest-startup"
