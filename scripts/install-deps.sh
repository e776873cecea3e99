#!/usr/bin/env bash
# Installs the Debian packages that one job needs, and only those missing:
#   install-deps.sh game    the compiler, CMake and SFML's development files
#                           (with OpenAL's where SFML 2 plays through it):
#                           enough to build and play
#   install-deps.sh web     emscripten and what builds and serves the game
#                           for the browser
#   install-deps.sh scores  the browser build's packages and what builds the
#                           scores server (HTTP, JSON, SQLite and PostgreSQL's
#                           client library)
#   install-deps.sh release the game's packages, the browser build's, and
#                           what packs the release's artefacts
#   install-deps.sh tests [--release-checks] [--browsers LIST]
#                           the game's packages, the browser build's, the
#                           release's, and every tool a test calls; those of
#                           scripts/test.sh's options: without clang and
#                           diffoscope, and only the browsers in LIST
#                           (chromium,firefox,webkit or none)
#   install-deps.sh builds [--release-checks]
#                           of those, what the test command's builds need
#                           (scripts/test.sh installs the rest beside them)
#   install-deps.sh roots   the host tools of scripts/fresh-root.sh
# Every package is named here: recommendations are never installed, so
# nothing works only because an earlier install happened to bring it.
# Runs apt-get as root, or through sudo.
set -euo pipefail

game=(
    build-essential cmake pkg-config  # compiler, build system
    libsfml-dev                       # window, picture, sound
    libx11-dev libglx-dev libgl-dev   # Xlib and GLX, asked before SFML whether the display can show the game
)
game_sfml2=(libopenal-dev)            # SFML 2 plays through OpenAL, which the game asks for a device
tests_sfml3=(                         # SFML 3 plays through PulseAudio or ALSA, not OpenAL:
    pulseaudio pulseaudio-utils libpulse0  # a private server with a null sink, recorded with parec
)
tests_builds=(
    libgtest-dev libbenchmark-dev     # unit tests, the benchmark
    ccache                            # the compiler cache of the test command's builds
    nodejs npm                        # the page's tests: node runs them, npm installs their packages
)                                     # from the lockfile (CMake looks for both when it configures)
tests=(
    xvfb xauth                        # virtual X server; xvfb-run needs xauth for its cookie
    xdotool x11-utils openbox wmctrl  # input, window queries (xwininfo, xprop), a window manager
    imagemagick librsvg2-bin          # screenshots and icon checks; rsvg-convert renders the SVG icon
    sox libsox-fmt-all vorbis-tools   # reading the captured sound; making the sounds
    desktop-file-utils dpkg-dev file  # launcher entry, package and binary checks
    lintian appstream man-db          # Debian's package checker, AppStream's validator, manual pages
    mawk strace                       # the scripts' arithmetic; the pace script's frame count
    mount                             # mount: the decoy X servers' /tmp of their own (tests/isolation)
    weston xwayland                   # a Wayland desktop (headless) that runs the game through Xwayland
    iproute2                          # ip: switches on the loopback of each test's own network namespace
)
web=(
    emscripten                        # C++ to WebAssembly (brings clang, lld, binaryen and node)
    esbuild                           # the page's script modules bundled into one file
    cmake make                        # the build system and what runs it
    python3                           # the local web server of scripts/web.sh
)
tests_web=(                           # the page's tests (tests/web), on the game built by scripts/web.sh:
    libegl1 libgl1-mesa-dri           # Mesa's software OpenGL (EGL, llvmpipe), which Firefox's WebGL draws with
    xvfb xauth                        # a virtual display, and the desktop's renderer for the picture test
    pulseaudio pulseaudio-utils       # a private server with a null sink: Firefox plays only to a real output
)
tests_chromium=(chromium)             # one browser, headless, WebGL through its SwiftShader
tests_firefox=(firefox-esr)           # the other, over WebDriver BiDi, shown on a virtual display
tests_webkit=(                        # the third, WebKitGTK, with its MiniBrowser (/usr/lib/ARCH/webkit2gtk-4.1/)
    libwebkit2gtk-4.1-0
    gstreamer1.0-pulseaudio           # WebKit's sound (GStreamer) into the private sound server
)
# WebKitWebDriver, which drives MiniBrowser, is packaged as webkit2gtk-driver
# on Debian 12 and as webkitgtk-webdriver from Debian 13 on (Debian 13 keeps
# webkit2gtk-driver as an empty package that brings it; testing has it no more).
webkit_drivers=(webkitgtk-webdriver webkit2gtk-driver)
scores=(
    build-essential cmake pkg-config  # compiler, build system
    libmicrohttpd-dev                 # the server's HTTP (GNU libmicrohttpd)
    nlohmann-json3-dev                # its JSON
    libsqlite3-dev libpq-dev          # the board in SQLite, or in PostgreSQL through libpq
)
tests_scores=(postgresql)             # a throw-away PostgreSQL cluster for the server's tests
tests_front=(nginx openssl)           # the page and the board behind nginx, over HTTPS from an authority of the test's own
bench_scores=(wrk)                    # the scores benchmark's board reads, beside nginx (tests_front)
release=(
    git                               # the source tarball, from the commit
    dpkg-dev file                     # the Debian package: dpkg-shlibdeps, and file, which CPack asks what is a program
    zip                               # the web folder as one archive
)
tests_sanitizers=(clang libclang-rt-dev)  # the sanitizers' build, and the fuzzer (libFuzzer)
tests_release=(diffoscope-minimal)    # shows why two builds of a release differ, where they do
roots=(
    mmdebstrap git                    # fresh Debian roots, a clean clone of the tree
    xvfb xdotool                      # a display outside the root for the play command
)

