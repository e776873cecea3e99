#!/usr/bin/env bash
# Tries the README's two commands as a new user would, on Debian machines that
# have never seen the project:
#   fresh-root.sh RELEASE...        for example: fresh-root.sh bookworm trixie
# For each release it makes a fresh Debian root with mmdebstrap (nothing but
# apt), from the archive this machine's apt is configured to use, puts a clean
# clone of HEAD in it and runs there, as root in a chroot with /proc, /sys,
# /dev and a private /tmp:
#   1. the play command, on a virtual display run outside the root, until the
#      game's window opens; then Escape, expecting exit status 0. It runs first,
#      so that the game's own package list is proven on a bare root;
#   2. in the first release named, the test command, which adds the test
#      tools, builds and runs every test; in every other, what that release
#      can change beside the first one's run (scripts/test.sh
#      --release-checks): its builds with its own compilers, SFML and
#      emscripten, the unit tests and the soak run, the desktop's end-to-end
#      tests, the page's scripts under its node, and the page it built played
#      in each browser whose package differs from the first release's (the
#      same browser build proves nothing new on the same page code; another
#      point release of the same Chromium or Firefox ESR gets the core
#      tests, choose_browsers below);
#   3. the game's Debian package, made from that build, installed with apt,
#      played from / until its music is heard, quit, and purged, leaving
#      nothing of it on disk (tests/e2e/deb_install_purge.sh).
# Then it prints one line per release with the times of its stages and its
# slowest tests, and fails if any failed. Several releases run side by side,
# each in its own root, unless ZELMUR_ROOTS_PARALLEL=0 runs them one after the
# other; their end-to-end and browser tests take turns, while the other
# roots install and build at a lower priority.
#
# Downloaded .deb files, the compiler cache of the test command's builds and
# emscripten's cache are kept between runs, one of each per release (under ZELMUR_APT_CACHE,
# /var/cache/zelmur-fresh-root unless told), with each release's log beside
# them; nothing that was installed is kept. The roots are made under
# ZELMUR_ROOTS_DIR (/var/tmp unless told) and removed afterwards, unless
# ZELMUR_KEEP_ROOT=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache_base=${ZELMUR_APT_CACHE:-/var/cache/zelmur-fresh-root}
roots_dir=${ZELMUR_ROOTS_DIR:-/var/tmp}
window_wait=${ZELMUR_WINDOW_WAIT:-1800}  # seconds the play command may take to open its window

if [[ $# -eq 0 || $1 == -* && $1 != --release ]]; then
    echo "usage: fresh-root.sh RELEASE...   (for example: bookworm trixie)" >&2
    exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "fresh-root.sh makes roots and mounts: run it as root" >&2; exit 1; }
    exec sudo --preserve-env=ZELMUR_APT_CACHE,ZELMUR_ROOTS_DIR,ZELMUR_KEEP_ROOT,ZELMUR_WINDOW_WAIT,ZELMUR_ROOTS_PARALLEL,ZELMUR_BROWSER_TESTS \
        bash "$0" "$@"
fi
"$root/scripts/install-deps.sh" roots

# The archives this machine's apt uses: the one that serves its own release
# and, if it has one, the security archive. Only their addresses are taken;
# every root gets its own release's suites from them.
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
archive_for() {
    apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE)' |
        awk -v suite="$1" '$2 == suite { print $1; exit }'
}
mirror=$(archive_for "$host_release")
security=$(archive_for "$host_release-security")
if [[ -z $host_release || -z $mirror ]]; then
    echo "fresh-root.sh: this machine's apt has no Debian archive for its own release" >&2
    echo "('$host_release'), so there is no archive to make a root from" >&2
    exit 1
fi

head=$(git -C "$root" rev-parse HEAD)
source "$root/scripts/cpu_time.sh"

# --- One release --------------------------------------------------------------

# Debian's stable releases; any other (testing, unstable) is a moving target.
is_stable() { [[ $1 == bookworm || $1 == trixie ]]; }

# Lines of the form "deb URI SUITE main" for a release's sources: a stable
# release with its updates and security suites, any other alone.
sources_for() {
    local release=$1
    echo "deb $mirror $release main"
    if is_stable "$release"; then
        echo "deb $mirror $release-updates main"
        [[ -n $security ]] && echo "deb $security $release-security main"
    fi
    return 0
}

# The processes running inside the root: their root directory is the root.
processes_in() {
    local dir=$1 link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [[ $(readlink "$link" 2>/dev/null) == "$dir" ]] && echo "$pid"
    done
    return 0
}

