#!/usr/bin/env bash
# Copies onto file systems other than the work disk's, each made in an image
# file in bench/data/images for its case and removed after it:
#   copy-small-cross, copy-large-cross  ext4 on a loop device: another device,
#                                       so copy_file_range answers EXDEV
#   window-copy-small-cross             the same through the real window
#   copy-small-exfat                    exFAT through exfat-fuse
#   copy-small-fat32                    FAT32 through fusefat
# against cp + sync -f onto the same kind of file system. Every run gets a
# file system made afresh, and after every run of the program the destination
# must hold every file it was given, so a copier that writes nothing fails the
# case instead of looking fast. Cases that cannot mount (not root, no loop
# devices, no /dev/fuse) print "NAME skipped: REASON".
set -euo pipefail

if [[ -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

source "$(dirname "$0")/../lib.sh"
((BENCH_RUNS >= 8)) ||
    echo "15-destinations: BENCH_RUNS=$BENCH_RUNS, fewer than 8: a smoke run, not figures to quote" >&2

COPY_BENCH=$BENCH_BUILD/bench/copy/copy_bench
WINDOW_BENCH=$BENCH_BUILD/bench/window/window_bench
require_built "$COPY_BENCH" "$WINDOW_BENCH"
export COPY_BENCH WINDOW_BENCH

SMALL=$(corpus small)
LARGE=$(corpus large)
export SMALL LARGE

# What the program must have copied. copy_bench --tree leaves out the
# dot-files (hidden); the window's folder walk leaves out dot-folders too.
SMALL_FILES=$(find "$SMALL" -type f ! -name '.*' -printf x | wc -c)
WALK_FILES=$(find "$SMALL" -mindepth 1 -name '.*' -prune -o -type f -printf x | wc -c)
LARGE_FILES=$(find "$LARGE" -type f ! -name '.*' -printf x | wc -c)
export SMALL_FILES WALK_FILES LARGE_FILES

# subset_list NAME AWK_PROGRAM SOURCE_LIST -> prints bench/data/NAME.list, the
# paths of SOURCE_LIST (sorted bytewise) the awk program keeps ($NF is the
# file's name), made again whenever the corpus is newer. Dot-files are left
# out, as in unique.list.
subset_list() {
    local list=$BENCH_DATA/$1.list
    if [[ ! -s $list || $list -ot $SMALL.done ]]; then
        LC_ALL=C sort -- "$3" | LC_ALL=C awk -F/ '$NF !~ /^\./' | LC_ALL=C awk -F/ "$2" > "$list.new" &&
            mv -- "$list.new" "$list" || return 1
    fi
    echo "$list"
}

# On exfat-fuse cp took 2.0 s for 2,000 files of the small corpus and 38 s for
# all of it, which makes over 10 minutes for the case. A quarter of it (every
# fourth file, clashing and UTF-8 names included) keeps it to a few minutes.
EXFAT_LIST=$(subset_list small-quarter 'NR % 4 == 1' <(find "$SMALL" -type f))
# On fusefat a create costs more the more files the folder holds (its log
# shows a walk through the whole folder for each): cp took 3.7 s for 200 files
# and 64 s for 500. It also refuses names outside ASCII (EPERM), which the
# kernel's vfat would take. So: every 80th of the unique names (no clashes)
# that are plain ASCII.
FAT32_LIST=$(subset_list fat32-ascii '$NF ~ /^[ -~]+$/ && ++n % 80 == 1' "$(unique_list "$SMALL")")
EXFAT_FILES=$(wc -l < "$EXFAT_LIST")
FAT32_FILES=$(wc -l < "$FAT32_LIST")
export EXFAT_LIST FAT32_LIST

# --- the image of the case at hand -------------------------------------------
IMAGES=$BENCH_DATA/images
IMG_FS='' IMG='' MNT='' IMG_DEV='' FUSE_PID=''

# image_format: a new, empty file system on the image (ext4 with its inode
# tables and journal written now, not by a kernel thread during the timings).
image_format() {
    case $IMG_FS in
    ext4) mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$IMG" ;;
    exfat) mkfs.exfat "$IMG_DEV" >/dev/null ;;
    fat32) mkfs.fat -F 32 "$IMG" >/dev/null ;;
    esac
}

