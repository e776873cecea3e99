#!/usr/bin/env bash
# Installs the Debian packages that one job needs, and only those missing:
#   install-deps.sh game    the compiler, CMake and the SFML and OpenAL
#                           development files: enough to build and play
#   install-deps.sh tests   the game's packages and every tool a test calls
#   install-deps.sh roots   the host tools of scripts/fresh-root.sh
# Every package is named here: recommendations are never installed, so
# nothing works only because an earlier install happened to bring it.
# Runs apt-get as root, or through sudo.
set -euo pipefail

game=(
    build-essential cmake pkg-config  # compiler, build system
    libsfml-dev libopenal-dev         # window, picture, sound; the output device probe
)
tests=(
    "${game[@]}"
    libgtest-dev libbenchmark-dev     # unit tests, the benchmark
    clang libclang-rt-dev             # the fuzzer (libFuzzer with the sanitizers)
    xvfb xauth                        # virtual X server; xvfb-run needs xauth for its cookie
    xdotool x11-utils openbox wmctrl  # input, window queries (xwininfo, xprop), a window manager
    imagemagick librsvg2-bin          # screenshots and icon checks; rsvg-convert renders the SVG icon
    sox libsox-fmt-all vorbis-tools   # reading the captured sound; making the sounds
    desktop-file-utils dpkg-dev file  # launcher entry, package and binary checks
    mawk strace                       # the scripts' arithmetic; the pace script's frame count
)
roots=(
    mmdebstrap git                    # fresh Debian roots, a clean clone of the tree
    xvfb xdotool                      # a display outside the root for the play command
)

case ${1:-} in
    game) packages=("${game[@]}") why="to build and play the game" ;;
    tests) packages=("${tests[@]}") why="to build the game and run its tests" ;;
    roots) packages=("${roots[@]}") why="to make and use fresh Debian roots" ;;
    *)
        echo "usage: install-deps.sh game|tests|roots" >&2
        exit 2
        ;;
esac

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
    [[ "$status" == ii* ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null; then
    echo "These Debian packages are needed $why, but this system has no apt-get:" >&2
    echo "  ${missing[*]}" >&2
    exit 1
fi
if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "These Debian packages are needed $why, and installing them needs root" >&2
    echo "(run this as root, or install sudo):" >&2
    echo "  ${missing[*]}" >&2
    exit 1
fi

echo "Installing ${#missing[@]} Debian packages $why:"
echo "  ${missing[*]}"
if [[ ${#as_root[@]} -gt 0 ]] && ! sudo true; then
    echo "sudo did not give root (see above), so nothing was installed: run this as" >&2
    echo "root, or as a user who may use sudo." >&2
    exit 1
fi
if ! "${as_root[@]}" apt-get update -qq; then
    echo "apt-get update failed: the package lists could not be read (see above)." >&2
    exit 1
fi
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null; then
    echo "apt-get install failed (see above); nothing was built." >&2
    exit 1
fi