# The mount points at or under a folder, deepest first.
mounts_under() {
    awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# Stops what still runs in the root, unmounts everything under it and, when
# nothing is mounted there any more, removes it.
clean_root() {
    local dir=$1 mount pids
    [[ -d $dir ]] || return 0
    pids=$(processes_in "$dir")
    if [[ -n $pids ]]; then
        kill -TERM $pids 2>/dev/null || true
        sleep 1
        pids=$(processes_in "$dir")
        [[ -z $pids ]] || kill -KILL $pids 2>/dev/null || true
    fi
    for mount in $(mounts_under "$dir"); do
        umount "$mount" 2>/dev/null || umount --lazy "$mount" || true
    done
    if [[ -n $(mounts_under "$dir") ]]; then
        echo "fresh-root.sh: still mounted under $dir, so it is left in place:" >&2
        mounts_under "$dir" >&2
        return 1
    fi
    if [[ ${ZELMUR_KEEP_ROOT:-0} == 1 ]]; then
        echo "fresh-root.sh: the root is kept in $dir"
    else
        rm -rf --one-file-system "$dir"
    fi
}

# The clean clone's folder, relative to the root.
tree=zelmur
# Where a root finds the run's lock of the end-to-end and browser tests, and
# its compiler cache.
suites_dir=/run/suites-lock
ccache_dir=/var/cache/ccache

# bind_into_root FOLDER PATH: this machine's FOLDER (made if missing) seen at
# PATH inside the root.
bind_into_root() {
    mkdir -p "$1" "$rootfs$2"
    mount --bind "$1" "$rootfs$2"
}

# Runs a command inside the root, as root, in the clone, with a plain environment.
# The root trusts the certificate authorities this machine trusts: its
# network may reach the npm registry through a proxy of its own, whose
# authority a new Debian root does not know.
host_ca=${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}
root_ca=/etc/ssl/host-ca-certificates.crt

in_root() {
    local ca=()
    [[ -s $rootfs$root_ca ]] && ca=(NODE_EXTRA_CA_CERTS="$root_ca")
    chroot "$rootfs" /usr/bin/env -i --chdir="/$tree" HOME=/root TERM=dumb LANG=C.UTF-8 CCACHE_DIR="$ccache_dir" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${ca[@]}" "$@"
}

# The play command on a display of its own, outside the root (the root has no
# X server until the test command installs one; a chroot shares the host's
# abstract X socket). Sets play_seconds and play_status.
play_in_root() {
    local log=$1 numfile xvfb display game win=''
    numfile=$(mktemp)
    # -noreset: the window is looked for by a new xdotool twice a second, and
    # an X server that resets as its last client leaves refuses whoever
    # connects meanwhile (the game once said it could not open the display).
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" </dev/null >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $numfile ]] && break; sleep 0.1; done
    display=$(cat "$numfile")
    rm -f "$numfile"
    if [[ -z $display ]]; then
        echo "fresh-root.sh: Xvfb did not start" >&2
        kill "$xvfb" 2>/dev/null || true
        play_status=97 play_seconds=0
        return
    fi

    local start=$SECONDS
    in_root DISPLAY=":$display" bash scripts/play.sh >"$log" 2>&1 &
    game=$!
    while ((SECONDS - start < window_wait)) && kill -0 "$game" 2>/dev/null; do
        win=$(DISPLAY=":$display" xdotool search --onlyvisible --name '^Zelmur!$' 2>/dev/null | head -n 1 || true)
        [[ -n $win ]] && break
        sleep 0.5
    done
    play_seconds=$((SECONDS - start))
    if [[ -n $win ]]; then
        DISPLAY=":$display" timeout 10 xdotool windowfocus --sync "$win" || true
        DISPLAY=":$display" xdotool key --window "$win" Escape || true
        for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    else
        echo "fresh-root.sh: the play command opened no window titled Zelmur! in ${play_seconds} s" >&2
    fi
    if kill -0 "$game" 2>/dev/null; then
        echo "fresh-root.sh: the game was still running 10 s after Escape" >&2
        processes_in "$rootfs" | xargs -r kill -KILL 2>/dev/null || true
    fi
    play_status=0
    wait "$game" || play_status=$?
    [[ -n $win ]] || ((play_status != 0)) || play_status=98
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}

# A release whose archive fails us: a failure on a stable release, said
# loudly and passed over on any other.
archive_problem() {
    local release=$1 what=$2
    if is_stable "$release"; then
        echo "$release: FAIL  $what" >>"$results"
        return 1
    fi
    echo "$release: ARCHIVE PROBLEM, NOT TESTED  $what" >>"$results"
    echo "!!! $release: the archive failed, not the game: $what" >&2
    return 0
}

# The browsers' packages, by the name the tests give each engine.
declare -A engine_packages=([chromium]=chromium [firefox]=firefox-esr [webkit]=libwebkit2gtk-4.1-0)

# Writes, to the run's folder, the upstream version of each browser that this
# root's package lists would install: "ENGINE VERSION" a line. Debian's
# revision is left out: a stable release gets the same upstream build of
# Chromium and Firefox ESR as another, marked ~deb12u1 or ~deb13u1.
note_engines() {
    local release=$1 engine version
    for engine in "${!engine_packages[@]}"; do
        version=$(in_root apt-cache policy "${engine_packages[$engine]}" 2>/dev/null |
            awk '$1 == "Candidate:" && $2 != "(none)" { sub(/^[0-9]+:/, "", $2); sub(/-[^-]*$/, "", $2); print $2 }')
        echo "$engine ${version:-none}"
    done >"$run_dir/$release.engines.new"
    mv "$run_dir/$release.engines.new" "$run_dir/$release.engines"
}

# An engine's line of releases, within which its updates add no web
# platform features: Chromium's and Firefox ESR's major version (a stable
# release gets the upstream point releases of one, for security and
# stability), WebKitGTK's stable series (2.50, 2.52, ...).
milestone() {
    local engine=$1 version=$2
    case $engine in
        webkit) cut -d. -f1-2 <<<"$version" ;;
        *) cut -d. -f1 <<<"$version" ;;
    esac
}

