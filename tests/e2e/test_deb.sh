#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: lintian finds nothing
# to report, its control fields, the runtime libraries it depends on, the
# files it holds, and the game unpacked from it starting from a folder
# without sounds and quitting cleanly on Escape.
# Usage: test_deb.sh PATH-TO-BUILT-ZELMUR
set -uo pipefail

source "$(dirname "$0")/installed_game.sh"

make_deb

version=$(sed -n 's/^project(zelmur VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb="$out/zelmur_${version}_${arch}.deb"
if [[ ${#debs[@]} -eq 1 && ${debs[0]} == "$deb" ]]; then
    pass "one package, named zelmur_${version}_${arch}.deb"
else
    fail "one package, named zelmur_${version}_${arch}.deb (got: ${debs[*]##*/})"
    finish
fi

dpkg-deb -I "$deb"

# lintian, Debian's package checker: no error and no warning (its notes of
# the lowest kinds, I: and P:, are shown but allowed). Run as root, as in a
# fresh root, it also warns on stderr that it runs as root.
lintian --version
check_report lintian "lintian reports no error and no warning" lintian -I --pedantic "$deb"
while IFS='|' read -r field want; do
    got=$(dpkg-deb --field "$deb" "$field")
    if [[ $got == "$want" ]]; then
        pass "control: $field: $want"
    else
        fail "control: $field: $want (got: '$got')"
    fi
done <<EOF
Package|zelmur
Version|$version
Architecture|$arch
Section|games
EOF
if [[ $(dpkg-deb --field "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]; then
    pass "control: Maintainer is a name and an address"
else
    fail "control: Maintainer is a name and an address"
fi
if [[ $(dpkg-deb --field "$deb" Description | wc -l) -ge 2 ]]; then
    pass "control: Description has a summary and a long description"
else
    fail "control: Description has a summary and a long description"
fi

# The file list: exactly these files under /usr, all owned by root. The
# game goes where Debian keeps games.
expected=(usr/games/zelmur usr/share/applications/zelmur.desktop
          usr/share/icons/hicolor/scalable/apps/zelmur.svg
          usr/share/metainfo/org.example.zelmur.metainfo.xml usr/share/man/man6/zelmur.6.gz
          usr/games/zelmur-replay usr/share/man/man6/zelmur-replay.6.gz
          usr/share/doc/zelmur/copyright usr/share/doc/zelmur/changelog.gz)
for sound in "${sounds[@]}"; do expected+=("usr/$data_dir/$sound"); done
for size in "${icon_sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/zelmur.png"); done
dpkg-deb -c "$deb" >"$scratch/contents"
if diff <(printf '%s\n' "${expected[@]}" | sort) \
        <(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$scratch/contents" | sort) \
        >"$scratch/files.diff"; then
    pass "package holds exactly the expected files"
else
    fail "package holds exactly the expected files (< missing, > unexpected)"
    cat "$scratch/files.diff"
fi
if awk '$2 != "root/root" { bad = 1 } END { exit bad }' "$scratch/contents"; then
    pass "everything in the package is owned by root"
else
    fail "everything in the package is owned by root"
fi
if grep -q '^-rwxr-xr-x .* \./usr/games/zelmur$' "$scratch/contents"; then
    pass "usr/games/zelmur is executable by everyone"
else
    fail "usr/games/zelmur is executable by everyone"
fi

root="$scratch/root"
if dpkg-deb -x "$deb" "$root"; then
    pass "dpkg-deb -x unpacks the package"
else
    fail "dpkg-deb -x unpacks the package"
    finish
fi

# Depends comes from dpkg-shlibdeps: it must be exactly what dpkg-shlibdeps
# finds that the packaged game needs on this system (the SFML modules' package
# names carry their version, which differs between releases), it must name
# the SFML modules and OpenAL, and each package it names must be one this
# system knows.
depends=$(dpkg-deb --field "$deb" Depends)
mkdir -p "$scratch/shlibdeps/debian"
printf 'Source: zelmur\n\nPackage: zelmur\nArchitecture: any\n' >"$scratch/shlibdeps/debian/control"
needed=$(cd "$scratch/shlibdeps" && dpkg-shlibdeps -O "$root/usr/games/zelmur" 2>"$scratch/shlibdeps.err")
needed=${needed#shlibs:Depends=}
# One dependency a line, sorted, for comparing.
one_a_line() { tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$' | sort; }
if [[ -n $needed ]] && diff <(one_a_line <<<"$needed") <(one_a_line <<<"$depends") >"$scratch/depends.diff"; then
    pass "Depends is what dpkg-shlibdeps finds the game needs here"
else
    fail "Depends is what dpkg-shlibdeps finds the game needs here (< needed, > Depends)"
    cat "$scratch/depends.diff" "$scratch/shlibdeps.err" 2>/dev/null
fi
read -r -a depended <<<"$(echo "$depends" | tr ',|' '\n' | sed 's/(.*)//; s/:.*//' | xargs)"
# SFML 2 plays through OpenAL, which the game also asks directly for a device.
libs=('libsfml-graphics[0-9.]+' 'libsfml-window[0-9.]+' 'libsfml-audio[0-9.]+' 'libsfml-system[0-9.]+')
[[ ${ZELMUR_SFML_MAJOR:-2} -ge 3 ]] || libs+=(libopenal1)
for lib in "${libs[@]}"; do
    if printf '%s\n' "${depended[@]}" | grep -qxE "$lib"; then
        pass "Depends names $lib"
    else
        fail "Depends names $lib (Depends: $depends)"
    fi
done
unknown=()
for pkg in "${depended[@]}"; do
    dpkg-query -W "$pkg" >/dev/null 2>&1 || unknown+=("$pkg")
done
if [[ ${#depended[@]} -gt 0 && ${#unknown[@]} -eq 0 ]]; then
    pass "every package in Depends is installed here"
else
    fail "every package in Depends is installed here (not: ${unknown[*]:-Depends is empty})"
fi

if file -b "$root/usr/games/zelmur" | grep -q ', stripped'; then
    pass "the packaged game is stripped"
else
    fail "the packaged game is stripped"
fi

entry="$root/usr/share/applications/zelmur.desktop"
report=$(desktop-file-validate "$entry" 2>&1)
if [[ $? -eq 0 && -z $report ]]; then
    pass "packaged launcher entry passes desktop-file-validate"
else
    fail "packaged launcher entry passes desktop-file-validate"
    echo "$report"
fi
# Debian's PATH has /usr/games, and the game finds its own sounds.
if grep -qx 'Exec=zelmur' "$entry" && ! grep -q '^Path=' "$entry"; then
    pass "packaged launcher entry runs zelmur and names no folder to start in"
else
    fail "packaged launcher entry runs zelmur and names no folder to start in"
    grep -E '^(Path|Exec)=' "$entry"
fi

# Unpacked anywhere, the game finds the sounds unpacked beside it.
mkdir "$scratch/home"
run_and_quit "$scratch/home" "$root/usr/games/zelmur"
check_quit "unpacked game opens its window from a folder without sounds and quits on Escape" $?
check_sounds_found "unpacked game finds its sounds"

finish
