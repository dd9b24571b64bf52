#!/usr/bin/env bash
# Makes the .deb from the build, unpacks it and checks what a Debian system and
# a desktop will find in it; the validators and lintian must report no error.
#   check_package.sh CPACK CPACK_CONFIG SCRATCH_FOLDER VERSION
set -euo pipefail
cpack=$1 config=$2 scratch=$3 version=$4

for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian gzip; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps" >&2; exit 1; }
done

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; exit 1; }
debs=("$scratch"/out/brassmoor_"$version"_*.deb)
[ -f "${debs[0]}" ] || { echo "no brassmoor_${version}_*.deb made" >&2; exit 1; }
deb=${debs[0]}
root=$scratch/root
dpkg-deb -x "$deb" "$root"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
# Computed from the binary: the C library and Qt's widgets at least.
for dependency in libc6 libqt6widgets6 libxxhash0; do
    [[ "$(field Depends)" == *"$dependency "* ]] || fail "Depends lacks $dependency: $(field Depends)"
done
for recommended in qt6-wayland qt6-xdgdesktopportal-platformtheme qt6-translations-l10n; do
    [[ "$(field Recommends)" == *"$recommended"* ]] || fail "Recommends lacks $recommended"
done

program=$root/usr/lib/brassmoor/brassmoor
[ -x "$program" ] || fail "no program in /usr/lib/brassmoor"
[ "$(readlink "$root/usr/bin/brassmoor")" = ../lib/brassmoor/brassmoor ] ||
    fail "/usr/bin/brassmoor does not link to the program"
[ -f "$root/usr/lib/brassmoor/Samples/readme.txt" ] || fail "no samples beside the program"
# The packaged, stripped program still runs (no display needed for this).
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)" = "Brassmoor $version" ] ||
    fail "the packaged program does not tell its version"
# The command line copies without a display, from the installed program.
copied=$scratch/copy
mkdir -p "$copied/in/a" "$copied/in/b" "$copied/out"
echo one >"$copied/in/a/x.txt"
echo two >"$copied/in/b/x.txt"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$copied/config" \
    "$program" copy -q --rule counter --to "$copied/out" "$copied/in" ||
    fail "the packaged program's copy command failed"
[ "$(cat "$copied"/out/*.txt | sort | tr '\n' ' ')" = "one two " ] ||
    fail "the packaged program's copy command did not copy both files"

desktop=$root/usr/share/applications/brassmoor.desktop
metainfo=$root/usr/share/metainfo/io.velmora.Brassmoor.metainfo.xml
manual=$root/usr/share/man/man1/brassmoor.1.gz
completion=$root/usr/share/bash-completion/completions/brassmoor
for file in "$desktop" "$metainfo" "$manual" "$completion" "$root/usr/share/doc/brassmoor/copyright" \
    "$root/usr/share/doc/brassmoor/changelog.gz"; do
    [ -f "$file" ] || fail "missing ${file#"$root"}"
done
gzip -t "$manual" 2>/dev/null || fail "the manual page is not gzip-compressed"
grep -q '^Keywords=' "$desktop" || fail "the desktop entry has no keywords"
zcat "$manual" | grep -q '^\.SH COPY COMMAND' || fail "the manual page lacks the copy command"
# The completion offers the rules after --rule.
bash -c 'source /usr/share/bash-completion/bash_completion 2>/dev/null; source "$1"
    COMP_WORDS=(brassmoor copy --rule ""); COMP_CWORD=3; COMP_LINE="brassmoor copy --rule "
    COMP_POINT=${#COMP_LINE}; _brassmoor brassmoor "" --rule; echo "${COMPREPLY[*]}"' _ "$completion" |
    grep -qx 'path counter overwrite' || fail "the bash completion does not offer the rules"

# Every hicolor size, each picture as large as its folder says.
for size in 16 24 32 48 64 128 256 512; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/brassmoor.png
    if [ ! -f "$icon" ]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    read -r -a header <<<"$(od -An -tu1 -j16 -N8 "$icon")"
    width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
    height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "the ${size}x${size} icon is ${width}x${height}"
done

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo lacks release $version"

lintian "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
! grep -q '^E:' "$scratch/lintian.log" || fail "lintian reports errors"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") checked"
