#!/usr/bin/env bash
# Installs the game's Debian package on this system with apt, plays it and
# purges it again, so it is for disposable Debian roots only (the fresh-root
# script runs it after the test command):
#   1. builds the package with CPack from the build folder of the given game;
#   2. apt install ./zelmur_....deb;
#   3. starts the installed `zelmur` from / under a virtual display, with the
#      PATH Debian gives its users, listens for its music through the real
#      output the end-to-end tests use, and quits with Escape (status 0);
#   4. apt purge zelmur, then compares the disk with how it was before the
#      install: nothing of the package may be left.
# Usage: ZELMUR_DISPOSABLE_ROOT=1 deb_install_purge.sh PATH-TO-BUILT-ZELMUR   (as root)
set -uo pipefail

if [[ ${ZELMUR_DISPOSABLE_ROOT:-} != 1 || $(id -u) -ne 0 ]]; then
    echo "deb_install_purge.sh installs and purges a package on this system: run it as root" >&2
    echo "in a disposable root, with ZELMUR_DISPOSABLE_ROOT=1" >&2
    exit 2
fi

# The real output that the game's SFML plays through (audio_sink.sh): the
# major version of the SFML it was built with.
if [[ -z ${ZELMUR_SFML_MAJOR:-} ]]; then
    ZELMUR_SFML_MAJOR=$(dpkg-query -W -f='${Version}' libsfml-dev | sed 's/^[0-9]*://; s/[^0-9].*//')
    export ZELMUR_SFML_MAJOR
fi
source "$(dirname "$0")/installed_game.sh"

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends "$@"; }

# on_disk FIND-EXPRESSION...: find over this root's disk, leaving out the
# source tree, scratch space and apt's download cache.
on_disk() {
    find / -xdev \( -path "$source_dir" -o -path /tmp -o -path /var/tmp -o -path /var/cache/apt/archives \) -prune \
        -o "$@"
}

# Every path on disk with the size and time of each file. Folders are listed
# by name only: their times change with whatever comes and goes in them.
snapshot() {
    on_disk -type d -printf '%p/\n' -o -printf '%p\t%s\t%T@\n' | LC_ALL=C sort
}

make_deb
deb=${debs[0]}
# apt reads a local package as its own unprivileged user.
chmod -R a+rX "$scratch"

snapshot >"$scratch/before"
if apt_get install "$deb" >"$scratch/apt-install.log" 2>&1; then
    pass "apt install ./${deb##*/}"
else
    fail "apt install ./${deb##*/}"
    cat "$scratch/apt-install.log"
    finish
fi

user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
program=$(PATH=$user_path command -v zelmur)
if [[ $program == /usr/games/zelmur ]]; then
    pass "the zelmur command is /usr/games/zelmur"
else
    fail "the zelmur command is /usr/games/zelmur (got: '${program:-nothing}')"
fi

# A home of its own, as a player has: what the graphics driver caches there
# belongs to the player, not to the package.
mkdir "$scratch/home"
HOME="$scratch/home" PATH=$user_path listen "$scratch/listen" / zelmur
status=$?
level=$(rms "$scratch/listen/out.wav")
echo "     the installed game started from /: music RMS ${level:-?} over the run, exit status $status"
check_quit "the installed game started from / quits on Escape with status 0" "$status"
check "its music is heard (RMS ${level:-?} > $AUDIBLE)" above "${level:-0}" "$AUDIBLE"
check_sounds_found "it finds every sound"

if apt_get purge zelmur >"$scratch/apt-purge.log" 2>&1; then
    pass "apt purge zelmur"
else
    fail "apt purge zelmur"
    cat "$scratch/apt-purge.log"
fi
if dpkg-query -W -f='${db:Status-Abbrev}' zelmur 2>/dev/null | grep -q '^.[ic]'; then
    fail "dpkg no longer knows zelmur as installed"
else
    pass "dpkg no longer knows zelmur as installed"
fi

# What is new or changed on disk since before the install. dpkg's and apt's
# records and logs, and the caches that triggers rebuild (the manual page
# index, the desktop entries' MIME cache, the icon theme's cache where GTK's
# cache tool is installed), change with any install; nothing else may, and
# nothing at all may still carry the name.
snapshot >"$scratch/after"
LC_ALL=C comm -13 "$scratch/before" "$scratch/after" | cut -f1 >"$scratch/changed"
records='^/var/(lib/dpkg|lib/apt|log|cache/apt|cache/man|cache/debconf)/|^/usr/share/applications/mimeinfo\.cache$|^/usr/share/icons/hicolor/icon-theme\.cache$'
grep -E "$records" "$scratch/changed" >"$scratch/records"
grep -vE "$records" "$scratch/changed" >"$scratch/left"
echo "     after the purge: $(wc -l <"$scratch/records") of dpkg's and apt's records, logs and caches changed:"
# man-db's first run tags each language's cache folder: one line for all.
sed -E 's|^/var/cache/man/[^/]+/CACHEDIR\.TAG$|/var/cache/man/*/CACHEDIR.TAG|' "$scratch/records" |
    LC_ALL=C sort | uniq -c | sed -E 's/^ *1 /       /; s/^ *([0-9]+) /       \1 × /'

if [[ -s $scratch/left ]]; then
    fail "the purge leaves nothing else new or changed on disk"
    sed 's/^/       /' "$scratch/left"
else
    pass "the purge leaves nothing else new or changed on disk"
fi
on_disk -iname '*zelmur*' -print >"$scratch/named"
if [[ -s $scratch/named ]]; then
    fail "no path on disk is named after zelmur"
    sed 's/^/       /' "$scratch/named"
else
    pass "no path on disk is named after zelmur"
fi
# The caches the triggers rebuilt must not remember the game either. man-db's
# trigger only adds to its index, for speed, and its daily job drops what is
# gone; that job is run here, as a day would.
if ! grep -qa zelmur /usr/share/applications/mimeinfo.cache 2>/dev/null; then
    pass "the desktop entries' MIME cache does not name zelmur"
else
    fail "the desktop entries' MIME cache does not name zelmur"
fi
if ! grep -qa zelmur /usr/share/icons/hicolor/icon-theme.cache 2>/dev/null; then
    pass "the icon theme's cache does not name zelmur"
else
    fail "the icon theme's cache does not name zelmur"
fi
if [[ -d /var/cache/man ]] && grep -rqa zelmur /var/cache/man; then
    echo "     the manual page index still names zelmur until man-db's daily clean-up: running it"
    mandb --quiet 2>&1 | sed 's/^/       /'
fi
if ! grep -rqa zelmur /var/cache/man 2>/dev/null && ! man -w zelmur >/dev/null 2>&1; then
    pass "the manual page index does not name zelmur, and man finds no page"
else
    fail "the manual page index does not name zelmur, and man finds no page"
fi

finish