image_mount() {
    case $IMG_FS in
    ext4) mount -o loop "$IMG" "$MNT" ;;
    exfat) mount.exfat-fuse "$IMG_DEV" "$MNT" ;;
    fat32)
        # In the foreground (as a child of this script), so that image_unmount
        # can wait for it to finish writing the image. It logs every call to
        # stderr and says INIT on stdout.
        fusefat -f -o rw+ "$IMG" "$MNT" >/dev/null 2>&1 &
        FUSE_PID=$!
        local i
        for ((i = 0; i < 50; i++)); do
            mountpoint -q "$MNT" && return 0
            kill -0 "$FUSE_PID" 2>/dev/null || break
            sleep 0.1
        done
        echo "15-destinations: fusefat did not mount $IMG" >&2
        return 1
        ;;
    esac
}

image_unmount() {
    # Busy only when the script is stopped mid-copy: a sync in the kernel does
    # not die at once.
    local i
    for ((i = 0; i < 40; i++)); do
        mountpoint -q "$MNT" || break
        umount "$MNT" 2>/dev/null && break
        sleep 0.5
    done
    if mountpoint -q "$MNT"; then
        umount "$MNT" || return 1
    fi
    # A plain FUSE mount (not fuseblk) is gone before its daemon has finished.
    if [[ -n $FUSE_PID ]]; then
        wait "$FUSE_PID" || true
        FUSE_PID=
    fi
}

# image_open FS SIZE: a sparse image of SIZE with an FS file system, mounted on
# MNT. Returns 2 when the mount was refused (the case is then skipped).
image_open() {
    IMG_FS=$1 IMG=$IMAGES/$1.img MNT=$IMAGES/$1
    mkdir -p -- "$IMAGES" "$MNT"
    rm -f -- "$IMG"
    truncate -s "$2" "$IMG" || return 1
    if [[ $IMG_FS == exfat ]]; then
        # exfat-fuse wants a block device.
        IMG_DEV=$(losetup -f --show "$IMG") || return 2
    fi
    image_format || return 1
    image_mount || return 2
}

# image_close: unmounts, detaches and deletes the image; safe to call twice.
image_close() {
    [[ -n $MNT ]] || return 0
    if ! image_unmount; then
        echo "15-destinations: $MNT still busy: detached lazily" >&2
        umount -l "$MNT" || true
    fi
    if [[ -n $IMG_DEV ]]; then
        losetup -d "$IMG_DEV" || echo "15-destinations: could not detach $IMG_DEV" >&2
        IMG_DEV=
    fi
    mountpoint -q "$MNT" || rmdir -- "$MNT"
    rm -f -- "$IMG"
    MNT='' IMG=''
}

# fresh_image DEST: DEST as an empty folder on a file system made afresh
# (BENCH_FRESH for compare and window_case). Cheaper than deleting the last
# run's files (2.5 s for the small corpus on exFAT) and every run starts from
# the same state; sync, so no run writes out the one before it.
fresh_image() {
    image_unmount && image_format && image_mount && mkdir -- "$1" && sync
}

