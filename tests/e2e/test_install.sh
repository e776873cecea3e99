#!/usr/bin/env bash
# Installs the game into a scratch prefix and checks it as a desktop and a
# software centre would use it: every file in place, a valid launcher entry,
# valid AppStream metadata, a manual page that renders, and the installed
# game started as its launcher starts it, from a folder without sounds,
# opening its window and quitting cleanly on Escape with every sound found.
# Usage: test_install.sh PATH-TO-BUILT-ZELMUR
set -uo pipefail

source "$(dirname "$0")/installed_game.sh"

# The value of a key in the launcher entry's [Desktop Entry] group.
entry_value() {
    awk -v key="$1" '
        /^\[/ { in_group = ($0 == "[Desktop Entry]") }
        in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$entry"
}

prefix="$scratch/prefix"
if cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    pass "cmake --install into a scratch prefix"
else
    fail "cmake --install into a scratch prefix"
    cat "$scratch/install.log"
    finish
fi

# Exactly these files, and nothing else the build happens to define.
metainfo_id=org.example.zelmur
expected=(bin/zelmur share/applications/zelmur.desktop share/icons/hicolor/scalable/apps/zelmur.svg
          "share/metainfo/$metainfo_id.metainfo.xml" share/man/man6/zelmur.6.gz
          bin/zelmur-replay share/man/man6/zelmur-replay.6.gz
          share/doc/zelmur/copyright share/doc/zelmur/changelog.gz)
for sound in "${sounds[@]}"; do expected+=("$data_dir/$sound"); done
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/zelmur.png"); done
if diff <(printf '%s\n' "${expected[@]}" | sort) \
        <(cd "$prefix" && find . -type f -printf '%P\n' | sort) >"$scratch/files.diff"; then
    pass "installed files are exactly the expected set"
else
    fail "installed files are exactly the expected set (< missing, > unexpected)"
    cat "$scratch/files.diff"
fi

if [[ -x $prefix/bin/zelmur ]] && file -b "$prefix/bin/zelmur" | grep -q '^ELF .* executable'; then
    pass "bin/zelmur is an executable program"
else
    fail "bin/zelmur is an executable program"
fi

for sound in "${sounds[@]}"; do
    check "$data_dir/$sound is the game's $sound" cmp -s "$source_dir/assets/$sound" "$prefix/$data_dir/$sound"
done

for size in "${icon_sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/zelmur.png"
    got=$(identify -format '%m %wx%h' "$icon" 2>&1)
    if [[ $got == "PNG ${size}x${size}" ]]; then
        pass "${size}x${size} icon is a ${size}x${size} PNG"
    else
        fail "${size}x${size} icon is a ${size}x${size} PNG (got: $got)"
    fi
done
svg="$prefix/share/icons/hicolor/scalable/apps/zelmur.svg"
# rsvg-convert is the renderer desktops draw SVG icons with.
if [[ $(file -b "$svg") == SVG* ]] && rsvg-convert "$svg" 2>/dev/null | identify - >/dev/null 2>&1; then
    pass "scalable icon is an SVG that renders"
else
    fail "scalable icon is an SVG that renders"
fi

entry="$prefix/share/applications/zelmur.desktop"
report=$(desktop-file-validate "$entry" 2>&1)
if [[ $? -eq 0 && -z $report ]]; then
    pass "desktop-file-validate finds nothing to report"
else
    fail "desktop-file-validate finds nothing to report"
    echo "$report"
fi

while IFS='|' read -r key want; do
    got=$(entry_value "$key")
    if [[ $got == "$want" ]]; then
        pass "launcher entry: $key=$want"
    else
        fail "launcher entry: $key=$want (got: '$got')"
    fi
done <<EOF
Type|Application
Name|Zelmur
Exec|zelmur
Icon|zelmur
Terminal|false
Categories|Game;ArcadeGame;
EOF
check "launcher entry has a Comment" test -n "$(entry_value Comment)"
# The game finds its sounds itself: the entry names no folder to start in.
check "launcher entry has no Path" test -z "$(entry_value Path)"

# AppStream metadata: valid for this release's validator (its notes of the
# lowest kinds, I: and P:, are shown but allowed), and true to the install.
metainfo="$prefix/share/metainfo/$metainfo_id.metainfo.xml"
check_report appstreamcli "appstreamcli validate --no-net passes with no error or warning" \
    appstreamcli validate --no-net "$metainfo"
version=$(sed -n 's/^project(zelmur VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
# element_text NAME: the text of each element of that name, one a line.
element_text() { sed -n "s|.*<$1[^>]*>\([^<]*\)</$1>.*|\1|p" "$metainfo"; }
launchable=$(element_text launchable)
release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
screenshots=$(grep -c '<screenshot[ >]' "$metainfo")
captions=$(grep -c '<caption>' "$metainfo")
check "metainfo: its id is its file name" test "$(element_text id)" = "$metainfo_id"
check "metainfo: it launches the installed launcher entry ($launchable)" \
    test -n "$launchable" -a -f "$prefix/share/applications/$launchable"
check "metainfo: its latest release is $version (got: $release)" test "$release" = "$version"
check "metainfo: each of its $screenshots screenshots has a caption" \
    test "$screenshots" -ge 1 -a "$screenshots" -eq "$captions"
check "metainfo: it has a content rating" grep -q '<content_rating type="oars-' "$metainfo"

# The manual page: renders without a warning, and has what a player and a
# packager look for.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/zelmur.6.gz" \
           2>&1 >"$scratch/man.txt")
if [[ -s $scratch/man.txt && -z $warnings ]]; then
    pass "manual page renders without a warning"
else
    fail "manual page renders without a warning"
    echo "$warnings"
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS CONTROLS FILES 'EXIT STATUS' ENVIRONMENT; do
    check "manual page section: $section" grep -qx "$section" "$scratch/man.txt"
done

latest=$(zcat "$prefix/share/doc/zelmur/changelog.gz" | head -n 1)
check "the changelog's latest entry is version $version (got: $latest)" \
    test "${latest%%)*}" = "zelmur ($version"

# Start it as the launcher does: the Exec command, found on PATH, in a folder
# that has no sounds (a launcher starts it in the home folder).
read -r -a exec_command <<<"$(entry_value Exec)"
mkdir "$scratch/home"
PATH="$prefix/bin:$PATH" run_and_quit "$scratch/home" "${exec_command[@]}"
check_quit "installed game opens its window from a folder without sounds and quits on Escape" $?
check_sounds_found "installed game finds its installed sounds"

finish
