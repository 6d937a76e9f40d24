#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes win/kvelta.rc from win/kvelta.rc.in as CMake does (cmake/Version.cmake, version from
# project(VERSION)), compiles it with the MinGW windres (Debian: binutils-mingw-w64-x86-64) the way
# the Windows build does, then reads the compiled .res back and checks what Windows will see:
#   - ten RT_ICON images and one RT_GROUP_ICON listing 64, 48, 32, 24 and 16 px, each in
#     4 and 32 bits per pixel, every entry pointing at an icon whose bitmap header agrees;
#   - a version block with FileVersion/ProductVersion <project version>.0.0 and the expected strings.
# Needs only bash, od, cmake and windres (plus a C preprocessor: the MinGW gcc or the host's cpp).
# Prints "windows resources: ok" on success; any failure says what is wrong and exits 1.
# WINDRES=... overrides the windres binary.
set -euo pipefail

fail() { echo "windows resources: FAILED: $*" >&2; exit 1; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ -f "$root/win/kvelta.rc.in" ] || fail "$root/win/kvelta.rc.in not found"
[ -f "$root/win/kvelta.ico" ] || fail "$root/win/kvelta.ico not found"
version=$(sed -nE 's/^project\(kvelta VERSION ([0-9]+\.[0-9]+).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no project(kvelta VERSION major.minor) in CMakeLists.txt"

WINDRES=${WINDRES:-x86_64-w64-mingw32-windres}
command -v "$WINDRES" >/dev/null || fail "$WINDRES not found (install binutils-mingw-w64-x86-64)"
command -v od >/dev/null || fail "od not found"
command -v cmake >/dev/null || fail "cmake not found"

# windres runs the MinGW gcc as its preprocessor; without the cross compiler the host's cpp will do.
pp=()
if ! command -v x86_64-w64-mingw32-gcc >/dev/null; then
    command -v cpp >/dev/null || fail "no C preprocessor (x86_64-w64-mingw32-gcc or cpp) found"
    pp=(--preprocessor=cpp)
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rc="$tmp/kvelta.rc"
cmake -DKVELTA_RC_OUT="$rc" -P "$root/cmake/Version.cmake" >"$tmp/err" 2>&1 \
    || fail "could not make kvelta.rc: $(cat "$tmp/err")"

# Run from elsewhere, as a build directory would: the icon is named by its full path.
( cd "$tmp" && "$WINDRES" "${pp[@]}" -i "$rc" -O coff -o kvelta_rc.o ) 2>"$tmp/err" \
    || fail "windres could not compile kvelta.rc into an object: $(cat "$tmp/err")"
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    x86_64-w64-mingw32-objdump -h "$tmp/kvelta_rc.o" | grep -q '\.rsrc' \
        || fail "the compiled object has no .rsrc section"
fi
( cd "$tmp" && "$WINDRES" "${pp[@]}" -i "$rc" -O res -o kvelta.res ) 2>"$tmp/err" \
    || fail "windres could not compile kvelta.rc into a .res: $(cat "$tmp/err")"

# ---------------------------------------------------------------- .res reader
mapfile -t B < <(od -An -v -tu1 "$tmp/kvelta.res" | tr -s ' \n' '\n' | grep -v '^$')
N=${#B[@]}
[ "$N" -gt 32 ] || fail "compiled .res is empty"

need() { [ $(($1 + $2)) -le "$N" ] || fail "compiled .res is truncated at offset $1"; }
u16() { need "$1" 2; R=$(( B[$1] | B[$1 + 1] << 8 )); }
u32() { need "$1" 4; R=$(( B[$1] | B[$1 + 1] << 8 | B[$1 + 2] << 16 | B[$1 + 3] << 24 )); }
align4() { R=$(( ($1 + 3) & ~3 )); }

# Zero-terminated UTF-16LE string at $1: text in S (non-ASCII as '?'), offset after the NUL in R.
wstr() {
    local p=$1 c ch
    S=""
    while :; do
        u16 "$p"; c=$R; p=$((p + 2))
        [ "$c" -eq 0 ] && break
        if [ "$c" -ge 32 ] && [ "$c" -lt 127 ]; then printf -v ch %02x "$c"; printf -v ch "\\x$ch"; else ch="?"; fi
        S+=$ch
        [ ${#S} -lt 4096 ] || fail "unterminated string in compiled .res"
    done
    R=$p
}

# A resource type or name: 0xFFFF and a number, or a string. Sets ID (number or "name") and R.
resid() {
    u16 "$1"
    if [ "$R" -eq 65535 ]; then u16 $(($1 + 2)); ID=$R; R=$(($1 + 4)); else wstr "$1"; ID="\"$S\""; fi
}

declare -A ICON_OFF=() ICON_SIZE=() VAL=()
groups=0
group_off=0
versions=0
version_off=0
version_len=0

off=0
while [ $((off + 8)) -le "$N" ]; do
    u32 "$off"; size=$R
    u32 $((off + 4)); hsize=$R
    [ "$hsize" -ge 24 ] || fail "bad resource header at offset $off"
    resid $((off + 8)); type=$ID
    resid "$R"; name=$ID
    data=$((off + hsize))
    need "$data" "$size"
    case "$type" in
        3) ICON_OFF[$name]=$data; ICON_SIZE[$name]=$size ;;
        14) groups=$((groups + 1)); group_off=$data ;;
        16) versions=$((versions + 1)); version_off=$data; version_len=$size ;;
    esac
    align4 $((data + size)); off=$R
done

# ---------------------------------------------------------------- icons
[ ${#ICON_OFF[@]} -eq 10 ] || fail "expected 10 RT_ICON images, found ${#ICON_OFF[@]}"
[ "$groups" -eq 1 ] || fail "expected one RT_GROUP_ICON, found $groups"

u16 $((group_off + 2)); [ "$R" -eq 1 ] || fail "RT_GROUP_ICON is not of the icon type"
u16 $((group_off + 4)); count=$R
[ "$count" -eq 10 ] || fail "RT_GROUP_ICON lists $count images, expected 10"
declare -A SEEN=()
for ((i = 0; i < count; i++)); do
    e=$((group_off + 6 + 14 * i))
    need "$e" 14
    w=${B[e]}; h=${B[e + 1]}; colors=${B[e + 2]}
    u16 $((e + 4)); planes=$R
    u16 $((e + 6)); bits=$R
    u32 $((e + 8)); bytes=$R
    u16 $((e + 12)); id=$R
    case "$w" in 64|48|32|24|16) ;; *) fail "icon entry $i has width $w" ;; esac
    [ "$h" -eq "$w" ] || fail "icon entry $i is ${w}x${h}, not square"
    case "$bits" in 4|32) ;; *) fail "icon entry $i ($w px) has $bits bits per pixel" ;; esac
    [ "$planes" -eq 1 ] || fail "icon entry $i has $planes planes"
    if [ "$bits" -eq 4 ]; then [ "$colors" -eq 16 ] || fail "16-colour entry $i claims $colors colours"; fi
    [ -z "${SEEN[$w:$bits]:-}" ] || fail "icon $w px at $bits bits is listed twice"
    SEEN[$w:$bits]=1
    [ -n "${ICON_OFF[$id]:-}" ] || fail "icon entry $i refers to a missing RT_ICON $id"
    [ "${ICON_SIZE[$id]}" -eq "$bytes" ] || fail "icon $id: group says $bytes bytes, resource has ${ICON_SIZE[$id]}"
    # The image itself: a BITMAPINFOHEADER with the height doubled (colour bitmap and AND mask).
    d=${ICON_OFF[$id]}
    u32 "$d"; [ "$R" -eq 40 ] || fail "icon $id does not start with a BITMAPINFOHEADER"
    u32 $((d + 4)); [ "$R" -eq "$w" ] || fail "icon $id: bitmap width $R, expected $w"
    u32 $((d + 8)); [ "$R" -eq $((2 * h)) ] || fail "icon $id: bitmap height $R, expected $((2 * h))"
    u16 $((d + 14)); [ "$R" -eq "$bits" ] || fail "icon $id: bitmap has $R bits per pixel, expected $bits"
    palette=0; [ "$bits" -eq 4 ] && palette=64
    expect=$((40 + palette + h * (((w * bits + 31) / 32) * 4 + ((w + 31) / 32) * 4)))
    [ "$bytes" -eq "$expect" ] || fail "icon $id ($w px, $bits bits): $bytes bytes, expected $expect"
