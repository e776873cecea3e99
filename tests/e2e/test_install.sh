#!/usr/bin/env bash
# Installs the game into a scratch prefix and checks it as a desktop would use
# it: every file in place, a valid launcher entry whose Path= folder holds the
# sounds, and the installed game starting from that folder, opening its window
# and quitting cleanly on Escape.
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
expected=(bin/zelmur share/applications/zelmur.desktop share/icons/hicolor/scalable/apps/zelmur.svg)
for sound in "${sounds[@]}"; do expected+=("share/zelmur/$sound"); done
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
    if cmp -s "$source_dir/assets/$sound" "$prefix/share/zelmur/$sound"; then
        pass "share/zelmur/$sound is the game's $sound"
    else
        fail "share/zelmur/$sound is the game's $sound"
    fi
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

sound_dir="$prefix/share/zelmur"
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
Path|$sound_dir
EOF
if [[ -n $(entry_value Comment) ]]; then
    pass "launcher entry has a Comment"
else
    fail "launcher entry has a Comment"
fi

path=$(entry_value Path)
missing=()
for sound in "${sounds[@]}"; do [[ -f $path/$sound ]] || missing+=("$sound"); done
if [[ -n $path && ${#missing[@]} -eq 0 ]]; then
    pass "the launcher's Path folder holds the sounds"
else
    fail "the launcher's Path folder holds the sounds (missing: ${missing[*]:-the folder})"
fi

# Start it as the launcher would: the Exec command, found on PATH, in the Path folder.
read -r -a exec_command <<<"$(entry_value Exec)"
PATH="$prefix/bin:$PATH" run_and_quit "$path" "${exec_command[@]}"
status=$?
if [[ $status -eq 0 ]]; then
    pass "installed game opens its window from the Path folder and quits on Escape"
else
    fail "installed game opens its window from the Path folder and quits on Escape (status $status)"
    cat "$scratch/game.err" 2>/dev/null
fi
if [[ -f $scratch/game.err ]] && ! grep -q 'Failed to open sound file' "$scratch/game.err"; then
    pass "installed game finds its sounds in the Path folder"
else
    fail "installed game finds its sounds in the Path folder"
    cat "$scratch/game.err" 2>/dev/null
fi

# The sound check above only means something if a missing sound is reported:
# started from a folder without sounds, the game must say so.
mkdir "$scratch/empty"
run_and_quit "$scratch/empty" "$prefix/bin/zelmur" >/dev/null 2>&1
if grep -q 'Failed to open sound file' "$scratch/game.err"; then
    pass "a game started away from its sounds reports them missing"
else
    fail "a game started away from its sounds reports them missing"
fi

finish