# Sets browsers to what this release's page is played in, beside the full
# run's release, and says why for each engine:
#   - the same build as there: not again (the same engine on the same page
#     code proves nothing new);
#   - another point release of the same line: the core tests (the page's load,
#     picture, input and sound), where this release's build of the page meets
#     a build of the engine that only its fixes set apart; WebKit, which
#     differs in every release, plays this page through every test;
#   - another line, or not known: every test.
choose_browsers() {
    local release=$1 full=$2 engine here there waited=0
    while [[ ! -s $run_dir/$full.engines ]] && ! grep -q "^$full: " "$results" && ((waited < 1800)); do
        sleep 5
        waited=$((waited + 5))
    done
    browsers=''
    for engine in chromium firefox webkit; do
        here=$(awk -v e="$engine" '$1 == e { print $2 }' "$run_dir/$release.engines" 2>/dev/null)
        there=$(awk -v e="$engine" '$1 == e { print $2 }' "$run_dir/$full.engines" 2>/dev/null)
        if [[ -n $here && $here == "$there" && $here != none ]]; then
            echo "browsers: $engine $here, the same build as $full's, whose run plays the page in it: not again here"
        elif [[ -n $here && -n $there && $here != none && $there != none &&
                $(milestone "$engine" "$here") == "$(milestone "$engine" "$there")" ]]; then
            echo "browsers: $engine $here here, $there in $full, the same line ($(milestone "$engine" "$here")): the page built here is played in it by the core tests"
            browsers+=${browsers:+,}$engine:core
        else
            echo "browsers: $engine ${here:-unknown} here, ${there:-unknown} in $full: the page built here is played in it by every test"
            browsers+=${browsers:+,}$engine
        fi
    done
    [[ -n $browsers ]] || browsers=none
}