job=${1:-}
[[ $# -gt 0 ]] && shift
release_checks=0
browsers=chromium,firefox,webkit
while [[ $job == tests || $job == builds ]] && [[ $# -gt 0 ]]; do
    case $1 in
        --release-checks) release_checks=1 ;;
        --browsers) browsers=${2:-}; shift ;;
        *) break ;;
    esac
    shift
done
[[ $# -eq 0 ]] || job=''
case $job in
    game) why="to build and play the game" ;;
    web) why="to build the game for the browser" ;;
    scores) why="to build the page and the scores server" ;;
    release) why="to build the game and pack its release" ;;
    tests) why="to build the game and run its tests" ;;
    builds) why="to build the game for its tests" ;;
    roots) why="to make and use fresh Debian roots" ;;
    *)
        echo "usage: install-deps.sh game|web|scores|release|roots|tests|builds [--release-checks] [--browsers LIST]" >&2
        exit 2
        ;;
esac
# browsing ENGINE: the browser tests play the page in ENGINE.
browsing() { [[ ,$browsers, == *",$1,"* ]]; }

installed() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null || true)
    [[ "$status" == ii* ]]
}

# Stops with the list of what is missing and why nothing was installed.
give_up() {
    [[ ${#missing[@]} -eq 0 ]] || echo "These Debian packages are needed $why: ${missing[*]}" >&2
    echo "$1" >&2
    exit 1
}

# Root for apt-get: this user, or sudo once it has proven it gives root.
as_root=()
root_checked=0
need_root() {
    ((root_checked)) && return 0
    command -v apt-get >/dev/null || give_up "This system has no apt-get to install them with."
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || give_up "Installing them needs root: run this as root, or install sudo."
        sudo true || give_up "sudo did not give root (see above), so nothing was installed."
        as_root=(sudo)
    fi
    root_checked=1
}

lists_read=0
read_lists() {
    ((lists_read)) && return 0
    need_root
    "${as_root[@]}" apt-get update -qq ||
        give_up "apt-get update failed: the package lists could not be read (see above)."
    lists_read=1
}

# Sets major to the major version of SFML here: the installed one, or the one
# apt would install.
find_sfml_major() {
    local version
    version=$(dpkg-query -W -f='${Version}' libsfml-dev 2>/dev/null || true)
    if [[ -z $version ]]; then
        missing=(libsfml-dev)
        read_lists
        version=$(apt-cache policy libsfml-dev | awk '$1 == "Candidate:" { print $2 }')
    fi
    version=${version#*:}
    [[ $version =~ ^[0-9]+ ]] || give_up "This release has no libsfml-dev package to build the game with."
    major=${BASH_REMATCH[0]}
}

# Sets webkit_driver to the package of WebKitWebDriver: the one installed,
# else the first of webkit_drivers that apt has.
find_webkit_driver() {
    local pkg
    for pkg in "${webkit_drivers[@]}"; do
        installed "$pkg" && { webkit_driver=$pkg; return 0; }
    done
    read_lists
    for pkg in "${webkit_drivers[@]}"; do
        if [[ $(apt-cache policy "$pkg" | awk '$1 == "Candidate:" { print $2 }') =~ ^[0-9] ]]; then
            webkit_driver=$pkg
            return 0
        fi
    done
    missing=("${webkit_drivers[@]}")
    give_up "This release has no package of WebKitWebDriver (${webkit_drivers[*]}) for the browser tests."
}

# What installed packages provide besides themselves: a Node.js build that
# brings its own npm provides npm, and Debian's npm would replace it.
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null | awk -F'|' '
    $1 ~ /^ii/ { count = split($2, names, /, */); for (i = 1; i <= count; i++) { sub(/ .*/, "", names[i]); print names[i] } }')

missing=()
collect_missing() {
    local pkg
    missing=()
    for pkg in "$@"; do
        [[ " ${missing[*]} " == *" $pkg "* ]] && continue
        installed "$pkg" || grep -qxF "$pkg" <<<"$provided" || missing+=("$pkg")
    done
}

case $job in
    roots) packages=("${roots[@]}") ;;
    web) packages=("${web[@]}") ;;
    scores) packages=("${web[@]}" "${scores[@]}") ;;
    *)
        # Reads the package lists first if SFML is not installed yet.
        find_sfml_major
        packages=("${game[@]}")
        ((major >= 3)) || packages+=("${game_sfml2[@]}")
        [[ $job == game ]] || packages+=("${web[@]}" "${release[@]}")
        if [[ $job == tests || $job == builds ]]; then
            packages+=("${tests_builds[@]}" "${scores[@]}")
            ((release_checks)) || packages+=("${tests_sanitizers[@]}")
        fi
        if [[ $job == tests ]]; then
            packages+=("${tests[@]}" "${tests_web[@]}" "${tests_scores[@]}")
            packages+=("${tests_front[@]}" "${bench_scores[@]}")
            ((release_checks)) || packages+=("${tests_release[@]}")
            ((major < 3)) || packages+=("${tests_sfml3[@]}")
            browsing chromium && packages+=("${tests_chromium[@]}")
            browsing firefox && packages+=("${tests_firefox[@]}")
            if browsing webkit; then
                find_webkit_driver
                packages+=("${tests_webkit[@]}" "$webkit_driver")
            fi
        fi
        ;;
esac
collect_missing "${packages[@]}"
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing ${#missing[@]} Debian packages $why:"
echo "  ${missing[*]}"
read_lists
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null ||
    give_up "apt-get install failed (see above); nothing was built."