WINDOW_CONFIG=
cleanup() {
    image_close
    rmdir -- "$IMAGES" 2>/dev/null || true
    [[ -z $WINDOW_CONFIG ]] || rm -rf -- "$WINDOW_CONFIG"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- running the cases ---------------------------------------------------------
status=0
skip() { echo "$1 skipped: $2"; }
failed() {
    echo "15-destinations: $1 failed" >&2
    status=1
}

# why_no_mount KIND: prints why an image of KIND (loop or fuse) cannot be
# mounted here, or nothing.
why_no_mount() {
    if (($(id -u) != 0)); then
        echo "mounting images needs root"
    elif [[ ! -e /dev/loop-control ]]; then
        echo "no loop devices (/dev/loop-control)"
    elif [[ $1 == fuse && ! -c /dev/fuse ]]; then
        echo "no /dev/fuse"
    fi
}

# on_image NAMES FS SIZE TOOLS: opens the image for the cases NAMES (a list
# for the skip and failure lines); prints their skip lines and returns 1 when
# it cannot be mounted here.
on_image() {
    local names=$1 fs=$2 size=$3 tool why rc=0
    why=$(why_no_mount "$([[ $fs == ext4 ]] && echo loop || echo fuse)")
    for tool in $4; do
        [[ -n $why ]] || command -v "$tool" >/dev/null || why="no $tool (bench/run installs it)"
    done
    if [[ -z $why ]]; then
        image_open "$fs" "$size" || rc=$?
        ((rc != 2)) || why="mounting the $fs image was refused"
    fi
    if [[ -n $why ]]; then
        local name
        for name in $names; do skip "$name" "$why"; done
        image_close
        return 1
    fi
    if ((rc != 0)); then
        failed "$names (making the $fs image)"
        image_close
        return 1
    fi
}

# Sized for a copy of what the case copies, with room to spare: the small
# corpus is 211 MiB in 4 KiB blocks, the large one 1 GiB; exFAT takes 32 KiB
# clusters at 512 MiB, a quarter of the small corpus fills 160 MiB of them.
if on_image "copy-small-cross window-copy-small-cross" ext4 512M "mkfs.ext4 losetup"; then
    BENCH_FRESH=fresh_image compare copy-small-cross "$MNT/dest" \
        '"$COPY_BENCH" --rule 2 --tree "$SMALL" "$DEST"' \
        "$(with_flush 'find "$SMALL" -type f -exec cp --backup=numbered -t "$DEST" {} +')" \
        'expect_files "$DEST" "$SMALL_FILES"' || failed copy-small-cross
    if [[ -n ${DISPLAY:-} ]]; then
        window_env
        BENCH_FRESH=fresh_image window_case window-copy-small-cross "$MNT/dest" \
            '"$COPY_BENCH" --rule 2 --tree "$SMALL" "$DEST"' \
            '"$WINDOW_BENCH" copy --rule 2 --tree "$SMALL" "$DEST"' \
            "$(with_flush 'find "$SMALL" -type f -exec cp --backup=numbered -t "$DEST" {} +')" \
            'expect_files "$DEST" "$SMALL_FILES"' \
            'expect_files "$DEST" "$WALK_FILES"' || failed window-copy-small-cross
    else
        skip window-copy-small-cross "no DISPLAY and no xvfb-run"
    fi
    image_close
fi

if on_image copy-large-cross ext4 1536M "mkfs.ext4 losetup"; then
    BENCH_FRESH=fresh_image compare copy-large-cross "$MNT/dest" \
        '"$COPY_BENCH" --rule 2 --tree "$LARGE" "$DEST"' \
        "$(with_flush 'cp "$LARGE"/big0.bin "$LARGE"/big1.bin "$LARGE"/big2.bin "$LARGE"/big3.bin "$DEST"/')" \
        'expect_files "$DEST" "$LARGE_FILES"' || failed copy-large-cross
    image_close
fi

if on_image copy-small-exfat exfat 512M "mkfs.exfat mount.exfat-fuse losetup"; then
    echo "15-destinations: copy-small-exfat copies $EXFAT_FILES files ($EXFAT_LIST)" >&2
    BENCH_FRESH=fresh_image compare copy-small-exfat "$MNT/dest" \
        '"$COPY_BENCH" --rule 2 --list "$EXFAT_LIST" "$DEST"' \
        "$(with_flush 'xargs -d "\n" -a "$EXFAT_LIST" cp --backup=numbered -t "$DEST"')" \
        'expect_files "$DEST" "$EXFAT_FILES"' || failed copy-small-exfat
    image_close
fi

if on_image copy-small-fat32 fat32 512M "mkfs.fat fusefat"; then
    echo "15-destinations: copy-small-fat32 copies $FAT32_FILES files ($FAT32_LIST)" >&2
    BENCH_FRESH=fresh_image compare copy-small-fat32 "$MNT/dest" \
        '"$COPY_BENCH" --rule 2 --list "$FAT32_LIST" "$DEST"' \
        "$(with_flush 'xargs -d "\n" -a "$FAT32_LIST" cp -t "$DEST"')" \
        'expect_files "$DEST" "$FAT32_FILES"' || failed copy-small-fat32
    image_close
fi

exit $status