# Makes, uses and removes one root. Prints its result line to $results. The
# full release runs the whole test command; any other, what it can change.
run_release() {
    local release=$1 full=$2 cache="$cache_base/$1" start=$SECONDS t
    local bootstrap=0 play_seconds=0 play_status='' test_status='' times='' slowest='' again='' verdict
    local package_status='not run' package_seconds=0 browsers
    rootfs=$(realpath "$(mktemp -d "$roots_dir/zelmur-$release.XXXXXX")")
    trap 'clean_root "$rootfs"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    mkdir -p "$cache"
    local log="$cache_base/$release.log"
    : >"$log"

    echo "=== $release: bootstrapping a fresh root in $rootfs"
    local -a sources options=()
    mapfile -t sources < <(sources_for "$release")
    # Testing's release files may be served past their validity date here;
    # this root alone accepts them.
    is_stable "$release" || options+=(--aptopt='Acquire::Check-Valid-Until "false"')
    t=$SECONDS
    # The bootstrap's own packages come from and go back to the cache; the
    # root is left with an empty cache, as a new machine has.
    # Its package lists stay, to tell which browser builds it would install.
    if ! mmdebstrap --variant=apt --mode=root --quiet "${options[@]}" \
            --skip=download/empty --skip=essential/unlink --skip=cleanup/apt/lists \
            --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
            --setup-hook="sync-in '$cache' /var/cache/apt/archives/" \
            --customize-hook="sync-out /var/cache/apt/archives '$cache'" \
            "$release" "$rootfs" "${sources[@]}" >>"$log" 2>&1; then
        tail -n 20 "$log"
        archive_problem "$release" "the root could not be bootstrapped (log: $log)"
        return
    fi
    bootstrap=$((SECONDS - t))

    git clone --quiet --no-hardlinks "$root" "$rootfs/$tree"
    git -C "$rootfs/$tree" checkout --quiet --detach "$head"
    [[ -s $rootfs/etc/resolv.conf ]] || cp /etc/resolv.conf "$rootfs/etc/resolv.conf"
    [[ -s $rootfs/etc/hosts ]] || printf '127.0.0.1 localhost\n::1 localhost\n' >"$rootfs/etc/hosts"
    if [[ -s $host_ca ]]; then
        mkdir -p "$rootfs${root_ca%/*}"
        cp "$host_ca" "$rootfs$root_ca"
    fi

    mount -t proc proc "$rootfs/proc"
    mount -t sysfs sysfs "$rootfs/sys"
    mount --rbind /dev "$rootfs/dev"
    mount --make-rslave "$rootfs/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$rootfs/tmp"
    mount --bind "$cache" "$rootfs/var/cache/apt/archives"
    # The compiler cache (in_root points ccache at it).
    bind_into_root "$cache_base/$release.ccache" "$ccache_dir"
    # emscripten's own cache, where a release's emscripten builds its system
    # libraries on first use (testing's does; Debian 12's and 13's ship them),
    # kept the same way.
    bind_into_root "$cache_base/$release.emscripten" /var/cache/emscripten
    # One lock for the end-to-end and browser tests of every root of this
    # run (scripts/test.sh): they measure frames and sound, so one root's
    # suites run at a time, and the other roots' installs and builds at a
    # lower priority beside them.
    bind_into_root "$run_dir/suites" "$suites_dir"
    # A root lives for one run: dpkg need not sync each file it unpacks.
    echo force-unsafe-io >"$rootfs/etc/dpkg/dpkg.cfg.d/unsafe-io"
    note_engines "$release"

    echo "=== $release: the play command, until the game's window opens"
    play_in_root "$cache_base/$release.play.log"
    cat "$cache_base/$release.play.log" >>"$log"
    echo "play command: exit status $play_status, window after ${play_seconds} s"

    local -a test_command=(bash scripts/test.sh)
    if [[ $release == "$full" ]]; then
        echo "=== $release: the test command"
    else
        choose_browsers "$release" "$full" >"$run_dir/$release.browsers"
        tee -a "$log" <"$run_dir/$release.browsers"
        test_command+=(--release-checks --browsers "$browsers")
        echo "=== $release: what this release can change: ${test_command[*]:2}"
    fi
    set +e
    in_root ZELMUR_BROWSER_TESTS="${ZELMUR_BROWSER_TESTS:-1}" ZELMUR_SUITES_LOCK="$suites_dir/lock" \
        "${test_command[@]}" 2>&1 | tee -a "$log"
    test_status=${PIPESTATUS[0]}
    set -e
    times=$(grep -oE 'install [0-9]+ s, build [0-9]+ s, tests [0-9]+ s(, waiting for other roots [0-9]+ s)?, CPU [0-9]+ s' "$log" |
        tail -n 1 || true)
    slowest=$(sed -n 's/^test\.sh slowest tests: //p' "$log" | tail -n 1)
    again=$(sed -n "s/^test\.sh run again, WebKit's web process having ended under them: //p" "$log" | tail -n 1)

    # Gone before the package's stage, which looks for anything left on disk.
    umount "$rootfs$suites_dir" && rmdir "$rootfs$suites_dir" || true
    if [[ -x $rootfs/$tree/build/zelmur ]]; then
        echo "=== $release: the Debian package, installed, played and purged"
        t=$SECONDS
        set +e
        in_root ZELMUR_DISPOSABLE_ROOT=1 bash tests/e2e/deb_install_purge.sh build/zelmur 2>&1 | tee -a "$log"
        package_status=${PIPESTATUS[0]}
        set -e
        package_seconds=$((SECONDS - t))
    fi

    # Every end-to-end wait for the game's window is logged; the longest tells
    # how close a loaded machine came to the limit.
    local waits longest
    waits=$(grep -oE 'window wait: [0-9]+ ms' "$log" | awk '{ print $3 }' | sort -n)
    longest="longest window wait $(tail -n 1 <<<"$waits") ms of $(grep -c . <<<"$waits") waits"
    [[ -n $waits ]] || longest='no window waits logged'

    verdict=PASS
    if [[ $play_status != 0 || $test_status != 0 || $package_status != 0 ]]; then
        # An install that apt could not carry out is the archive's fault on a
        # moving release; a build or a test that fails is ours.
        if grep -qE '^apt-get (update|install) failed' "$log"; then
            archive_problem "$release" "packages could not be installed (log: $log)"
            return
        fi
        verdict=FAIL
    fi
    local what='test command' cpu
    [[ $release == "$full" ]] || what="release checks (browsers: $browsers)"
    cpu_seconds
    printf '%s: %s  bootstrap %d s | play command to first window %d s (exit %s) | %s: %s (exit %s) | package installed, played, purged %d s (exit %s) | %s | %d s in all, CPU %d s\n    slowest tests: %s\n' \
        "$release" "$verdict" "$bootstrap" "$play_seconds" "$play_status" "$what" "${times:-no times}" \
        "$test_status" "$package_seconds" "$package_status" "$longest" "$((SECONDS - start))" "$cpu" \
        "${slowest:-none told}" >>"$results"
    [[ -z $again ]] || echo "    run again, WebKit's web process having ended under them: $again" >>"$results"
    [[ $verdict == PASS ]]
}