done
for w in 64 48 32 24 16; do
    for bits in 4 32; do
        [ -n "${SEEN[$w:$bits]:-}" ] || fail "no $w px icon at $bits bits per pixel"
    done
done

# ---------------------------------------------------------------- version block
[ "$versions" -eq 1 ] || fail "expected one version resource, found $versions"

# One node of the version tree: wLength, wValueLength, wType, key, padding, value, children.
# String values land in VAL[key]; the fixed file info and the translation are read where found.
node() {
    local at=$1 len vlen type key v c end
    u16 "$at"; len=$R
    u16 $((at + 2)); vlen=$R
    u16 $((at + 4)); type=$R
    [ "$len" -ge 6 ] || fail "bad version node at offset $at"
    end=$((at + len))
    [ "$end" -le $((version_off + version_len)) ] || fail "version node at $at runs past the resource"
    wstr $((at + 6)); key=$S
    align4 "$R"; v=$R
    if [ "$key" = "VS_VERSION_INFO" ]; then
        [ "$vlen" -eq 52 ] || fail "VS_FIXEDFILEINFO has $vlen bytes"
        u32 "$v"; [ "$R" -eq $((0xFEEF04BD)) ] || fail "VS_FIXEDFILEINFO signature missing"
        u32 $((v + 8)); VAL[.fileMS]=$R
        u32 $((v + 12)); VAL[.fileLS]=$R
        u32 $((v + 16)); VAL[.prodMS]=$R
        u32 $((v + 20)); VAL[.prodLS]=$R
        align4 $((v + vlen)); c=$R
    elif [ "$key" = "Translation" ]; then
        u16 "$v"; VAL[.lang]=$R
        u16 $((v + 2)); VAL[.codepage]=$R
        return
    elif [ "$type" -eq 1 ] && [ "$vlen" -gt 0 ]; then
        wstr "$v"; VAL[$key]=$S
        return
    else
        [ "$key" = "StringFileInfo" ] || [ "$key" = "VarFileInfo" ] || VAL[.table]=$key
        c=$v
    fi
    while [ "$c" -lt "$end" ]; do
        u16 "$c"; [ "$R" -gt 0 ] || fail "empty version node at offset $c"
        local next=$((c + R))
        node "$c"
        align4 "$next"; c=$R
    done
}
node "$version_off"

major=${version%%.*}
minor=${version#*.}
vms=$(( (major << 16) | minor ))
[ "${VAL[.fileMS]:-}" = "$vms" ] && [ "${VAL[.fileLS]:-}" = 0 ] \
    || fail "FILEVERSION is not $major,$minor,0,0"
[ "${VAL[.prodMS]:-}" = "$vms" ] && [ "${VAL[.prodLS]:-}" = 0 ] \
    || fail "PRODUCTVERSION is not $major,$minor,0,0"
check_string() {
    [ "${VAL[$1]:-<missing>}" = "$2" ] || fail "$1 is \"${VAL[$1]:-<missing>}\", expected \"$2\""
}
check_string FileVersion "$version.0.0"
check_string ProductVersion "$version"
check_string FileDescription "Kvelta Executable"
check_string ProductName "Kvelta"
check_string OriginalFilename "kvelta.exe"
[ "${VAL[.table]:-}" = "040904b0" ] || fail "string table is \"${VAL[.table]:-<missing>}\", expected 040904b0"
[ "${VAL[.lang]:-}" = 1033 ] && [ "${VAL[.codepage]:-}" = 1200 ] \
    || fail "VarFileInfo Translation is not 0x409, 1200"

echo "windows resources: ok"
