#!/usr/bin/env bash
# Runs a command while decoy X servers stand on the display numbers that a
# test would try first, as other Debian roots on this machine may:
#   with_decoy_displays.sh COMMAND...
# The decoys run in a mount namespace of their own with a /tmp of their own,
# so their lock files and socket files are out of the command's sight, while
# their abstract sockets (@/tmp/.X11-unix/X<n>), which X clients try first,
# are in plain view, exactly as another root's servers are. Every decoy logs
# each client that connects to it; not one may. The command passes only if
# it passes itself and no client reached a decoy.
#
# Where this machine cannot make a mount namespace the decoys cannot be set
# up: that is said loudly, and the command runs alone.
set -uo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: with_decoy_displays.sh COMMAND..." >&2
    exit 2
fi

numbers=(0 1 2 3 99 100 101)
scratch=$(mktemp -d)
log=$scratch/decoys.log
decoys=''
# The decoys go with the wrapper, however it ends (a run cut short too).
stop_decoys() {
    [[ -z $decoys ]] || kill -TERM -- "-$decoys" 2>/dev/null
    [[ -z ${annotator:-} ]] || kill -TERM "$annotator" 2>/dev/null
    rm -rf "$scratch"
}
trap stop_decoys EXIT

say() { echo "decoy displays: $*"; }

# A root user makes the namespace; any other user makes it inside a user
# namespace where it is root. Its /tmp is a new one, whose mount must not
# reach the machine's namespace: the mounts are made private first, all of
# them, or in a chroot, where / is no mount point, /tmp's.
as_namespace_root=()
[[ $(id -u) -eq 0 ]] || as_namespace_root=(--map-root-user)
new_namespace=(unshare "${as_namespace_root[@]}" --mount --propagation unchanged)
private_tmp='{ mount --make-rprivate / 2>/dev/null || mount --make-rprivate /tmp; } &&
    mount -t tmpfs -o mode=1777 tmpfs /tmp'
if ! why=$("${new_namespace[@]}" bash -c "$private_tmp" 2>&1); then
    echo "!!! decoy displays: SKIPPED: this machine cannot make a mount namespace ($why)." >&2
    echo "!!! The command runs without decoys, so nothing shows that its tests stay off other X servers." >&2
    "$@"
    exit
fi

# The abstract socket of display N, as /proc/net/unix lists it.
held() { grep -q " @/tmp/\.X11-unix/X$1\$" /proc/net/unix; }

# Where another server of this machine holds one of those numbers (another
# root's decoy, say), it stands as a decoy without a log, and one of ours
# takes the next free number.
chosen=()
for n in "${numbers[@]}"; do
    m=$n
    while held "$m" || [[ " ${chosen[*]} " == *" $m "* ]]; do m=$((m + 1)); done
    chosen+=("$m")
    ((m == n)) || say ":$n is held by another server of this machine, which stands as a decoy without a log; one of ours takes :$m"
done

# Each line a decoy logs is tagged with its display; a client that connects
# is named while it still runs.
annotate() {
    local display line pid command root
    while IFS= read -r line; do
        display=${line%% *}
        line=${line#* }
        command=''
        if [[ $line =~ connected\ from.*pid=([0-9]+) ]]; then
            pid=${BASH_REMATCH[1]}
            command=$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | cut -c1-200)
            root=$(readlink "/proc/$pid/root" 2>/dev/null)
            [[ -z $root || -z $command ]] || command="$command, its root $root"
            line="$line [${command:-a process that has ended}]"
        fi
        echo "$display $line"
    done
}

# The decoys' lines reach the log through a pipe, whose reader ends once the
# last decoy has let go of it: then the log is whole.
mkfifo "$scratch/decoys.pipe"
annotate <"$scratch/decoys.pipe" >"$log" &
annotator=$!
# shellcheck disable=SC2016  # expanded by the namespace's shell
setsid "${new_namespace[@]}" bash -c "$private_tmp"' || exit 1
    for n; do
        Xvfb ":$n" -nolisten tcp -noreset -audit 2 </dev/null 2>&1 | sed -u "s/^/:$n /" &
    done
    wait' decoys "${chosen[@]}" >"$scratch/decoys.pipe" 2>&1 &
decoys=$!

# Each up within a second; the minute, for all of them, allows for a machine
# made very busy by other work.
up=()
started=$SECONDS
for n in "${chosen[@]}"; do
    while ! held "$n" && ((SECONDS - started < 60)) && kill -0 "$decoys" 2>/dev/null; do
        sleep 0.05
    done
    if held "$n"; then
        up+=(":$n")
    else
        echo "!!! decoy displays: :$n did not start: $(grep "^:$n " "$log" | tail -n 2 | tr '\n' ' ')" >&2
    fi
done
say "${#up[@]} decoy X servers in a mount namespace of their own, out of sight in /tmp: ${up[*]}"

# In the background, so that a signal to this wrapper ends the command and
# the decoys at once.
"$@" &
command=$!
trap 'kill -TERM "$command" 2>/dev/null; exit 143' TERM
trap 'kill -INT "$command" 2>/dev/null; exit 130' INT
wait "$command"
status=$?

kill -TERM -- "-$decoys" 2>/dev/null
wait "$decoys" 2>/dev/null
decoys=''
# The log is whole once its reader has read the last decoy's last line.
started=$SECONDS
while kill -0 "$annotator" 2>/dev/null && ((SECONDS - started < 60)); do sleep 0.05; done
if kill -0 "$annotator" 2>/dev/null; then
    echo "!!! decoy displays: their log was still being written a minute after they stopped" >&2
    ((status != 0)) || status=1
fi
reached=$(grep -c ' connected from' "$log")
if ((reached > 0)); then
    say "FAIL: clients reached a decoy while the command ran: $reached"
    grep ' connected from' "$log" | sed 's/^/    /'
    ((status != 0)) || status=1
elif ((${#up[@]} == 0)); then
    echo "!!! decoy displays: none started, so nothing shows that the command's tests stay off other X servers" >&2
else
    say "PASS: no client reached any of the ${#up[@]} decoys"
fi
exit "$status"