# Each release runs in a process group of its own, with its own clean-up. An
# interrupted run stops that whole group, whose clean-up then unmounts and
# removes the root.
if [[ $1 == --release ]]; then
    results=$3 run_dir=$4
    run_release "$2" "$5"
    exit
fi

# The first release named runs the whole test command; the others compare
# their browsers with its, in this run's folder.
full=$1
run_dir=$(mktemp -d)
results=$run_dir/results
: >"$results"
children=()
stop_children() {
    local child
    for child in "${children[@]}"; do kill -TERM -- "-$child" 2>/dev/null || true; done
    for child in "${children[@]}"; do wait "$child" 2>/dev/null || true; done
}
# start_release RELEASE: its run in the background, in a process group of
# its own (job control), so that it can be stopped as a whole, but in this
# session: Debian's kernels share the cores between sessions first
# (autogroup), and weigh one root's builds at their lower priority against
# another root's tests only within a session. In sessions of their own, each
# root took an equal share, and the root whose tests ran a third of the cores.
start_release() {
    set -m
    bash "$0" --release "$1" "$results" "$run_dir" "$full" </dev/null &
    set +m
}
trap 'stop_children; rm -rf "$run_dir"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
status=0
mkdir -p "$cache_base"
if [[ ${ZELMUR_ROOTS_PARALLEL:-1} == 1 && $# -gt 1 ]]; then
    # All releases at once: much of a run waits on the game's frames and the
    # browsers, so their roots share the machine's cores well. Each writes
    # its output to a file; the essentials are shown when all have ended.
    for release in "$@"; do
        start_release "$release" >"$cache_base/$release.out" 2>&1
        children+=($!)
        echo "=== $release: started, output in $cache_base/$release.out"
    done
    for child in "${children[@]}"; do wait "$child" || status=1; done
    children=()
    for release in "$@"; do
        echo
        echo "=== $release: stages, checks that failed, and the times"
        grep -E '^(=== |FAIL|not ok|play command:|browsers:|test\.sh (times|stages|slowest)|decoy displays:|[0-9]+ passed, [0-9]+ failed|[0-9]+% tests passed)|Failed|\*\*\*|!!!|private network:' \
            "$cache_base/$release.out" | grep -v '^ *[0-9]*/[0-9]* Test .* Passed' || true
        if ! grep -q "^$release: PASS" "$results"; then
            echo "--- the last lines of $release's output:"
            tail -n 60 "$cache_base/$release.out"
        fi
    done
else
    for release in "$@"; do
        start_release "$release"
        children=($!)
        wait "${children[0]}" || status=1
        children=()
    done
fi
echo
echo "=== fresh roots from $head"
for release in "$@"; do
    grep -q "^$release: " "$results" || echo "$release: no result (the run was cut short)"
    # Its line, and the slowest tests' under it.
    awk -v start="$release: " 'index($0, start) == 1 { print; if ((getline) > 0 && /^    /) print }' "$results"
done
exit "$status"
