# Shared helpers for bench/cases/*.sh (sourced, not run).
#
# Every case times the program's helper and its command-line peer alternately
# in one loop, each into a fresh empty destination, and prints
#   NAME brassmoor_s=<median> peer_s=<median> ratio=<brassmoor/peer>

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(dirname "$BENCH_DIR")
BENCH_DATA=${BENCH_DATA:-$BENCH_DIR/data}
BENCH_BUILD=${BENCH_BUILD:-$REPO_DIR/build/release}
BENCH_RUNS=${BENCH_RUNS:-9}
# The corpus generator, bench/corpus/mkcorpus.cpp, built with the other helpers.
MKCORPUS=${MKCORPUS:-$BENCH_BUILD/bench/corpus/mkcorpus}

mkdir -p "$BENCH_DATA"
command -v vmtouch >/dev/null || { echo "bench: vmtouch is missing (bench/run installs it)" >&2; exit 1; }

# require_built PROGRAM...: exits the case unless every PROGRAM is built.
require_built() {
    local program
    for program in "$@"; do
        [[ -x $program ]] || { echo "$(basename "$0" .sh): $program not built" >&2; exit 1; }
    done
}

# corpus KIND -> prints the folder holding the corpus KIND (small, large, tree),
# building it once with the generator; later runs reuse it as long as
# corpus-KIND.done holds the generator's stamp (`mkcorpus --version` and the
# kind). A corpus from another version of the generator (or from one before
# the stamp, whose .done is empty) is moved to the trash and built again.
corpus() {
    local kind=$1 dir=$BENCH_DATA/corpus-$1 stamp
    [[ -x $MKCORPUS ]] || {
        echo "bench: corpus generator $MKCORPUS not built (cmake --build --preset release --target mkcorpus)" >&2
        return 1
    }
    stamp="$("$MKCORPUS" --version) $kind"
    if [[ ! -f $dir.done || $(<"$dir.done") != "$stamp" ]]; then
        rm -f -- "$dir.done"
        if [[ -e $dir ]]; then
            mkdir -p "$BENCH_DATA/trash"
            mv -- "$dir" "$BENCH_DATA/trash/$RANDOM$RANDOM"
        fi
        "$MKCORPUS" "$dir" "$kind" >&2 || return 1
        echo "$stamp" > "$dir.done"
    fi
    echo "$dir"
}

# unique_list SMALL -> prints the list file (bench/data/unique.list) of the
# files of the small corpus SMALL whose names occur once, one path a line,
# made again whenever the corpus is newer. Dot-files are left out: the program
# skips them as hidden, and cp would copy them, so both sides do the same work.
unique_list() {
    local small=$1 unique=$BENCH_DATA/unique.list
    if [[ ! -s $unique || $unique -ot $small.done ]]; then
        find "$small" -type f -printf '%f\t%p\n' | sort -t $'\t' -k1,1 |
            awk -F'\t' '{ n[$1]++; p[$1] = $2 } END { for (k in n) if (n[k] == 1 && k !~ /^\./) print p[k] }' |
            sort > "$unique.new" && mv -- "$unique.new" "$unique" || return 1
    fi
    echo "$unique"
}

# fresh_dest DIR: an empty DIR. Deleting thousands of files right before
# copying slows the next copy down on this file system (recently freed inodes
# are skipped for a minute or more), so the old folder is moved aside into the
# trash, which bench/run empties after the last case. With BENCH_DISCARD=rm the
# old folder is deleted at once (fine for a handful of large files). A folder
# moved aside is dropped from the page cache once written out: kept there, the
# trash of a few dozen copies grew this VM's memory in use past about 10 GiB,
# and from then on every copy ran 2.5 times slower (see README.md). Soon after
# clear_trash it then waits for that deletion to age (settle_copies).
fresh_dest() {
    local dest=$1 moved=
    if [[ -e $dest ]]; then
        if [[ ${BENCH_DISCARD:-trash} == rm ]]; then
            rm -rf -- "$dest"
        else
            mkdir -p "$BENCH_DATA/trash"
            moved=$BENCH_DATA/trash/$RANDOM$RANDOM
            mv -- "$dest" "$moved"
        fi
    fi
    mkdir -p -- "$dest"
    sync
    [[ -z $moved ]] || vmtouch -qe -- "$moved"
    settle_copies
}

# clear_trash: deletes what fresh_dest moved aside and waits until the deletion
# is written out, so that it does not run on beside the cases that follow.
# The time of the deletion is kept for settle_copies.
clear_trash() {
    rm -rf -- "$BENCH_DATA/trash"
    sync
    touch -- "$BENCH_DATA/last-deletion"
}

# settle_copies: waits until a deletion by clear_trash is five minutes old.
# Without a journal, ext4 passes over an inode freed in the last minute (five
# while its inode table block is dirty) when it creates a file, testing each
# such inode on the way; after the trash of a run was deleted that test took
# 40% to 70% of a copy's time (see README.md). It slows both sides, and
# weighs far more on the program's ratio, its own work being much smaller.
settle_copies() {
    local mark=$BENCH_DATA/last-deletion age
    [[ -e $mark ]] || return 0
    age=$(($(date +%s) - $(stat -c %Y -- "$mark")))
    if ((age >= 0 && age < 305)); then
        echo "bench: waiting $((305 - age)) s for the last deletion's after-effect on file creation to pass" >&2
        sleep $((305 - age))
    fi
}

# seconds CMD...: runs CMD (output discarded) and prints its wall time.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null || { echo "bench: failed: $*" >&2; return 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) printf "%.3f", v[(NR + 1) / 2];
              else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio A B: A / B with three decimals.
ratio() {
    echo "scale=3; $1 / $2" | bc -l | sed 's/^\./0./'
}

# report NAME OURS_S PEER_S [EXTRA]: the result line of one case.
report() {
    echo "$1 brassmoor_s=$2 peer_s=$3 ratio=$(ratio "$2" "$3")${4:+ $4}"
}

# compare NAME DEST 'PROGRAM COMMAND' 'PEER COMMAND' ['PROGRAM CHECK']
# The commands are strings evaluated with DEST set to a fresh empty folder; a
# DEST of "-" is for commands that write nothing and need none.
# One untimed warm-up of each, then BENCH_RUNS alternating timed runs. The
# check, if given, runs untimed after every run of the program and fails the
# case when it fails (see expect_files). Each DEST is made by fresh_dest, or by
# the function BENCH_FRESH names (called with DEST, as fresh_dest is).
compare() {
    local name=$1 dest=$2 program=$3 peer=$4 check=${5:-} i
    local -a ours=() theirs=()
    [[ $dest == - ]] || export DEST=$dest
    for ((i = 0; i <= BENCH_RUNS; i++)); do
        local t
        [[ $dest == - ]] || "${BENCH_FRESH:-fresh_dest}" "$dest" || return 1
        t=$(seconds bash -c "$program") || return 1
        [[ -z $check ]] || eval "$check" || { echo "bench: $name: check failed: $check" >&2; return 1; }
        ((i > 0)) && ours+=("$t")
        [[ $dest == - ]] || "${BENCH_FRESH:-fresh_dest}" "$dest" || return 1
        t=$(seconds bash -c "$peer") || return 1
        ((i > 0)) && theirs+=("$t")
    done
    report "$name" "$(median "${ours[@]}")" "$(median "${theirs[@]}")"
}

# expect_files DIR COUNT: fails unless DIR holds exactly COUNT entries, all of
# them regular files (no subfolders, no temporaries left behind). For checks
# after a timed copy: a copier that writes nothing must not pass for a fast one.
expect_files() {
    local dir=$1 want=$2 files others
    files=$(find "$dir" -mindepth 1 -maxdepth 1 -type f -printf x | wc -c)
    others=$(find "$dir" -mindepth 1 -maxdepth 1 ! -type f -printf x | wc -c)
    if ((files != want || others != 0)); then
        echo "bench: $dir holds $files files and $others other entries, not $want files" >&2
        return 1
    fi
}

# with_flush 'PEER COMMAND': the copy peer followed by a flush of DEST's file
# system, as the program flushes before "Done."; BENCH_PEER_FLUSH=0 leaves
# the peer as it is.
with_flush() {
    if [[ ${BENCH_PEER_FLUSH:-1} == 1 ]]; then
        echo "$1"' && sync -f "$DEST"'
    else
        echo "$1"
    fi
}

# helper_seconds COMMAND: runs the helper command string and prints the
# seconds= it reports (its own timing of the command, not the process's).
helper_seconds() {
    local out
    out=$(bash -c "$1") || { echo "bench: failed: $1" >&2; return 1; }
    out=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$out")
    [[ -n $out ]] || { echo "bench: no seconds= from: $1" >&2; return 1; }
    echo "$out"
}

# window_env: what the window helpers need to run on the xcb platform, with
# settings in a temporary folder (WINDOW_CONFIG, for the caller to delete).
# Needs a DISPLAY (the window cases run themselves under xvfb-run without one).
window_env() {
    WINDOW_CONFIG=$(mktemp -d)
    export XDG_CONFIG_HOME=$WINDOW_CONFIG
    mkdir -m 700 "$WINDOW_CONFIG/runtime"
    export XDG_RUNTIME_DIR=$WINDOW_CONFIG/runtime
    export QT_QPA_PLATFORM=xcb
}

# window_case NAME DEST 'ENGINE' 'WINDOW' 'PEER' ['ENGINE CHECK' ['WINDOW CHECK']]
# One untimed warm-up round, then BENCH_RUNS rounds of engine helper, window
# helper and peer in turn, each writing into a fresh empty DEST (a DEST of "-"
# for commands that write nothing; BENCH_FRESH as for compare). The checks run
# untimed after each run of their helper, as compare's. Prints the usual line
# for the window against the peer and
#   window-overhead NAME=<window median / engine median>
# and leaves the window median in WINDOW_MEDIAN.
window_case() {
    local name=$1 dest=$2 engine=$3 window=$4 peer=$5 engine_check=${6:-} window_check=${7:-} i t
    local fresh=${BENCH_FRESH:-fresh_dest}
    local -a engines=() windows=() peers=()
    [[ $dest == - ]] || export DEST=$dest
    for ((i = 0; i <= BENCH_RUNS; i++)); do
        [[ $dest == - ]] || "$fresh" "$dest" || return 1
        t=$(helper_seconds "$engine") || return 1
        [[ -z $engine_check ]] || eval "$engine_check" ||
            { echo "bench: $name: check failed: $engine_check" >&2; return 1; }
        ((i > 0)) && engines+=("$t")
        [[ $dest == - ]] || "$fresh" "$dest" || return 1
        t=$(helper_seconds "$window") || return 1
        [[ -z $window_check ]] || eval "$window_check" ||
            { echo "bench: $name: check failed: $window_check" >&2; return 1; }
        ((i > 0)) && windows+=("$t")
        [[ $dest == - ]] || "$fresh" "$dest" || return 1
        t=$(seconds bash -c "$peer") || return 1
        ((i > 0)) && peers+=("$t")
    done
    local engine_m window_m peer_m
    engine_m=$(median "${engines[@]}")
    window_m=$(median "${windows[@]}")
    peer_m=$(median "${peers[@]}")
    report "$name" "$window_m" "$peer_m"
    echo "window-overhead $name=$(ratio "$window_m" "$engine_m")"
    WINDOW_MEDIAN=$window_m
}
